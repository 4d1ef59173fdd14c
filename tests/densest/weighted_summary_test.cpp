// The summaries of a weighted run: the text lines and the JSON fields say
// that the run was weighted, the total weight and the density as an exact
// fraction in the input's terms; an unweighted run's JSON has none of them.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

#include "graph.h"
#include "summary.h"

namespace {

// A triangle 0, 1, 2 with a pendant vertex 3 at 2, read as if from a file
// with decimal weights (scale 10): edges {0,1} 0.5, {0,2} 1.5, {1,2} 2.5,
// {2,3} 0.1, vertices 0 and 3 weigh 0.4 and 1.2. The densest set is the
// triangle: 4.5 + 0.4 on three vertices, 49/30; the whole graph has
// 6.2 / 4, vertex 3 alone 1.2.
loaded_graph weighted_input() {
    // The four edges reach build_adjacency_list as a flat list of endpoint pairs: 0-1, 1-2, 0-2,
    // 2-3. m counts each edge once, while the weights below follow the adjacency lists and so have
    // 8 entries.
    loaded_graph g;
    g.graph = simple_graph_from(build_adjacency_list(4, {0, 1, 1, 2, 0, 2, 2, 3}));
    g.n = 4;
    g.m = 4;
    g.format = input_format::edge_list;
    // Weights are held as whole tenths, so 5 stands for 0.5. Edges sum to 5 + 15 + 25 + 1 = 46 and
    // vertices to 16, which makes the total 62/10 = 31/5 that the tests expect.
    g.weights.scale = 10;
    // The lists: 0: 1 2; 1: 0 2; 2: 0 1 3; 3: 2.
    g.weights.edge_narrow = {5, 15, 5, 25, 15, 25, 1, 1};
    // One entry per vertex, in the same tenths: 4 is 0.4 and 12 is 1.2.
    g.weights.vertex = {4, 0, 0, 12};
    return g;
}

std::string printed(void (*print)(std::FILE*, const run_summary&), const run_summary& s) {
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    print(out, s);
    // The stream must be closed before the buffer is read: open_memstream settles text and size
    // only on a flush or close. The buffer then belongs to the caller, hence the copy and the
    // free.
    std::fclose(out);
    std::string result(text, size);
    std::free(text);
    return result;
}

// After summarise, summary points at the other four members of the same object. A copy would still
// point into the original, so it is filled in place and passed by reference.
struct summarised {
    loaded_graph input;
    options settings;
    solve_result solved;
    std::vector<std::string> ids;
    run_summary summary;
};

// Needs input and settings set beforehand, since the solve reads both. Call it once per object:
// ids are appended, so a second call would list the set twice.
void summarise(summarised& r) {
    solve_settings solving;
    solving.exact = r.settings.exact;
    r.solved = solve(r.input.graph, r.input.weights, solving);
    for (const int32_t u : r.solved.run.best_set) r.ids.push_back(std::to_string(u));
    r.summary.input_name = "input.csv";
    r.summary.input = &r.input;
    r.summary.settings = &r.settings;
    r.summary.solved = &r.solved;
    r.summary.set_ids = &r.ids;
}

TEST(WeightedSummary, SaysTheRunWasWeightedWithTheTotalAndTheExactDensity) {
    summarised r;
    r.input = weighted_input();
    summarise(r);
    ASSERT_TRUE(r.solved.optimal);
    ASSERT_EQ(r.solved.run.best_set, (std::vector<int32_t>{0, 1, 2}));

    const std::string text = printed(print_text_summary, r.summary);
    for (const char* line : {"weights      edge and vertex weights, total 31/5 = 6.2\n",
                             "method       exact: peeling by smallest weighted degree, then minimum cuts on the "
                             "weighted core\n",
                             "densest set  3 vertices, 3 edges, weight 49/10 = 4.9\n",
                             " = 49/30  (found by the "})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    // Only the start of the line is matched, leaving the core's size open.
    EXPECT_NE(text.find("optimal      proved by a minimum cut on the weighted core of "), std::string::npos) << text;

    const nlohmann::json json = nlohmann::json::parse(printed(print_json_summary, r.summary));
    EXPECT_EQ(json["weighted"], true);
    EXPECT_EQ(json["weight_scale"], 10);
    EXPECT_EQ(json["total_weight_num"], 31);
    EXPECT_EQ(json["total_weight_den"], 5);
    EXPECT_EQ(json["set_weight_num"], 49);
    EXPECT_EQ(json["set_weight_den"], 10);
    EXPECT_EQ(json["density_num"], 49);
    EXPECT_EQ(json["density_den"], 30);
    // Compared without tolerance: the printed decimal must parse back to the very double that 49.0
    // / 30.0 gives.
    EXPECT_EQ(json["density"], 49.0 / 30.0);
    EXPECT_EQ(json["optimal"], true);
    EXPECT_EQ(json["set_edges"], 3);
    // The ids are handed over as strings, yet the JSON must hold numbers: "0" and 0 compare
    // unequal.
    EXPECT_EQ(json["vertices"], nlohmann::json::array({0, 1, 2}));
}

TEST(WeightedSummary, TheCertifiedGapOnWeightsNamesItsSolverAndTheFraction) {
    summarised r;
    r.input = weighted_input();
    // Must come before summarise, which copies this flag into the solver's settings.
    r.settings.exact = false;
    summarise(r);
    ASSERT_FALSE(exact_reported(r.solved));
    const std::string text = printed(print_text_summary, r.summary);
    // Taken from the run's own result, because a gap run has to bracket the optimum 49/30 but need
    // not reach it.
    const std::string fraction = decimal_text(r.solved.weighted_density.num) + "/" +
                                 decimal_text(r.solved.weighted_density.den);
    for (const std::string& line : {std::string("solver       weighted frank-wolfe, 1 thread\n"),
                                    std::string("weights      edge and vertex weights, total 31/5 = 6.2\n"),
                                    " = " + fraction + "  (found by the sweep in iteration "})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    const nlohmann::json json = nlohmann::json::parse(printed(print_json_summary, r.summary));
    EXPECT_EQ(json["mode"], "gap");
    EXPECT_EQ(json["solver"], "weighted frank-wolfe");
    EXPECT_EQ(json["weighted"], true);
    EXPECT_LE(json["density"].get<double>(), 49.0 / 30.0);
    EXPECT_GE(json["upper_bound"].get<double>(), 49.0 / 30.0);
}

TEST(WeightedSummary, AnUnweightedRunHasNoWeightFields) {
    summarised r;
    r.input = weighted_input();
    // Empty weights turn the same graph into an unweighted input; the edges stay as they were.
    r.input.weights = graph_weights{};
    summarise(r);
    const std::string text = printed(print_text_summary, r.summary);
    EXPECT_EQ(text.find("weight"), std::string::npos) << text;
    const nlohmann::json json = nlohmann::json::parse(printed(print_json_summary, r.summary));
    for (const char* key : {"weighted", "weight_scale", "total_weight_num", "set_weight_num"})
        EXPECT_FALSE(json.contains(key)) << key;
    // 4 edges on 4 vertices, as dense as the triangle: the whole graph.
    EXPECT_EQ(json["density_num"], 1);
    // The fraction is in lowest terms: 4/4 for the whole graph and 3/3 for the triangle both
    // become 1/1.
    EXPECT_EQ(json["density_den"], 1);
}

}  // namespace
