// densest on the real graphs of the shared data folder (DSG_SHARED_DATA_DIR),
// whose exact optimum a/b is in ground_truth.tsv: the interval holds the
// optimum at every iteration, the set recounts to the reported density,
// --gap stops where it should, the raw SNAP-style sources convert to the
// same counts as the folder's own converter recorded, and every file keeps
// its graph with lone CR line ends. Every test skips when the folder is
// absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "densest_support.h"
#include "input_bytes.h"
#include "known_graphs.h"
#include "table_rows.h"

namespace {

using densest_test::number_of;
using densest_test::parse_summary;
using densest_test::read_lines;
using densest_test::read_trace;
using densest_test::run_densest;
using densest_test::scratch_folder;
using densest_test::trace_line;
using test_support::known_graph;

const std::string data_dir = DSG_SHARED_DATA_DIR;
const char* const absent = test_support::no_known_graphs;

struct run_case {
    std::string graph;
    std::string solver;
};

std::ostream& operator<<(std::ostream& out, const run_case& c) { return out << c.graph << " " << c.solver; }

// Every graph of the folder with every solver; one placeholder (which
// skips) when the folder is absent.
std::vector<run_case> run_cases(long long max_edges) {
    std::vector<run_case> cases;
    for (const known_graph& g : test_support::known_graphs(data_dir))
        if (g.m <= max_edges)
            for (const char* solver : {"fista", "fista-parallel", "frankwolfe"}) cases.push_back({g.name, solver});
    if (cases.empty()) cases.push_back({absent, "fista"});
    return cases;
}

std::string case_name(const testing::TestParamInfo<run_case>& param_info) {
    return test_support::identifier(param_info.param.graph + "_" + param_info.param.solver);
}

// The edges of a data graph (the solvers' format, simple) with both ends in
// `members`, counted here from the file.
long long edges_inside(const std::string& path, const std::set<long long>& members) {
    std::ifstream in(path);
    long long n = 0;
    long long m = 0;
    in >> n >> m;
    long long inside = 0;
    for (long long e = 0; e < m; ++e) {
        long long u = 0;
        long long v = 0;
        in >> u >> v;
        inside += members.count(u) != 0 && members.count(v) != 0;
    }
    return inside;
}

struct checked_run {
    std::map<std::string, std::string> summary;
    std::vector<trace_line> trace;
};

// Runs densest on a data graph and checks what must hold for any run:
// lower <= a/b <= upper at every trace line, the counts of a simple graph,
// and the set recounted from the file.
checked_run run_and_check(const known_graph& g, const std::string& solver, long long iterations, const char* gap) {
    checked_run run;
    scratch_folder folder;
    const std::string path = data_dir + "/" + g.name + ".txt";
    std::vector<std::string> arguments = {"--quiet",  "--json",       "--solver", solver,
                                          "--gap",    gap,            "--iterations", std::to_string(iterations),
                                          "--trace",  folder.path("trace.csv"), "--output", folder.path("set.txt"),
                                          path};
    // More than one thread, so the parallel core's blocks are exercised.
    if (solver == "fista-parallel") arguments.insert(arguments.begin(), {"--threads", "2"});
    const auto result = run_densest(arguments);
    EXPECT_TRUE(result.exited && result.exit_status == 0) << test_support::describe(result);
    run.summary = parse_summary(result.out);
    if (run.summary.empty()) {
        ADD_FAILURE() << "no summary: " << result.out;
        return run;
    }
    EXPECT_EQ(number_of(run.summary, "n"), g.n);
    EXPECT_EQ(number_of(run.summary, "m"), g.m);
    EXPECT_EQ(number_of(run.summary, "self_loops_dropped"), 0);
    EXPECT_EQ(number_of(run.summary, "repeated_pairs_dropped"), 0);

    // Division is correctly rounded, so every set of density a/b gives this
    // double, and no set's density can exceed it.
    const double optimum = static_cast<double>(g.a) / static_cast<double>(g.b);
    run.trace = read_trace(folder.path("trace.csv"));
    EXPECT_FALSE(run.trace.empty());
    for (const trace_line& line : run.trace) {
        EXPECT_LE(line.lower, optimum) << "iteration " << line.iteration;
        EXPECT_GE(line.upper, optimum) << "iteration " << line.iteration;
    }

    std::set<long long> members;
    for (const std::string& id : read_lines(folder.path("set.txt"))) members.insert(std::stoll(id));
    EXPECT_EQ(static_cast<double>(members.size()), number_of(run.summary, "set_size"));
    if (!members.empty()) {
        const long long inside = edges_inside(path, members);
        EXPECT_EQ(static_cast<double>(inside), number_of(run.summary, "set_edges"));
        EXPECT_EQ(static_cast<double>(inside) / static_cast<double>(members.size()),
                  number_of(run.summary, "density"));
    }
    return run;
}

// Iterations in proportion to the graph's size, so that the whole suite
// stays within a few seconds.
long long iteration_budget(const known_graph& g, double edge_iterations, long long most) {
    return std::clamp<long long>(static_cast<long long>(edge_iterations / static_cast<double>(g.m)), 2, most);
}

class RealGraphTest : public testing::TestWithParam<run_case> {};

TEST_P(RealGraphTest, IntervalHoldsTheOptimumAndTheSetRecounts) {
    const run_case& c = GetParam();
    if (c.graph == absent) GTEST_SKIP() << "no graphs in " << data_dir << " (ground_truth.tsv not found)";
    const known_graph* g = test_support::find_known_graph(data_dir, c.graph);
    ASSERT_NE(g, nullptr);
    const long long iterations = iteration_budget(*g, 2e5, 200);
    const checked_run run = run_and_check(*g, c.solver, iterations, "0");
    EXPECT_EQ(run.trace.size(), static_cast<size_t>(iterations + 1));
}

INSTANTIATE_TEST_SUITE_P(DataFolder, RealGraphTest, testing::ValuesIn(run_cases(1LL << 40)), case_name);

// With --gap 1e-3 the run stops at the first iteration whose certified gap
// is at most 1e-3, or runs to its limit without meeting one. Small graphs
// only, for time.
class RealGraphGapTest : public testing::TestWithParam<run_case> {};

TEST_P(RealGraphGapTest, StopsOnceTheGapIsReached) {
    const run_case& c = GetParam();
    if (c.graph == absent) GTEST_SKIP() << "no graphs in " << data_dir << " (ground_truth.tsv not found)";
    const known_graph* g = test_support::find_known_graph(data_dir, c.graph);
    ASSERT_NE(g, nullptr);
    const long long iterations = iteration_budget(*g, 6e5, 1000);
    const checked_run run = run_and_check(*g, c.solver, iterations, "1e-3");
    if (run.summary.empty() || run.trace.empty()) return;
    const bool reached = run.summary.at("stopped_by") == "gap";
    for (size_t k = 0; k + 1 < run.trace.size(); ++k) EXPECT_GT(run.trace[k].gap, 1e-3) << "iteration " << k;
    if (reached) {
        EXPECT_LE(run.trace.back().gap, 1e-3);
        EXPECT_LE(number_of(run.summary, "gap"), 1e-3);
    } else {
        EXPECT_GT(run.trace.back().gap, 1e-3);
        EXPECT_EQ(run.trace.size(), static_cast<size_t>(iterations + 1));
    }
    // Runs known to get there within their limit, so the test is never
    // only about runs that do not.
    // densest's own FISTA step closes the gap on football, where the solver
    // programs' 0.9 / (largest degree) stalls at 2e-2.
    static const std::set<std::string> known_to_reach = {"karate fista", "karate fista-parallel",
                                                         "ca-GrQc fista", "ca-GrQc fista-parallel",
                                                         "football fista", "football fista-parallel",
                                                         "football frankwolfe", "karate frankwolfe"};
    if (known_to_reach.count(c.graph + " " + c.solver) != 0) {
        EXPECT_TRUE(reached) << "gap " << run.trace.back().gap << " after " << iterations << " iterations";
    }
}

INSTANTIATE_TEST_SUITE_P(DataFolder, RealGraphGapTest, testing::ValuesIn(run_cases(30000)), case_name);

// The exact mode (the default) proves the folder's optimum a/b on every
// graph, and writes the largest densest set: it recounts to a/b, and is the
// folder's own list where densest_sets/NAME.txt exists.
class RealGraphExactTest : public testing::TestWithParam<std::string> {};

TEST_P(RealGraphExactTest, ProvesTheOptimumAndWritesTheLargestDensestSet) {
    if (GetParam() == absent) GTEST_SKIP() << "no graphs in " << data_dir << " (ground_truth.tsv not found)";
    const known_graph* g = test_support::find_known_graph(data_dir, GetParam());
    ASSERT_NE(g, nullptr);
    scratch_folder folder;
    const std::string path = data_dir + "/" + g->name + ".txt";
    const auto result = run_densest({"--quiet", "--json", "--output", folder.path("set.txt"), path});
    ASSERT_TRUE(result.exited && result.exit_status == 0) << test_support::describe(result);
    const auto summary = parse_summary(result.out);
    EXPECT_EQ(summary.at("optimal"), "true");
    EXPECT_EQ(summary.at("stopped_by"), "optimal");
    EXPECT_EQ(number_of(summary, "density_num"), g->a);
    EXPECT_EQ(number_of(summary, "density_den"), g->b);
    EXPECT_GE(number_of(summary, "flow_rounds"), 1);

    std::set<long long> members;
    std::vector<std::string> ids = read_lines(folder.path("set.txt"));
    for (const std::string& id : ids) members.insert(std::stoll(id));
    const long long inside = edges_inside(path, members);
    EXPECT_EQ(inside * g->b, g->a * static_cast<long long>(members.size()));
    EXPECT_EQ(static_cast<double>(inside), number_of(summary, "set_edges"));
    const std::vector<std::string> listed = read_lines(data_dir + "/densest_sets/" + g->name + ".txt");
    if (!listed.empty()) {
        EXPECT_EQ(ids, listed);
    }
}

INSTANTIATE_TEST_SUITE_P(DataFolder, RealGraphExactTest,
                         testing::ValuesIn(test_support::known_graph_names(data_dir)),
                         test_support::string_name());

// The text with every line break (LF or CRLF) made a lone CR, as old Mac
// programs wrote them.
std::string with_lone_cr(const std::string& text) {
    std::string out;
    for (size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n') continue;
        out += text[k] == '\n' ? '\r' : text[k];
    }
    return out;
}

// A graph of the folder with lone CR line ends is the same graph: read as
// its format is told and as --format native, it has the folder's optimum
// and largest densest set.
class LoneCrGraphTest : public testing::TestWithParam<std::string> {};

TEST_P(LoneCrGraphTest, SameGraphAndOptimum) {
    if (GetParam() == absent) GTEST_SKIP() << "no graphs in " << data_dir << " (ground_truth.tsv not found)";
    const known_graph* g = test_support::find_known_graph(data_dir, GetParam());
    ASSERT_NE(g, nullptr);
    scratch_folder folder;
    const std::string text = densest_test::read_file(data_dir + "/" + g->name + ".txt");
    ASSERT_EQ(text.find('\r'), std::string::npos);
    densest_test::write_file(folder.path("graph.txt"), with_lone_cr(text));
    for (const std::vector<std::string>& format : {std::vector<std::string>{}, {"--format", "native"}}) {
        SCOPED_TRACE(format.empty() ? "auto" : "native");
        std::vector<std::string> arguments = format;
        for (const std::string& argument : {std::string("--quiet"), std::string("--json"), std::string("--output"),
                                            folder.path("set.txt"), folder.path("graph.txt")})
            arguments.push_back(argument);
        const auto result = run_densest(arguments);
        ASSERT_TRUE(result.exited && result.exit_status == 0) << test_support::describe(result);
        const auto summary = parse_summary(result.out);
        EXPECT_EQ(summary.at("format"), "native");
        EXPECT_EQ(number_of(summary, "n"), g->n);
        EXPECT_EQ(number_of(summary, "m"), g->m);
        EXPECT_EQ(summary.at("optimal"), "true");
        EXPECT_EQ(number_of(summary, "density_num"), g->a);
        EXPECT_EQ(number_of(summary, "density_den"), g->b);
        const std::vector<std::string> listed = read_lines(data_dir + "/densest_sets/" + g->name + ".txt");
        if (!listed.empty()) {
            EXPECT_EQ(read_lines(folder.path("set.txt")), listed);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DataFolder, LoneCrGraphTest,
                         testing::ValuesIn(test_support::known_graph_names(data_dir)),
                         test_support::string_name());

// The raw sources of the folder that are edge lists (convert_all.sh names
// them; GML sources are not a densest format), read by densest, give the
// counts the folder's converter wrote to stats/NAME.json.
struct raw_source {
    std::string name;
    std::string file;
};

std::ostream& operator<<(std::ostream& out, const raw_source& s) { return out << s.name; }

std::vector<raw_source> raw_sources() {
    std::vector<raw_source> sources;
    std::ifstream in(data_dir + "/convert_all.sh");
    std::string line;
    // Lines "c NAME [OPTIONS] raw/FILE".
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> call;
        std::string word;
        while (words >> word) call.push_back(word);
        if (call.size() < 3 || call[0] != "c" || call.back().rfind("raw/", 0) != 0) continue;
        if (std::find(call.begin(), call.end(), "gml") == call.end()) sources.push_back({call[1], call.back()});
    }
    if (sources.empty()) sources.push_back({absent, ""});
    return sources;
}

long long stats_value(const std::string& json, const std::string& key) {
    const size_t at = json.find("\"" + key + "\":");
    if (at == std::string::npos) {
        ADD_FAILURE() << "no " << key << " in the stats";
        return -1;
    }
    return std::atoll(json.c_str() + at + key.size() + 3);
}

class RawSourceTest : public testing::TestWithParam<raw_source> {};

// As the file is (under auto, and under --format snap, which a SNAP user
// types), and inflated with lone CR line ends.
TEST_P(RawSourceTest, CountsMatchTheConverter) {
    const raw_source& s = GetParam();
    if (s.name == absent) GTEST_SKIP() << "no convert_all.sh in " << data_dir;
    const std::string stats = densest_test::read_file(data_dir + "/stats/" + s.name + ".json");
    ASSERT_FALSE(stats.empty()) << "no stats for " << s.name;
    scratch_folder folder;
    const std::string raw = data_dir + "/" + s.file;
    densest_test::write_file(folder.path("lone_cr.txt"), with_lone_cr(gunzip(densest_test::read_file(raw))));
    const std::string lone_cr = folder.path("lone_cr.txt");
    const std::vector<std::vector<std::string>> ways = {
        {raw}, {"--format", "snap", raw}, {lone_cr}, {"--format", "snap", lone_cr}};
    for (const std::vector<std::string>& way : ways) {
        SCOPED_TRACE(testing::PrintToString(way));
        std::vector<std::string> arguments = {"--quiet", "--json", "--iterations", "0"};
        arguments.insert(arguments.end(), way.begin(), way.end());
        const auto result = run_densest(arguments);
        ASSERT_TRUE(result.exited && result.exit_status == 0) << test_support::describe(result);
        const auto summary = parse_summary(result.out);
        EXPECT_EQ(summary.at("gzip"), way.back() == raw ? "true" : "false");
        EXPECT_EQ(number_of(summary, "records"), stats_value(stats, "records_read"));
        EXPECT_EQ(number_of(summary, "self_loops_dropped"), stats_value(stats, "self_loops_dropped"));
        EXPECT_EQ(number_of(summary, "repeated_pairs_dropped"), stats_value(stats, "duplicate_pairs_dropped"));
        EXPECT_EQ(number_of(summary, "n"), stats_value(stats, "n"));
        EXPECT_EQ(number_of(summary, "m"), stats_value(stats, "m"));
    }
}

INSTANTIATE_TEST_SUITE_P(DataFolder, RawSourceTest, testing::ValuesIn(raw_sources()),
                         [](const testing::TestParamInfo<raw_source>& param_info) {
                             return test_support::identifier(param_info.param.name);
                         });

}  // namespace
