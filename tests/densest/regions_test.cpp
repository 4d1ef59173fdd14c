// densest --decompose, --levels and --top as a program: on every graph of
// the shared data folder the first level is the known largest densest set,
// densities strictly decrease, the levels cover every vertex and each
// level's fraction recounts from the output file, the same for any thread
// count; the top sets on a small graph with more rounds asked than it has;
// a stop part way writes the levels proved before; usage errors.
#include <signal.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "densest_support.h"
#include "graph_text.h"

namespace {

using densest_test::read_lines;
using densest_test::run_densest;
using densest_test::scratch_folder;
using densest_test::write_file;

// "vertex<TAB>rank" lines as a map; fails the test on a malformed line.
std::map<int64_t, int64_t> read_ranks(const std::string& path) {
    std::map<int64_t, int64_t> ranks;
    for (const std::string& line : read_lines(path)) {
        const size_t tab = line.find('\t');
        EXPECT_NE(tab, std::string::npos) << line;
        if (tab == std::string::npos) continue;
        const int64_t vertex = std::stoll(line.substr(0, tab));
        EXPECT_TRUE(ranks.emplace(vertex, std::stoll(line.substr(tab + 1))).second) << "vertex twice: " << line;
    }
    return ranks;
}

// The edges of a native graph file ("n m", then "u v" lines).
std::vector<std::pair<int64_t, int64_t>> native_edges(const std::string& path, int64_t& n) {
    std::ifstream in(path);
    int64_t m = 0;
    in >> n >> m;
    std::vector<std::pair<int64_t, int64_t>> edges;
    int64_t u = 0;
    int64_t w = 0;
    while (in >> u >> w)
        if (u != w) edges.push_back({std::min(u, w), std::max(u, w)});
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    return edges;
}

struct level_counts {
    int64_t vertices = 0;
    int64_t edges = 0;
};

// Per level (1, 2, ...) its vertices and the edges it adds, from the ranks.
std::vector<level_counts> recount(const std::map<int64_t, int64_t>& level_of,
                                  const std::vector<std::pair<int64_t, int64_t>>& edges, int64_t levels) {
    std::vector<level_counts> counts(static_cast<size_t>(levels));
    for (const auto& [vertex, level] : level_of) ++counts[static_cast<size_t>(level) - 1].vertices;
    for (const auto& [u, w] : edges) {
        const auto a = level_of.find(u);
        const auto b = level_of.find(w);
        if (a != level_of.end() && b != level_of.end())
            ++counts[static_cast<size_t>(std::max(a->second, b->second)) - 1].edges;
    }
    return counts;
}

int64_t gcd(int64_t a, int64_t b) { return b == 0 ? a : gcd(b, a % b); }

const char* const shared_graphs[] = {"karate",     "lesmis",          "dolphins",      "polbooks",  "football",
                                     "celegansneural", "power",       "email-Eu-core", "as20000102",
                                     "soc-sign-bitcoinotc", "ca-GrQc", "ca-HepTh",     "facebook_combined",
                                     "ca-CondMat", "wiki-Vote",       "ca-HepPh",      "p2p-Gnutella31",
                                     "email-Enron", "soc-Slashdot0902"};

TEST(Decompose, SharedGraphs) {
    const std::string data = DSG_SHARED_DATA_DIR;
    std::ifstream probe(data + "/karate.txt");
    if (data.empty() || !probe) GTEST_SKIP() << "no shared data folder (" << data << "): the real graphs are skipped";
    for (const char* name : shared_graphs) {
        SCOPED_TRACE(name);
        const std::string graph = data + "/" + name + ".txt";
        if (!std::ifstream(graph)) continue;
        scratch_folder folder;
        std::string files[2];
        nlohmann::json summary;
        for (int run = 0; run < 2; ++run) {
            files[run] = folder.path("levels" + std::to_string(run) + ".txt");
            const auto result = run_densest({"--decompose", "--json", "--quiet", "--threads", run == 0 ? "1" : "4",
                                             "--output", files[run], graph});
            ASSERT_EQ(result.exit_status, 0) << result.err;
            if (run == 0) summary = nlohmann::json::parse(result.out);
        }
        // The same levels whatever the threads.
        EXPECT_EQ(densest_test::read_file(files[0]), densest_test::read_file(files[1]));

        int64_t n = 0;
        const auto edges = native_edges(graph, n);
        const std::map<int64_t, int64_t> level_of = read_ranks(files[0]);
        const nlohmann::json& levels = summary["levels"];
        ASSERT_TRUE(summary["decomposition_complete"].get<bool>());
        EXPECT_EQ(static_cast<int64_t>(level_of.size()), n);  // every vertex has a level
        const std::vector<level_counts> counts = recount(level_of, edges, static_cast<int64_t>(levels.size()));
        for (size_t i = 0; i < levels.size(); ++i) {
            const nlohmann::json& level = levels[i];
            SCOPED_TRACE("level " + std::to_string(i + 1));
            EXPECT_EQ(level["level"].get<int64_t>(), static_cast<int64_t>(i + 1));
            EXPECT_EQ(level["vertices"].get<int64_t>(), counts[i].vertices);
            EXPECT_EQ(level["edges"].get<int64_t>(), counts[i].edges);
            const int64_t g = gcd(counts[i].edges, counts[i].vertices);
            EXPECT_EQ(level["density_num"].get<int64_t>(), counts[i].edges / g);
            EXPECT_EQ(level["density_den"].get<int64_t>(), counts[i].vertices / g);
            if (i > 0) {
                const nlohmann::json& before = levels[i - 1];
                EXPECT_GT(before["density_num"].get<int64_t>() * level["density_den"].get<int64_t>(),
                          level["density_num"].get<int64_t>() * before["density_den"].get<int64_t>());
            }
        }
        // The first level is the largest densest set.
        const std::vector<std::string> listed = read_lines(data + "/densest_sets/" + name + ".txt");
        if (listed.empty()) continue;
        std::vector<std::string> first;
        for (const auto& [vertex, level] : level_of)
            if (level == 1) first.push_back(std::to_string(vertex));
        std::sort(first.begin(), first.end(), [](const std::string& a, const std::string& b) {
            return std::stoll(a) < std::stoll(b);
        });
        EXPECT_EQ(first, listed);
    }
}

// Two K4 joined by an edge, a triangle apart, a path 11 - 12 - 13 and an
// isolated vertex 14: the sets are both K4 with their edge (13/8), the
// triangle (1/1), the path (2/3), then no edge is left.
const char* const small_graph =
    "15 18\n0 1\n0 2\n0 3\n1 2\n1 3\n2 3\n4 5\n4 6\n4 7\n5 6\n5 7\n6 7\n3 4\n8 9\n9 10\n8 10\n11 12\n12 13\n";

TEST(Top, MoreRoundsAskedThanTheGraphHas) {
    scratch_folder folder;
    const std::string graph = folder.path("graph.txt");
    write_file(graph, small_graph);
    const std::string ranks = folder.path("ranks.txt");
    const auto json = run_densest({"--top", "10", "--json", "--quiet", "--output", ranks, graph});
    ASSERT_EQ(json.exit_status, 0) << json.err;
    const nlohmann::json summary = nlohmann::json::parse(json.out);
    EXPECT_TRUE(summary["no_edges_left"].get<bool>());
    const nlohmann::json& sets = summary["sets"];
    ASSERT_EQ(sets.size(), 3u);
    const int64_t expected[][4] = {{8, 13, 13, 8}, {3, 3, 1, 1}, {3, 2, 2, 3}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("set " + std::to_string(i + 1));
        EXPECT_EQ(sets[i]["rank"].get<int64_t>(), static_cast<int64_t>(i + 1));
        EXPECT_EQ(sets[i]["vertices"].get<int64_t>(), expected[i][0]);
        EXPECT_EQ(sets[i]["edges"].get<int64_t>(), expected[i][1]);
        EXPECT_EQ(sets[i]["density_num"].get<int64_t>(), expected[i][2]);
        EXPECT_EQ(sets[i]["density_den"].get<int64_t>(), expected[i][3]);
    }
    const std::map<int64_t, int64_t> rank = read_ranks(ranks);
    EXPECT_EQ(rank.size(), 14u);  // the isolated vertex is in no set
    EXPECT_EQ(rank.count(14), 0u);
    EXPECT_EQ(rank.at(0), 1);
    EXPECT_EQ(rank.at(9), 2);
    EXPECT_EQ(rank.at(13), 3);
    const auto text = run_densest({"--top", "10", "--quiet", graph});
    ASSERT_EQ(text.exit_status, 0) << text.err;
    EXPECT_NE(text.out.find("sets         3 (no edge left after the last)"), std::string::npos) << text.out;
    EXPECT_NE(text.err.find("densest: note: no edge is left after 3 sets, fewer than the 10 asked for\n"),
              std::string::npos)
        << text.err;
    EXPECT_EQ(run_densest({"--top", "10", "--silent", graph}).err, "");
    EXPECT_EQ(run_densest({"--top", "3", "--quiet", graph}).err, "");  // as many as asked: no note
}

// Weighted top sets: densities and weights as exact fractions in the
// input's terms, ranks in its ids, and the rounds end once the graph left
// weighs nothing (vertices 7 and 8 keep an edge of weight 0). A heavy
// vertex alone comes first when its weight beats every set's density.
TEST(Top, WeightedSetsInTheInputsTerms) {
    const char* const graph_text = "1 2 2.5\n2 3 2.5\n1 3 2.5\n4 5 1.5\n5 6 0.5\n7 8 0\n";
    struct weighted_case {
        const char* name;
        std::string priors;  // empty: no vertex weights
        // Per set: vertices, edges, density num/den, weight num/den.
        std::vector<std::vector<int64_t>> sets;
        std::map<int64_t, int64_t> ranks;
    };
    const weighted_case cases[] = {
        {"edge weights", "", {{3, 3, 5, 2, 15, 2}, {2, 1, 3, 4, 3, 2}}, {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {"a heavy vertex",
         "6 4\n",
         {{1, 0, 4, 1, 4, 1}, {3, 3, 5, 2, 15, 2}, {2, 1, 3, 4, 3, 2}},
         {{6, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 3}, {5, 3}}},
    };
    for (const weighted_case& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_folder folder;
        const std::string graph = folder.path("graph.txt");
        write_file(graph, graph_text);
        std::vector<std::string> arguments = {"--top", "10", "--weighted", "--quiet"};
        if (!c.priors.empty()) {
            write_file(folder.path("priors"), c.priors);
            arguments.insert(arguments.end(), {"--vertex-weights", folder.path("priors")});
        }
        const std::string ranks = folder.path("ranks.txt");
        std::vector<std::string> with_json = arguments;
        with_json.insert(with_json.end(), {"--json", "--output", ranks, graph});
        const auto json = run_densest(with_json);
        ASSERT_EQ(json.exit_status, 0) << json.err;
        const nlohmann::json summary = nlohmann::json::parse(json.out);
        EXPECT_TRUE(summary["no_edges_left"].get<bool>());
        EXPECT_TRUE(summary["weighted"].get<bool>());
        const nlohmann::json& sets = summary["sets"];
        ASSERT_EQ(sets.size(), c.sets.size());
        for (size_t i = 0; i < c.sets.size(); ++i) {
            SCOPED_TRACE("set " + std::to_string(i + 1));
            const std::vector<int64_t>& want = c.sets[i];
            EXPECT_EQ(sets[i]["vertices"].get<int64_t>(), want[0]);
            EXPECT_EQ(sets[i]["edges"].get<int64_t>(), want[1]);
            EXPECT_EQ(sets[i]["density_num"].get<int64_t>(), want[2]);
            EXPECT_EQ(sets[i]["density_den"].get<int64_t>(), want[3]);
            EXPECT_EQ(sets[i]["weight_num"].get<int64_t>(), want[4]);
            EXPECT_EQ(sets[i]["weight_den"].get<int64_t>(), want[5]);
            EXPECT_DOUBLE_EQ(sets[i]["density"].get<double>(), static_cast<double>(want[2]) / static_cast<double>(want[3]));
        }
        EXPECT_EQ(read_ranks(ranks), c.ranks);
        arguments.push_back(graph);
        const auto text = run_densest(arguments);
        ASSERT_EQ(text.exit_status, 0) << text.err;
        EXPECT_NE(text.out.find("density 2.5 = 5/2, weight 15/2\n"), std::string::npos) << text.out;
        EXPECT_NE(text.out.find("(the graph left weighs nothing after the last)"), std::string::npos) << text.out;
        EXPECT_NE(text.err.find("densest: note: the graph left weighs nothing after " +
                                std::to_string(c.sets.size()) + " sets, fewer than the 10 asked for\n"),
                  std::string::npos)
            << text.err;
    }
}

// Weighted levels: the triangle, the heavier edge, the vertex its light
// edge adds, and last the pair joined by an edge of weight 0 (density 0).
TEST(Decompose, WeightedLevelsInTheInputsTerms) {
    scratch_folder folder;
    const std::string graph = folder.path("graph.txt");
    write_file(graph, "1 2 2.5\n2 3 2.5\n1 3 2.5\n4 5 1.5\n5 6 0.5\n7 8 0\n");
    const std::string levels_file = folder.path("levels.txt");
    const auto json = run_densest({"--decompose", "--weighted", "--json", "--quiet", "--output", levels_file, graph});
    ASSERT_EQ(json.exit_status, 0) << json.err;
    const nlohmann::json summary = nlohmann::json::parse(json.out);
    EXPECT_TRUE(summary["decomposition_complete"].get<bool>());
    EXPECT_TRUE(summary["weighted"].get<bool>());
    // Per level: vertices, edges added, density num/den, weight num/den.
    const int64_t expected[][6] = {{3, 3, 5, 2, 15, 2}, {2, 1, 3, 4, 3, 2}, {1, 1, 1, 2, 1, 2}, {2, 1, 0, 1, 0, 1}};
    const nlohmann::json& levels = summary["levels"];
    ASSERT_EQ(levels.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        EXPECT_EQ(levels[i]["vertices"].get<int64_t>(), expected[i][0]);
        EXPECT_EQ(levels[i]["edges"].get<int64_t>(), expected[i][1]);
        EXPECT_EQ(levels[i]["density_num"].get<int64_t>(), expected[i][2]);
        EXPECT_EQ(levels[i]["density_den"].get<int64_t>(), expected[i][3]);
        EXPECT_EQ(levels[i]["weight_num"].get<int64_t>(), expected[i][4]);
        EXPECT_EQ(levels[i]["weight_den"].get<int64_t>(), expected[i][5]);
    }
    const std::map<int64_t, int64_t> want = {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 4}, {8, 4}};
    EXPECT_EQ(read_ranks(levels_file), want);
    const auto text = run_densest({"--levels", "2", "--weighted", "--quiet", graph});
    ASSERT_EQ(text.exit_status, 0) << text.err;
    EXPECT_NE(text.out.find("density 0.75 = 3/4, weight 3/2\n"), std::string::npos) << text.out;
}

// An R-MAT graph with many levels, stopped by SIGINT at the k-th stop
// check for growing k: each run ends with 130 and writes a prefix of the
// full decomposition's levels, the levels its summary lists.
TEST(Decompose, StopWritesTheLevelsProvedBefore) {
    const auto generated = test_support::run_process(DSG_GRAPH_GEN_PATH, {"rmat", "13", "8", "1"});
    ASSERT_EQ(generated.exit_status, 0) << generated.err;
    scratch_folder folder;
    const std::string graph = folder.path("graph.txt");
    write_file(graph, generated.out);
    const std::string all_path = folder.path("all.txt");
    const auto complete = run_densest({"--decompose", "--json", "--quiet", "--output", all_path, graph});
    ASSERT_EQ(complete.exit_status, 0) << complete.err;
    const std::map<int64_t, int64_t> all = read_ranks(all_path);
    const nlohmann::json all_levels = nlohmann::json::parse(complete.out)["levels"];
    ASSERT_GT(all_levels.size(), 20u);
    bool stopped_with_levels = false;
    for (long long k = 1;; k *= 2) {
        SCOPED_TRACE("SIGINT at stop check " + std::to_string(k));
        const std::string part_path = folder.path("part.txt");
        test_support::process_options options;
        options.environment = {"DENSEST_STOP_HOOK=" + std::to_string(SIGINT) + "@" + std::to_string(k)};
        const auto run = test_support::run_process(
            DSG_DENSEST_STOP_HOOKED_PATH, {"--decompose", "--json", "--quiet", "--output", part_path, graph}, options);
        ASSERT_TRUE(run.exited) << test_support::describe(run);
        if (run.exit_status == 0) break;  // the run asked fewer than k times
        ASSERT_EQ(run.exit_status, 128 + SIGINT) << test_support::describe(run);
        const nlohmann::json summary = nlohmann::json::parse(run.out);
        EXPECT_FALSE(summary["complete"].get<bool>());
        EXPECT_EQ(summary["stopped_by"], "interrupt");
        const nlohmann::json& levels = summary["levels"];
        const std::map<int64_t, int64_t> part = read_ranks(part_path);
        for (size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(levels[i], all_levels[i]);
        int64_t placed = 0;
        for (const nlohmann::json& level : levels) placed += level["vertices"].get<int64_t>();
        EXPECT_EQ(static_cast<int64_t>(part.size()), placed);
        for (const auto& [vertex, level] : part) EXPECT_EQ(level, all.at(vertex)) << "vertex " << vertex;
        stopped_with_levels |= !levels.empty();
        ASSERT_LT(k, 1LL << 40);
    }
    EXPECT_TRUE(stopped_with_levels);
}

// A time limit already passed when the graph is read: no level proved, an
// empty file, and the summary says the run stopped.
TEST(Decompose, TimeLimitBeforeTheFirstLevel) {
    scratch_folder folder;
    const std::string graph = folder.path("graph.txt");
    write_file(graph, small_graph);
    const std::string levels = folder.path("levels.txt");
    const auto json = run_densest({"--decompose", "--json", "--quiet", "--time-limit", "1e-9", "--output", levels, graph});
    ASSERT_EQ(json.exit_status, 0) << json.err;
    const nlohmann::json summary = nlohmann::json::parse(json.out);
    EXPECT_EQ(summary["stopped_by"], "time");
    EXPECT_FALSE(summary["complete"].get<bool>());
    EXPECT_TRUE(summary["levels"].empty());
    EXPECT_TRUE(read_lines(levels).empty());
    const auto text = run_densest({"--decompose", "--quiet", "--time-limit", "1e-9", graph});
    EXPECT_NE(text.out.find("stopped      by the time limit of 1e-09 s: the levels proved before it are written"),
              std::string::npos)
        << text.out;
}

TEST(Regions, UsageErrors) {
    struct usage_case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const usage_case cases[] = {
        {{"--decompose", "--top", "3"}, "--decompose (or --levels) and --top exclude each other"},
        {{"--levels", "2", "--top", "3"}, "--decompose (or --levels) and --top exclude each other"},
        {{"--levels", "0"}, "--levels needs a whole number from 1 to 2147483647, not '0'"},
        {{"--top", "x"}, "--top needs a whole number from 1 to 2147483647, not 'x'"},
        {{"--decompose", "--gap", "0.1"},
         "--decompose is exact: no --gap (it falls back to the gap only where a cut does not fit --memory-budget)"},
        {{"--levels", "2", "--trace", "t.csv"}, "--decompose writes no --trace"},
        {{"--top", "2", "--trace", "t.csv"}, "--top writes no --trace"},
        {{"--decompose", "--edges", "e.txt"}, "--decompose writes no --edges"},
    };
    for (const usage_case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("-");
        const auto run = run_densest(arguments, "2 1\n0 1\n");
        EXPECT_EQ(run.exit_status, 2) << c.message;
        EXPECT_NE(run.err.find("densest: " + c.message + "\n"), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

}  // namespace
