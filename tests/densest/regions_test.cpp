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

// The text of a native graph: K30 (its cut needs 23,655 bytes above the
// flow's 1 MiB), K10 (2,985) and a path of three vertices.
std::string cliques_and_path() {
    std::vector<std::pair<int, int>> edges;
    for (const auto& [first, size] : {std::pair<int, int>{0, 30}, {30, 10}})
        for (int u = 0; u < size; ++u)
            for (int w = u + 1; w < size; ++w) edges.push_back({first + u, first + w});
    edges.push_back({40, 41});
    edges.push_back({41, 42});
    std::string text = "43 " + std::to_string(edges.size()) + "\n";
    for (const auto& [u, w] : edges) text += std::to_string(u) + " " + std::to_string(w) + "\n";
    return text;
}

// A top set whose cut does not fit --memory-budget, or every set with
// --gap, is the certified gap's, with its bound; the sets after it are the
// same and proved by their cuts when those fit. --edges writes each set's
// edges with its rank.
TEST(Top, SetsBeyondTheBudgetCarryBounds) {
    scratch_folder folder;
    const std::string graph = folder.path("graph.txt");
    write_file(graph, cliques_and_path());
    const std::string budget = std::to_string((1 << 20) + 10000);
    struct bound_case {
        std::vector<std::string> arguments;
        std::vector<bool> proved;
        std::string optimal_line;
    };
    const bound_case cases[] = {
        {{}, {true, true, true}, "optimal      every set listed is proved by a minimum cut\n"},
        {{"--memory-budget", budget},
         {false, true, true},
         "optimal      2 of the 3 sets listed proved by minimum cuts; the others by the certified gap (their cuts "
         "need more than the memory budget), with their bounds\n"},
        {{"--gap", "1e-6"},
         {false, false, false},
         "optimal      0 of the 3 sets listed proved by minimum cuts; the others by the certified gap (--gap), with "
         "their bounds\n"},
    };
    const int64_t expected[][2] = {{30, 435}, {10, 45}, {3, 2}};
    for (const bound_case& c : cases) {
        SCOPED_TRACE(c.optimal_line);
        std::vector<std::string> arguments = c.arguments;
        for (const char* more : {"--top", "5", "--quiet"}) arguments.push_back(more);
        arguments.push_back(graph);
        std::vector<std::string> json_arguments = arguments;
        json_arguments.push_back("--json");
        const auto json = run_densest(json_arguments);
        ASSERT_EQ(json.exit_status, 0) << json.err;
        const nlohmann::json sets = nlohmann::json::parse(json.out)["sets"];
        ASSERT_EQ(sets.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(sets[i]["vertices"].get<int64_t>(), expected[i][0]) << "set " << i + 1;
            EXPECT_EQ(sets[i]["edges"].get<int64_t>(), expected[i][1]) << "set " << i + 1;
            EXPECT_EQ(sets[i]["proved"].get<bool>(), c.proved[i]) << "set " << i + 1;
            if (c.proved[i]) {
                EXPECT_TRUE(sets[i]["upper"].is_null());
            } else {
                const double density = sets[i]["density"].get<double>();
                EXPECT_GE(sets[i]["upper"].get<double>(), density);
                EXPECT_LE(sets[i]["upper"].get<double>(), density * (1 + 2e-4));  // the gap target, 1e-4 by default
            }
        }
        const auto text = run_densest(arguments);
        ASSERT_EQ(text.exit_status, 0) << text.err;
        EXPECT_NE(text.out.find(c.optimal_line), std::string::npos) << text.out;
        EXPECT_EQ(text.out.find(", not proved: at most ") != std::string::npos, !c.proved[0]) << text.out;
    }
    // The progress line says so too.
    const auto shown = run_densest({"--top", "1", "--memory-budget", budget, graph});
    ASSERT_EQ(shown.exit_status, 0) << shown.err;
    EXPECT_NE(shown.err.find("density 14.5 = 29/2  (30 vertices)  not proved\n"), std::string::npos) << shown.err;
    const std::string edges = folder.path("edges.txt");
    const auto written = run_densest({"--top", "3", "--quiet", "--edges", edges, graph});
    ASSERT_EQ(written.exit_status, 0) << written.err;
    const std::vector<std::string> lines = read_lines(edges);
    ASSERT_EQ(lines.size(), 435u + 45u + 2u);
    EXPECT_EQ(lines.front(), "0\t1\t1");
    EXPECT_EQ(lines[435], "30\t31\t2");
    EXPECT_EQ(lines.back(), "41\t42\t3");
}

// A decomposition level whose test does not fit --memory-budget ends the
// decomposition there: the levels before it proved, it with the vertices
// left and its bound, the summary and JSON saying so. K8 (a cut of 1,996
// bytes above the flow's 1 MiB), then a prism C50 x K2 whose test takes
// all of it (15,150 bytes).
TEST(Decompose, LevelBeyondTheBudgetEndsWithItsBound) {
    scratch_folder folder;
    const std::string graph = folder.path("graph.txt");
    std::string text = "108 178\n";
    for (int u = 0; u < 8; ++u)
        for (int w = u + 1; w < 8; ++w) text += std::to_string(u) + " " + std::to_string(w) + "\n";
    for (int i = 0; i < 50; ++i)
        text += std::to_string(8 + i) + " " + std::to_string(8 + (i + 1) % 50) + "\n" + std::to_string(58 + i) + " " +
                std::to_string(58 + (i + 1) % 50) + "\n" + std::to_string(8 + i) + " " + std::to_string(58 + i) + "\n";
    write_file(graph, text);
    const std::string ranks = folder.path("levels.txt");
    const std::string budget = std::to_string((1 << 20) + 5000);
    const auto json = run_densest({"--decompose", "--quiet", "--json", "--memory-budget", budget, "--output", ranks, graph});
    ASSERT_EQ(json.exit_status, 0) << json.err;
    const nlohmann::json summary = nlohmann::json::parse(json.out);
    EXPECT_EQ(summary["stopped_by"], "memory_budget");
    EXPECT_FALSE(summary["complete"].get<bool>());
    EXPECT_FALSE(summary["decomposition_complete"].get<bool>());
    const nlohmann::json& levels = summary["levels"];
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_TRUE(levels[0]["proved"].get<bool>());
    EXPECT_EQ(levels[0]["density_num"].get<int64_t>(), 7);
    EXPECT_FALSE(levels[1]["proved"].get<bool>());
    EXPECT_EQ(levels[1]["vertices"].get<int64_t>(), 100);
    EXPECT_EQ(levels[1]["density_num"].get<int64_t>(), 3);
    EXPECT_EQ(levels[1]["density_den"].get<int64_t>(), 2);
    EXPECT_EQ(levels[1]["upper"].get<double>(), 3.5);
    EXPECT_EQ(read_ranks(ranks).size(), 108u);
    const auto plain = run_densest({"--decompose", "--quiet", "--memory-budget", budget, graph});
    ASSERT_EQ(plain.exit_status, 0) << plain.err;
    EXPECT_NE(plain.out.find("density 1.5 = 3/2, not proved: at most 3.5\n"), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.find("stopped      at level 2, whose minimum cut needs more than the memory budget: it "
                             "carries bounds, no level after it is found\n"),
              std::string::npos)
        << plain.out;
    EXPECT_NE(plain.out.find("optimal      the levels before level 2 are proved by minimum cuts; it carries bounds\n"),
              std::string::npos)
        << plain.out;
    const auto enough = nlohmann::json::parse(run_densest({"--decompose", "--quiet", "--json", graph}).out);
    EXPECT_TRUE(enough["complete"].get<bool>());
    EXPECT_TRUE(enough["levels"][1]["proved"].get<bool>());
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
