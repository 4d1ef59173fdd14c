// The exact mode's steps as its caller sees them: the points of the
// peeling and of each minimum cut, and between them the steps as they begin
// (the extraction of the core, then each round's cut), in the order they
// run, also when a stop or the memory budget ends the run early.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "exact_run.h"
#include "exact_support.h"

namespace {

// What the caller is told, in order: "point K" for the point of step K,
// "core" and "cut K" for the steps as they begin.
using events = std::vector<std::string>;

// `stop_after`: the stop check says stop once the caller has been told
// that (never when empty).
events told_by_exact_run(const simple_graph& graph, uint64_t budget, const std::string& stop_after,
                         exact_run_result* result = nullptr) {
    events told;
    const stop_check should_stop = [&]() -> std::optional<stop_reason> {
        if (std::find(told.begin(), told.end(), stop_after) != told.end()) return stop_reason::interrupt;
        return std::nullopt;
    };
    const point_observer observe = [&](const certified_point& point) {
        told.push_back("point " + std::to_string(point.iteration));
    };
    const step_observer began = [&](const exact_step& step) {
        told.push_back(step.phase == exact_phase::core ? "core" : "cut " + std::to_string(step.round));
    };
    exact_run_result got = exact_run(graph, budget, observe, should_stop, began);
    if (result != nullptr) *result = std::move(got);
    return told;
}

struct step_case {
    const char* name;
    simple_graph graph;
    uint64_t budget;
    std::string stop_after;
    events want;
};

TEST(ExactRun, StepsBeginBetweenThePoints) {
    // K4 and the path 3 - 4 - 5: the peeling finds the optimum, one cut proves it.
    const simple_graph k4_with_path =
        exact_test::graph_of(6, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}, {3, 4}, {4, 5}});
    // A planted dense part whose first cut finds a denser set than the peeling's.
    const simple_graph two_rounds = exact_test::random_graph(141, 12, 0.3, 6, 0.8);
    const uint64_t ample = uint64_t{1} << 40;
    const std::vector<step_case> cases = {
        {"peeling optimal", k4_with_path, ample, "", {"point 0", "core", "cut 1", "point 1"}},
        {"two rounds", two_rounds, ample, "", {"point 0", "core", "cut 1", "point 1", "cut 2", "point 2"}},
        // A stop after a step begins nothing more.
        {"stopped after the peeling", two_rounds, ample, "point 0", {"point 0"}},
        {"stopped after the first cut", two_rounds, ample, "point 1", {"point 0", "core", "cut 1", "point 1"}},
        // A core beyond the budget: no cut, and no point (the caller falls back).
        {"core beyond the budget", two_rounds, 0, "", {}},
    };
    for (const step_case& c : cases)
        EXPECT_EQ(told_by_exact_run(c.graph, c.budget, c.stop_after), c.want) << c.name;
}

// A stop asked while the core is extracted ends the run there, at one of
// the extraction's safe points, with the peeling's set: the cut is never
// begun. The core, a long cycle with K5 hanging on it, is large enough
// for safe points on the way.
TEST(ExactRun, StopWhileExtractingTheCoreKeepsThePeelingsSet) {
    const int n = 20000;
    exact_test::edge_list edges;
    for (int u = 0; u < n; ++u) edges.push_back({u, (u + 1) % n});
    for (int u = 0; u < 5; ++u)
        for (int w = u + 2; w < 5; ++w) edges.push_back({u, w});
    const simple_graph graph = exact_test::graph_of(n, edges);
    exact_run_result result;
    EXPECT_EQ(told_by_exact_run(graph, uint64_t{1} << 40, "core", &result), (events{"point 0", "core"}));
    EXPECT_EQ(result.stopped_by, stop_reason::interrupt);
    EXPECT_FALSE(result.proved);
    EXPECT_EQ(result.rounds, 0);
    EXPECT_EQ(result.found_by, set_source::peeling);
    EXPECT_EQ(result.set, (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

// A run whose stop check says stop at its `stop_at`-th question asked
// while the first round runs (0: never), counting those questions.
struct first_cut_run {
    events told;
    int64_t asks_in_first_cut = 0;
    exact_run_result result;
};

first_cut_run stopped_in_first_cut(const simple_graph& graph, int64_t stop_at) {
    first_cut_run run;
    bool in_first_cut = false;
    const stop_check should_stop = [&]() -> std::optional<stop_reason> {
        if (!in_first_cut) return std::nullopt;
        if (++run.asks_in_first_cut == stop_at) return stop_reason::interrupt;
        return std::nullopt;
    };
    const point_observer observe = [&](const certified_point& point) {
        run.told.push_back("point " + std::to_string(point.iteration));
        in_first_cut = false;
    };
    const step_observer began = [&](const exact_step& step) {
        run.told.push_back(step.phase == exact_phase::core ? "core" : "cut " + std::to_string(step.round));
        in_first_cut = step.phase == exact_phase::cut && step.round == 1;
    };
    run.result = exact_run(graph, uint64_t{1} << 40, observe, should_stop, began);
    return run;
}

// A stop asked while a round's minimum cut runs ends the run inside the
// flow, here at the last safe point the first round meets (one of its
// flow's), with the set of the steps before (the peeling's): no point is
// handed out for the cut, nothing is proved, and the time the cut took
// until then is counted as cutting. A random graph of 20000 vertices and
// about 160000 edges: its core is most of it, and its first round is one
// long flow.
TEST(ExactRun, StopInsideTheCutKeepsTheSetOfTheStepsBefore) {
    const simple_graph graph = exact_test::uniform_graph(11, 20000, 160000);
    const first_cut_run complete = stopped_in_first_cut(graph, 0);
    ASSERT_TRUE(complete.result.proved);
    ASSERT_GT(complete.asks_in_first_cut, 0);
    const first_cut_run stopped = stopped_in_first_cut(graph, complete.asks_in_first_cut);
    EXPECT_EQ(stopped.told, (events{"point 0", "core", "cut 1"}));
    EXPECT_EQ(stopped.result.stopped_by, stop_reason::interrupt);
    EXPECT_FALSE(stopped.result.proved);
    EXPECT_EQ(stopped.result.rounds, 0);
    EXPECT_EQ(stopped.result.found_by, set_source::peeling);
    EXPECT_EQ(stopped.result.last.iteration, 0);
    EXPECT_GT(stopped.result.cut_seconds, 0.0);
}

}  // namespace
