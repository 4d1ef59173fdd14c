// The Frank-Wolfe set-up, iteration core and run loop: the single-edge
// example, the direction's tie rule, and every vector bit for bit against
// the straightforward iteration; then whole runs against the straightforward
// run.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "frankwolfe_steps.h"
#include "run_process.h"
#include "straightforward.h"
#include "unit_support.h"
#include "worked_examples.h"

namespace {

using unit::edge_list;

std::vector<std::string> six_digits(const std::vector<double>& values) {
    std::vector<std::string> texts;
    for (const double v : values) texts.push_back(unit::six_digits(v));
    return texts;
}

using texts = std::vector<std::string>;

TEST(FrankWolfeSteps, SingleEdgeIterates) {
    // 0 - 1: arc 0 in vertex 0's list, arc 1 in vertex 1's.
    const adjacency_list graph = unit::flat_graph(2, {{0, 1}});
    frankwolfe_state state = frankwolfe_setup(graph);
    EXPECT_EQ(state.x, (std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(state.load_sum, (std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(state.best_density, 0.5);
    EXPECT_EQ(state.best_sorting_density, 0.0);

    // iteration 1: the sums tie at 0.5, so vertex 0 (smaller id) gets the edge
    frankwolfe_iteration_core(graph, state, 1);
    EXPECT_EQ(state.direction, (std::vector<double>{1, 0}));
    EXPECT_EQ(six_digits(state.x), (texts{"0.833333", "0.166667"}));
    EXPECT_EQ(six_digits(state.load_sum), (texts{"1.33333", "0.666667"}));
    // iteration 2: vertex 1 now has the smaller sum
    frankwolfe_iteration_core(graph, state, 2);
    EXPECT_EQ(state.direction, (std::vector<double>{0, 1}));
    EXPECT_EQ(six_digits(state.x), (texts{"0.416667", "0.583333"}));
    EXPECT_EQ(six_digits(state.load_sum), (texts{"1.75", "1.25"}));
}

// A whole frankwolfe_solver run after the reading line, times masked.
std::string fast_run(const adjacency_list& graph, long long n, long long m, long long iterations,
                     bool has_reference) {
    graph_input input;
    input.graph = graph;
    input.n = n;
    input.m = m;
    input.has_reference = has_reference;
    return test_support::mask_times(unit::capture_report([&] { frankwolfe_run(input, {iterations, 1}); }));
}

std::string plain_run(const straightforward::input& in, long long iterations) {
    std::ostringstream out;
    straightforward::run_frankwolfe(in, iterations, out);
    return out.str();
}

// Both the run loop and the straightforward run print the worked examples.
TEST(FrankWolfeRun, SingleEdgeWorkedReport) {
    const adjacency_list graph = unit::flat_graph(2, {{0, 1}});
    straightforward::input in;
    in.n = 2;
    in.m = 1;
    in.lists = unit::lists_of(2, {{0, 1}});
    in.reference = {0.5, 0.5};
    b_star = in.reference;
    for (const bool with_reference : {false, true}) {
        SCOPED_TRACE(with_reference ? "with reference loads" : "without reference loads");
        const char* const expected = with_reference ? worked_examples::frankwolfe_single_edge_with_reference
                                                    : worked_examples::frankwolfe_single_edge;
        in.has_reference = with_reference;
        EXPECT_EQ(fast_run(graph, 2, 1, 2, with_reference), expected);
        EXPECT_EQ(plain_run(in, 2), expected);
    }
}

// The reference flag on a graph without vertices, a state the reader never
// delivers but a caller of the run loop can: 0 / 0 computed at run time is
// the NaN that prints as "-nan" here, the sorting density stays 0, the
// error is that of two empty vectors and the load vector is empty.
TEST(FrankWolfeRun, EmptyGraphReport) {
    const adjacency_list graph{{0}, {}};
    b_star.clear();
    EXPECT_EQ(fast_run(graph, 0, 0, 1, true),
              "Iteration=1\n"
              "Time=T\n"
              "Best density=-nan\n"
              "Sorting density=0\n"
              "Error=0\n"
              "Sum of squares=0\n"
              "b vector=[]\n");
}

TEST(FrankWolfeSteps, DirectionGoesToTheSmallerLoadSum) {
    const struct {
        const char* name;
        long long n;
        edge_list edges;
    } cases[] = {
        // 5-cycle with edges written in both orientations: every vertex has
        // degree 2, so the first direction gives each edge to its smaller id
        {"cycle", 5, {{1, 0}, {1, 2}, {3, 2}, {3, 4}, {0, 4}}},
        // K4, 3-regular, edges from the larger id
        {"complete graph", 4, {{1, 0}, {2, 0}, {3, 0}, {2, 1}, {3, 1}, {3, 2}}},
        // parallel edges 2 = 0 and the 2-regular multigraph they form with 1 = 3
        {"parallel pairs", 4, {{2, 0}, {0, 2}, {3, 1}, {1, 3}}},
    };
    for (const auto& c : cases) {
        const long long m = static_cast<long long>(c.edges.size());
        const adjacency_list graph = unit::flat_graph(c.n, c.edges);
        frankwolfe_state state = frankwolfe_setup(graph);
        frankwolfe_iteration_core(graph, state, 1);
        for (long long e = 0; e < m; ++e) {
            const bool first_is_smaller = c.edges[static_cast<size_t>(e)].first < c.edges[static_cast<size_t>(e)].second;
            EXPECT_EQ(state.direction[static_cast<size_t>(2 * e)], first_is_smaller ? 1.0 : 0.0) << c.name << " edge " << e;
            EXPECT_EQ(state.direction[static_cast<size_t>(2 * e + 1)], first_is_smaller ? 0.0 : 1.0)
                << c.name << " edge " << e;
        }
    }
}

TEST(FrankWolfeSteps, SelfLoopDirection) {
    // 0 - 1 and a loop at 1: the loop's first arc ends with 1, its second 0,
    // in every iteration
    const adjacency_list graph = unit::flat_graph(2, {{0, 1}, {1, 1}});
    frankwolfe_state state = frankwolfe_setup(graph);
    for (long long i = 1; i <= 4; ++i) {
        frankwolfe_iteration_core(graph, state, i);
        EXPECT_EQ(state.direction[2], 1.0) << "iteration " << i;
        EXPECT_EQ(state.direction[3], 0.0) << "iteration " << i;
    }
}

TEST(FrankWolfeSteps, CoreMatchesStraightforwardIteration) {
    std::mt19937_64 rng(8080);
    for (int round = 0; round < 120; ++round) {
        const unit::random_case c = unit::random_graph_case(rng, round);
        const long long n = c.n;
        const long long m = c.m;
        const straightforward::graph& lists = c.lists;
        const adjacency_list& graph = c.graph;
        SCOPED_TRACE("n=" + std::to_string(n) + " m=" + std::to_string(m));
        frankwolfe_state state = frankwolfe_setup(graph);
        straightforward::frankwolfe_vectors v = straightforward::frankwolfe_start(lists, n, m);
        EXPECT_EQ(unit::first_difference(state.x, v.x), -1);
        EXPECT_EQ(unit::first_difference(state.load_sum, v.load_sum), -1);
        for (long long i = 1; i <= 20; ++i) {
            SCOPED_TRACE("iteration " + std::to_string(i));
            frankwolfe_iteration_core(graph, state, i);
            straightforward::frankwolfe_iteration(lists, v, i);
            EXPECT_EQ(unit::first_difference(state.direction, v.s), -1) << "direction";
            EXPECT_EQ(unit::first_difference(state.x, v.x), -1) << "x";
            EXPECT_EQ(unit::first_difference(state.load_sum, v.load_sum), -1) << "load sum";
            if (::testing::Test::HasFailure()) return;
        }
    }
}

TEST(FrankWolfeRun, MatchesStraightforwardRun) {
    std::mt19937_64 rng(99);
    const long long iteration_counts[] = {-3, 0, 1, 2, 5, 12};
    for (int round = 0; round < 80; ++round) {
        const long long n = static_cast<long long>(rng() % 120);
        const long long m = n == 0 ? 0 : static_cast<long long>(rng() % static_cast<uint64_t>(3 * n + 1));
        straightforward::input in;
        in.n = n;
        in.m = m;
        in.lists = unit::lists_of(n, unit::random_edges(rng, n, m));
        in.has_reference = rng() % 2 == 0;
        in.reference.assign(static_cast<size_t>(n), 0.0);
        if (in.has_reference)
            for (auto& r : in.reference) r = static_cast<double>(rng() % 9) * 0.25;
        const long long iterations = iteration_counts[rng() % 6];
        SCOPED_TRACE("n=" + std::to_string(n) + " m=" + std::to_string(m) + " iterations " +
                     std::to_string(iterations));
        b_star = in.reference;
        ASSERT_EQ(fast_run(straightforward::to_adjacency_list(in.lists), n, m, iterations, in.has_reference),
                  plain_run(in, iterations));
    }
}

}  // namespace
