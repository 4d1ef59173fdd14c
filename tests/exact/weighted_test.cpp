// The weighted densest set: solve() on random small graphs with random
// integer, decimal-like, vertex and zero weights against brute force over
// all subsets; all weights 1 against the unweighted run (on random graphs
// and on the shared data folder's graphs); the weight total's limit; the
// weighted peeling's core numbers; and the 64-bit and 128-bit cuts.
#include <gtest/gtest.h>

#include <omp.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>

#include "exact_support.h"
#include "graph_text.h"
#include "known_graphs.h"
#include "solve.h"
#include "table_rows.h"
#include "weighted_certified_run.h"
#include "weighted_core.h"
#include "weighted_peeling.h"
#include "weighted_search.h"
#include "weighted_support.h"

namespace {

using exact_test::random_graph;
using exact_test::weighted_graph;
using exact_test::with_weights;
using exact_test::weighting;
using exact_test::weightings;
using exact_test::random_weighted;
using exact_test::power_of_ten;

// Two threads make the tests go through the threaded code; the other settings stay at their
// defaults.
solve_settings exact_settings() {
    solve_settings settings;
    settings.threads = 2;
    return settings;
}

// Compares density, set and edge count with brute force, not just the density, so a set that is
// dense enough but too small fails as well.
TEST(WeightedSolve, AgreesWithBruteForceOnEveryKindOfWeight) {
    struct shape {
        int n;
        double background;
        int dense;
        double planted;
    };
    // At most 14 vertices, so brute force goes through no more than 16384 subsets per graph.
    const shape shapes[] = {{1, 0.0, 0, 0.0}, {2, 1.0, 0, 0.0}, {6, 0.5, 0, 0.0},
                            {10, 0.25, 5, 0.9}, {13, 0.35, 0, 0.0}, {14, 0.2, 7, 0.7}};
    // Counts the runs whose best set came from a minimum cut rather than from the peeling.
    int64_t improved = 0;
    for (const weighting& w : weightings()) {
        const std::string name = w.name != nullptr ? w.name : "decimals_scale_" + std::to_string(w.scale);
        for (const shape& s : shapes)
            for (uint64_t seed = 1; seed <= 6; ++seed) {
                SCOPED_TRACE(name + ", n " + std::to_string(s.n) + ", seed " + std::to_string(seed));
                const weighted_graph g = random_weighted(seed * 131 + static_cast<uint64_t>(s.n), s.n, s.background,
                                                         s.dense, s.planted, w);
                const brute_force::weighted_answer want = exact_test::brute_force_weighted(g);
                const solve_result got = solve(g.graph, g.weights, exact_settings());
                // A graph without edges or vertex weights has no weights.
                ASSERT_EQ(got.weighted, weighted(g.weights));
                EXPECT_TRUE(got.optimal);
                // Units become weight by putting the scale in the denominator: 150 units on 4
                // vertices at scale 10 are 150/40 = 15/4.
                const weight_fraction expected = weighted_density_fraction(want.units, want.vertices, w.scale);
                const weight_fraction shown = got.weighted ? got.weighted_density
                                                           : weight_fraction{static_cast<uint64_t>(got.density.num),
                                                                             static_cast<uint64_t>(got.density.den)};
                EXPECT_EQ(decimal_text(shown.num), decimal_text(expected.num));
                EXPECT_EQ(decimal_text(shown.den), decimal_text(expected.den));
                EXPECT_EQ(got.density.num, static_cast<int64_t>(want.units));
                EXPECT_EQ(got.density.den, want.vertices);
                // Several sets can tie for the densest. The largest of them is demanded, so there
                // is one right answer and the sets can be compared directly.
                EXPECT_EQ(got.run.best_set, want.largest);
                EXPECT_EQ(got.set_edges, edges_within(g.graph, got.run.best_set));
                improved += got.run.found_by == set_source::minimum_cut;
            }
    }
    // Some runs must have needed the cut to improve on the peeling.
    EXPECT_GT(improved, 5);
}

// All edge weights 1 and no vertex weights: the unweighted answer, also
// when 1 is written with decimals (scale 1000, 1000 units an edge).
void expect_unweighted_answer(const simple_graph& g) {
    // The unweighted run is the reference; it is solved once and compared with the weighted run at
    // both scales.
    const solve_result plain = solve(g, exact_settings());
    for (const uint64_t scale : {uint64_t{1}, uint64_t{1000}}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const weighted_graph ones = with_weights(g, scale, [scale](int, int) { return scale; }, {});
        const solve_result weighted = solve(ones.graph, ones.weights, exact_settings());
        EXPECT_EQ(weighted.optimal, plain.optimal);
        EXPECT_TRUE(weighted.optimal);
        // `weighted_density` is in weight, so it must not depend on the scale: a triangle has
        // weight 3 on 3 vertices whether an edge is 1 unit or 1000.
        EXPECT_EQ(decimal_text(weighted.weighted_density.num), std::to_string(plain.density.num));
        EXPECT_EQ(decimal_text(weighted.weighted_density.den), std::to_string(plain.density.den));
        EXPECT_EQ(weighted.run.best_set, plain.run.best_set);
        EXPECT_EQ(weighted.set_edges, plain.set_edges);
        // `density` is in units, so it equals the unweighted one at scale 1 alone; at scale 1000
        // the triangle's numerator is a thousand times larger.
        if (scale == 1) {
            EXPECT_EQ(weighted.density.num, plain.density.num);
            EXPECT_EQ(weighted.density.den, plain.density.den);
        }
    }
}

TEST(WeightedSolve, AllWeightsOneIsTheUnweightedAnswer) {
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Sizes run from 12 (seed 20) to 31 (seed 19). Going past what brute force can take is
        // fine here, as the reference is the unweighted run.
        expect_unweighted_answer(random_graph(seed, 12 + static_cast<int>(seed % 20), 0.3, 8, 0.8));
    }
    expect_unweighted_answer(exact_test::rmat_graph(5, 11, 8));
}

// The parameter is the name of a graph in the data folder.
class WeightedDataGraphTest : public testing::TestWithParam<std::string> {};

TEST_P(WeightedDataGraphTest, AllWeightsOneIsTheUnweightedAnswer) {
    // A missing data folder skips the test instead of failing it. The check belongs in the body,
    // because the names are listed earlier, when gtest registers the tests.
    if (test_support::known_graphs(exact_test::data_dir()).empty())
        GTEST_SKIP() << "no graphs in " << exact_test::data_dir() << " (ground_truth.tsv not found)";
    const test_support::known_graph* known = test_support::find_known_graph(exact_test::data_dir(), GetParam());
    // An assertion, since `known` is dereferenced right after it.
    ASSERT_NE(known, nullptr);
    const simple_graph g = exact_test::load_data_graph(known->name);
    expect_unweighted_answer(g);
    // The comparison above would hold if both runs were wrong in the same way, so the weighted
    // answer is also held against the recorded density a/b and set size.
    const weighted_graph ones = with_weights(g, 1, [](int, int) { return uint64_t{1}; }, {});
    const solve_result weighted = solve(ones.graph, ones.weights, exact_settings());
    EXPECT_EQ(weighted.density.num, known->a);
    EXPECT_EQ(weighted.density.den, known->b);
    EXPECT_EQ(static_cast<int64_t>(weighted.run.best_set.size()), known->set_size);
}

INSTANTIATE_TEST_SUITE_P(DataFolder, WeightedDataGraphTest,
                         testing::ValuesIn(test_support::known_graph_names(exact_test::data_dir())),
                         test_support::string_name());

// Solves one graph with 1 and with 4 threads. Besides the answer, the rounds and the core order
// must agree, so threads may not change the course of the search either.
TEST(WeightedSolve, TheSameAnswerOnAnyNumberOfThreads) {
    // Skewed degrees and deep cores, weights 1..1000 from the endpoints.
    const weighted_graph g = with_weights(exact_test::rmat_graph(3, 12, 8), 1, [](int u, int w) {
        // The formula is not symmetric in u and w. It still gives an edge one weight, because
        // `with_weights` passes the smaller endpoint first; edge {0, 1} weighs 1 + 40503 % 1000 =
        // 504.
        return 1 + (static_cast<uint64_t>(u) * 2654435761u + static_cast<uint64_t>(w) * 40503u) % 1000;
    }, {});
    solve_settings one = exact_settings();
    one.threads = 1;
    solve_settings four = exact_settings();
    four.threads = 4;
    const solve_result a = solve(g.graph, g.weights, one);
    const solve_result b = solve(g.graph, g.weights, four);
    EXPECT_TRUE(a.optimal);
    EXPECT_EQ(a.run.best_set, b.run.best_set);
    EXPECT_EQ(a.set_units, b.set_units);
    EXPECT_EQ(a.exact->rounds, b.exact->rounds);
    EXPECT_EQ(a.exact->core_k, b.exact->core_k);
}

// ---- the limit of the total weight ---------------------------------------

TEST(WeightedSolve, TheLargestTotalIsSolvedExactlyAndTheNextOneRefused) {
    // A triangle with a pendant vertex; all the weight but 6 units on one
    // edge, so that every cut needs 128-bit parts.
    const simple_graph g = exact_test::graph_of(4, {{0, 1}, {1, 2}, {0, 2}, {2, 3}});
    // The other three edges weigh 2 units apiece, so the total is exactly
    // `max_total_weight_units`. Being static, it can be used in the lambdas without a capture.
    static constexpr uint64_t heavy = max_total_weight_units - 6;
    const auto weigh = [](int u, int w) { return u == 0 && w == 1 ? heavy : uint64_t{2}; };
    const weighted_graph largest = with_weights(g, 1, weigh, {0, 0, 0, 0});
    // Guards the setup: if the total were off by one, the test would no longer sit on the limit.
    EXPECT_EQ(total_weight_units(largest.graph, largest.weights), max_total_weight_units);
    const solve_result got = solve(largest.graph, largest.weights, exact_settings());
    const brute_force::weighted_answer want = exact_test::brute_force_weighted(largest);
    EXPECT_TRUE(got.optimal);
    EXPECT_EQ(got.set_units, heavy);
    EXPECT_EQ(got.run.best_set, want.largest);
    // Adding vertex 2 would bring 4 units for a third vertex, far below half of `heavy`, so the
    // pair {0, 1} is the optimum.
    EXPECT_EQ(got.run.best_set, (std::vector<int32_t>{0, 1}));
    // `heavy` is 2^62 - 7, an odd number, so the fraction over 2 is already in lowest terms.
    EXPECT_EQ(decimal_text(got.weighted_density.num), std::to_string(heavy));
    EXPECT_EQ(decimal_text(got.weighted_density.den), "2");

    // One unit more, on a vertex or on an edge, is refused with the reason.
    for (const bool on_vertex : {true, false}) {
        SCOPED_TRACE(on_vertex ? "vertex" : "edge");
        // Vertex weights and edge weights both count towards the total, so the extra unit is tried
        // in either place.
        const weighted_graph over =
            on_vertex ? with_weights(g, 1, weigh, {0, 0, 0, 1})
                      : with_weights(g, 1, [](int u, int w) { return u == 0 && w == 1 ? heavy + 1 : uint64_t{2}; },
                                     {0, 0, 0, 0});
        // Written out instead of `EXPECT_THROW` because the message is compared too; `ADD_FAILURE`
        // is reached if nothing was thrown.
        try {
            solve(over.graph, over.weights, exact_settings());
            ADD_FAILURE() << "a total of 2^62 units was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()),
                      "the weights total 4611686018427387904 units (of 1/1), more than 2^62 - 1, the most an exact "
                      "cut can take; a smaller scale (fewer decimals) or smaller weights fit");
        }
    }
    // Weights that sum past 64 bits are refused too, not wrapped round.
    const weighted_graph wrapped = with_weights(g, 1, [](int, int) { return uint64_t{1} << 62; }, {});
    EXPECT_THROW(solve(wrapped.graph, wrapped.weights, exact_settings()), std::invalid_argument);
}

TEST(WeightedSolve, RefusesWeightsThatDoNotFitTheGraph) {
    const simple_graph g = exact_test::graph_of(3, {{0, 1}, {1, 2}});
    weighted_graph short_edges = with_weights(g, 1, [](int, int) { return uint64_t{3}; }, {});
    // The path has 2 edges and so 4 adjacency entries; 3 weights are left for them.
    short_edges.weights.edge_narrow.pop_back();
    EXPECT_THROW(solve(short_edges.graph, short_edges.weights, exact_settings()), std::invalid_argument);
    // Two vertex weights for three vertices. An empty list would be accepted, as it means no
    // vertex weights.
    const weighted_graph short_vertices = with_weights(g, 1, [](int, int) { return uint64_t{3}; }, {1, 2});
    EXPECT_THROW(solve(short_vertices.graph, short_vertices.weights, exact_settings()), std::invalid_argument);
    weighted_graph no_scale = with_weights(g, 1, [](int, int) { return uint64_t{3}; }, {});
    // A scale of 0 units per 1 would leave the density with a zero denominator.
    no_scale.weights.scale = 0;
    EXPECT_THROW(solve(no_scale.graph, no_scale.weights, exact_settings()), std::invalid_argument);
    // No weights at all: the unweighted run.
    const solve_result plain = solve(g, graph_weights{}, exact_settings());
    EXPECT_FALSE(plain.weighted);
}

// ---- the certified gap with weights --------------------------------------

TEST(WeightedGap, BoundsHoldTheOptimumExactlyAndCloseIn) {
    // Counts the runs whose two bounds are equal, so that the test also sees `bounds_meet` true.
    int64_t met = 0;
    for (const weighting& w : weightings()) {
        const std::string name = w.name != nullptr ? w.name : "decimals_scale_" + std::to_string(w.scale);
        for (uint64_t seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(name + ", seed " + std::to_string(seed));
            // Sizes 8, 10, 12 and 14.
            const weighted_graph g = random_weighted(seed * 37, 6 + static_cast<int>(seed) * 2, 0.3, 6, 0.8, w);
            const brute_force::weighted_answer want = exact_test::brute_force_weighted(g);
            double first_gap = 0.0;
            // With 0 iterations the run has its starting bounds alone; their gap is kept and
            // compared with the gap after up to 20000 iterations.
            for (const int64_t iterations : {int64_t{0}, int64_t{20000}}) {
                const weighted_certified_result got =
                    weighted_certified_run(g.graph, g.weights, iterations, 1e-3, {});
                // lower <= optimum <= upper, in integers
                const wide_int size = static_cast<int64_t>(got.run.best_set.size());
                EXPECT_EQ(units_within(g.graph, g.weights, got.run.best_set), got.set_units);
                // The lower bound is the density of the set found: units/size <=
                // want.units/want.vertices, with both sides multiplied by the two vertex counts.
                EXPECT_LE(static_cast<wide_int>(got.set_units) * want.vertices,
                          static_cast<wide_int>(want.units) * size);
                const wide_int grid = static_cast<wide_int>(got.grid);
                // The upper bound is `upper_points`/`grid` units per vertex, here cross-multiplied
                // with the optimum.
                EXPECT_GE(static_cast<wide_int>(got.upper_points) * want.vertices, static_cast<wide_int>(want.units) * grid);
                // `bounds_meet` must be true exactly when upper and lower are the same fraction; a
                // gap that merely rounds to zero as a double does not count.
                EXPECT_EQ(got.bounds_meet, static_cast<wide_int>(got.upper_points) * size ==
                                               static_cast<wide_int>(got.set_units) * grid);
                if (iterations == 0) {
                    first_gap = got.run.last.gap;
                } else {
                    // A run may end once it reaches the target of 1e-3, so the gap is held to the
                    // larger of the target and the starting gap.
                    EXPECT_LE(got.run.last.gap, std::max(1e-3, first_gap));
                    EXPECT_LE(got.run.last.gap, 0.05);
                }
                met += got.bounds_meet;
            }
        }
    }
    EXPECT_GT(met, 0);
}

// Takes two ways into the gap run: asked for by the settings, and fallen back to when the exact
// run's memory budget is too small. Both must give bounds around the optimum and must not report
// an exact answer.
TEST(WeightedGap, TheGapModeAndTheFallbackRunIt) {
    const weighting w{"w", 100, [](test_support::random_stream& r) { return 1 + r.below(500); },
                      [](test_support::random_stream& r) { return r.below(300); }, false};
    const weighted_graph g = random_weighted(5, 14, 0.3, 7, 0.8, w);
    const brute_force::weighted_answer want = exact_test::brute_force_weighted(g);
    // The bounds in `run.last` are in weight, so the optimum's units are divided by the scale of
    // 100 as well as by the vertex count.
    const double optimum = static_cast<double>(want.units) / (100.0 * static_cast<double>(want.vertices));

    solve_settings gap_only = exact_settings();
    gap_only.exact = false;
    gap_only.gap = 1e-6;
    gap_only.iterations = 50000;
    solve_settings tiny_budget = exact_settings();
    // A budget of 1 is too little for a cut, which forces the fallback although `exact` is left at
    // its default.
    tiny_budget.cut_memory_budget = 1;
    for (const solve_settings* settings : {&gap_only, &tiny_budget}) {
        bool fell_back = false;
        solve_observer observer;
        // The observer tells the two ways apart: it must be called for the small budget and not
        // for the gap mode.
        observer.fell_back = [&](const exact_fallback&) { fell_back = true; };
        const solve_result got = solve(g.graph, g.weights, *settings, observer);
        EXPECT_EQ(fell_back, settings == &tiny_budget);
        EXPECT_FALSE(exact_reported(got));
        EXPECT_TRUE(got.weighted);
        EXPECT_GT(got.iterations, 0);
        // These bounds are doubles, so a relative slack of 1e-12 allows for rounding where they
        // touch the optimum.
        EXPECT_LE(got.run.last.lower, optimum * (1 + 1e-12));
        EXPECT_GE(got.run.last.upper, optimum * (1 - 1e-12));
        EXPECT_EQ(got.set_units, units_within(g.graph, g.weights, got.run.best_set));
    }
}

// ---- the weighted peeling ------------------------------------------------

// The weighted core numbers by their definition: for each threshold t, the
// t-core by removing vertices below t until none is left.
std::vector<uint64_t> core_numbers_by_definition(const weighted_graph& g) {
    // Starts again from the whole graph for each t and raises t by 1, so the work grows with the
    // largest core number; it suits small weights. On a triangle of unit edges the cores for t = 1
    // and 2 keep all three vertices and t = 3 keeps none, so the numbers are 2.
    const int64_t n = vertex_count(g.graph);
    std::vector<uint64_t> thresholds;
    std::vector<uint64_t> number(static_cast<size_t>(n), 0);
    for (uint64_t t = 1;; ) {
        std::vector<char> in(static_cast<size_t>(n), 1);
        // A removal lowers the neighbours' degrees and may push a vertex already passed below t,
        // so the passes repeat until one removes nothing.
        for (bool changed = true; changed;) {
            changed = false;
            for (int64_t u = 0; u < n; ++u) {
                if (in[static_cast<size_t>(u)] == 0) continue;
                // The weighted degree is the vertex's own weight plus the weights of its edges to
                // vertices still in.
                uint64_t d = vertex_weight(g.weights, static_cast<size_t>(u));
                for (int64_t a = g.graph.offsets[static_cast<size_t>(u)]; a < g.graph.offsets[static_cast<size_t>(u) + 1];
                     ++a)
                    if (in[static_cast<size_t>(g.graph.neighbours[static_cast<size_t>(a)])] != 0)
                        d += edge_weight(g.weights, static_cast<size_t>(a));
                if (d < t) {
                    in[static_cast<size_t>(u)] = 0;
                    changed = true;
                }
            }
        }
        bool any = false;
        for (int64_t u = 0; u < n; ++u)
            if (in[static_cast<size_t>(u)] != 0) {
                // The core for t + 1 lies within the core for t, so the last write leaves the
                // largest t whose core holds u. Vertices outside the first core keep 0.
                number[static_cast<size_t>(u)] = t;
                any = true;
            }
        if (!any) break;
        ++t;
    }
    return number;
}

// Checks the peeling with its cut to a threshold core and without it. With the cut, core numbers
// below `pruned_below` are reported as 0; without it they must all be exact.
TEST(WeightedPeeling, CoreNumbersByDefinitionAboveTheFirstCutAndADenseFirstSet) {
    const weighting small{"small", 1, [](test_support::random_stream& r) { return 1 + r.below(6); },
                          [](test_support::random_stream& r) { return r.below(4); }, false};
    int64_t pruned = 0;
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Sizes 8 to 20, the most brute force takes.
        const weighted_graph g = random_weighted(seed, 8 + static_cast<int>(seed % 13), 0.2, 7, 0.8, small);
        const weighted_peeling_outcome peel = peel_min_weighted_degree(g.graph, g.weights);
        const std::vector<uint64_t> want = core_numbers_by_definition(g);
        uint64_t max_core = 0;
        for (size_t u = 0; u < want.size(); ++u) {
            max_core = std::max(max_core, want[u]);
            // `pruned_below` itself belongs to the exact part: a vertex whose number equals it
            // must keep that number.
            if (want[u] >= peel.pruned_below) {
                EXPECT_EQ(peel.core_number[u], want[u]) << "vertex " << u;
            } else {
                EXPECT_EQ(peel.core_number[u], 0u) << "vertex " << u;
            }
        }
        EXPECT_EQ(peel.max_core, max_core);
        pruned += peel.pruned_below > 0;
        // Without the cut to a threshold core, every number by definition.
        weighted_peeling_settings every_core;
        every_core.threshold_cores = false;
        const weighted_peeling_outcome all = peel_min_weighted_degree(g.graph, g.weights, every_core);
        EXPECT_EQ(all.pruned_below, 0u);
        EXPECT_EQ(all.core_number, want);
        EXPECT_EQ(units_within(g.graph, g.weights, all.best_set), all.best_units);
        // The first set is what it says, and at least half the optimum
        // (the greedy peeling's guarantee).
        EXPECT_EQ(units_within(g.graph, g.weights, peel.best_set), peel.best_units);
        const density_fraction best = reduced(static_cast<int64_t>(peel.best_units),
                                              static_cast<int64_t>(peel.best_set.size()));
        EXPECT_EQ(best.num, peel.best.num);
        EXPECT_EQ(best.den, peel.best.den);
        const brute_force::weighted_answer optimum = exact_test::brute_force_weighted(g);
        // Doubling the vertex count halves the optimum's density, so this says that half the
        // optimum is not denser than the first set. The next line bounds it from above: no set may
        // beat the optimum.
        EXPECT_FALSE(denser(density_fraction{static_cast<int64_t>(optimum.units), 2 * optimum.vertices}, peel.best));
        EXPECT_FALSE(denser(peel.best, density_fraction{static_cast<int64_t>(optimum.units), optimum.vertices}));
    }
    // The check for pruned vertices means something only if pruning happened, here for more than
    // 10 of the 30 seeds.
    EXPECT_GT(pruned, 10);
}

// The weighted core numbers of every vertex by a plain greedy peeling on
// an ordered set (the smallest weighted degree first, ties to the smaller id).
std::vector<uint64_t> core_numbers_by_greedy_peeling(const weighted_graph& g) {
    // Removes vertices one by one, so its work does not depend on how large the weights are,
    // unlike the search by definition; this makes it usable on the large graph below.
    const int64_t n = vertex_count(g.graph);
    std::vector<uint64_t> key(static_cast<size_t>(n));
    std::set<std::pair<uint64_t, int64_t>> queue;
    for (int64_t u = 0; u < n; ++u) {
        uint64_t k = vertex_weight(g.weights, static_cast<size_t>(u));
        for (int64_t a = g.graph.offsets[static_cast<size_t>(u)]; a < g.graph.offsets[static_cast<size_t>(u) + 1]; ++a)
            k += edge_weight(g.weights, static_cast<size_t>(a));
        key[static_cast<size_t>(u)] = k;
        queue.insert({k, u});
    }
    std::vector<uint64_t> number(static_cast<size_t>(n));
    std::vector<char> gone(static_cast<size_t>(n), 0);
    uint64_t level = 0;
    while (!queue.empty()) {
        // Copies the entry; a reference into the set would dangle after the erase on the next
        // line.
        const auto [k, v] = *queue.begin();
        queue.erase(queue.begin());
        // A core number never falls below that of a vertex removed earlier. In a triangle of unit
        // edges the first vertex goes at degree 2 and the next at 1, yet the level stays 2 for all
        // three.
        level = std::max(level, k);
        number[static_cast<size_t>(v)] = level;
        gone[static_cast<size_t>(v)] = 1;
        for (int64_t a = g.graph.offsets[static_cast<size_t>(v)]; a < g.graph.offsets[static_cast<size_t>(v) + 1]; ++a) {
            const int32_t w = g.graph.neighbours[static_cast<size_t>(a)];
            if (gone[static_cast<size_t>(w)] != 0) continue;
            // The set is ordered by the key, so the entry must be taken out under its old key
            // before the key changes. The subtraction cannot go below zero: the key still contains
            // this edge's weight.
            queue.erase({key[static_cast<size_t>(w)], w});
            key[static_cast<size_t>(w)] -= edge_weight(g.weights, static_cast<size_t>(a));
            queue.insert({key[static_cast<size_t>(w)], w});
        }
    }
    return number;
}

// Three runs must agree: one thread and four threads with lowered thresholds, and the default
// settings. The four-thread run is also compared with the greedy core numbers.
TEST(WeightedPeeling, LargeGraphsLayersOnThreadsGiveTheGreedyCoreNumbers) {
    // With the threads' threshold lowered, the threshold cores' layers run
    // on the threads.
    const weighted_graph g = with_weights(
        exact_test::rmat_graph(7, 14, 8), 1,
        [](int u, int w) { return 1 + (static_cast<uint64_t>(u) * 2654435761u ^ static_cast<uint64_t>(w) * 97u) % 1000; },
        std::vector<uint64_t>(size_t{1} << 14, 3));
    const std::vector<uint64_t> want = core_numbers_by_greedy_peeling(g);
    // `omp_set_num_threads` lasts beyond this test, so the old count is kept for restoring.
    const int threads_before = omp_get_max_threads();
    weighted_peeling_settings on_threads;
    on_threads.serial_entries = 0;
    on_threads.parallel_entries = 64;
    weighted_peeling_outcome runs[3];
    for (const int threads : {1, 4}) {
        omp_set_num_threads(threads);
        // The comparison serves as the index: 0 for one thread, 1 for four.
        runs[threads == 4] = peel_min_weighted_degree(g.graph, g.weights, on_threads);
    }
    // The default settings run with four threads, the count the loop set last.
    runs[2] = peel_min_weighted_degree(g.graph, g.weights);
    // Restored before the assertions, because a failing `ASSERT` returns at once and would leave
    // the changed count to later tests.
    omp_set_num_threads(threads_before);
    const weighted_peeling_outcome& peel = runs[1];
    EXPECT_GT(peel.pruned_below, 0u);
    for (size_t u = 0; u < want.size(); ++u) {
        const uint64_t expected = want[u] >= peel.pruned_below ? want[u] : 0;
        // Stops at the first wrong vertex; the graph has 16384, and reporting each would bury the
        // cause.
        ASSERT_EQ(peel.core_number[u], expected) << "vertex " << u;
    }
    for (const weighted_peeling_outcome& other : {runs[0], runs[2]}) {
        EXPECT_EQ(other.core_number, peel.core_number);
        EXPECT_EQ(other.best_set, peel.best_set);
        EXPECT_EQ(other.pruned_below, peel.pruned_below);
    }
    EXPECT_EQ(units_within(g.graph, g.weights, peel.best_set), peel.best_units);
}

// Runs the same proof with the parts' width chosen to fit and with wide parts forced. The rounds
// must agree as well as the set, so the width may not change which cuts are made.
TEST(WeightedSearch, WideAndFittingPartsGiveTheSameProof) {
    const std::vector<weighting> rows = weightings();
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        // Seeds 1 to 12 take rows 1 to 12, so each seed tries a different kind of weight.
        const weighting& w = rows[seed % rows.size()];
        SCOPED_TRACE("seed " + std::to_string(seed));
        const weighted_graph g = random_weighted(seed, 13, 0.3, 6, 0.8, w);
        const weighted_peeling_outcome peel = peel_min_weighted_degree(g.graph, g.weights);
        // The core order to search, worked out from the density of the peeling's set and the
        // threshold below which core numbers are not known.
        const uint64_t k = weighted_core_order_for(peel.best, peel.pruned_below);
        weighted_outcome results[2];
        for (const cut_width width : {cut_width::fitting, cut_width::wide}) {
            weighted_outcome& got = results[width == cut_width::wide];
            // The proof takes over the core it is given, so a new one is extracted for each width.
            got = prove_weighted_densest(extract_weighted_core(g.graph, g.weights, peel.core_number, k), peel.best_set,
                                         peel.best_units, k, {}, width);
            // Checks that the two runs really used different widths; otherwise comparing them
            // would show nothing.
            EXPECT_EQ(got.wide_parts, width == cut_width::wide);
            EXPECT_TRUE(got.proved);
        }
        EXPECT_EQ(results[0].set, results[1].set);
        EXPECT_EQ(results[0].set_units, results[1].set_units);
        EXPECT_EQ(results[0].rounds, results[1].rounds);
        const brute_force::weighted_answer want = exact_test::brute_force_weighted(g);
        EXPECT_EQ(results[0].set, want.largest);

        // From a poor start (one vertex) on the first core the peeling knows:
        // rounds that find denser sets run before the proof.
        weighted_core first = extract_weighted_core(g.graph, g.weights, peel.core_number, peel.pruned_below);
        // A single vertex has no edges inside, so its units are its own weight, which must match
        // the set passed with it.
        const weighted_outcome poor =
            prove_weighted_densest(std::move(first), {0}, vertex_weight(g.weights, 0), peel.pruned_below);
        EXPECT_TRUE(poor.proved);
        EXPECT_EQ(poor.set, want.largest);
        // Compares the two densities by cross-multiplying, so neither fraction needs to be in
        // lowest terms.
        EXPECT_EQ(poor.set_units * static_cast<uint64_t>(want.vertices),
                  want.units * static_cast<uint64_t>(poor.set.size()));
        // When the optimum is 0 the start already reaches it and there is no denser set to find,
        // so a second round is not demanded.
        if (want.units > 0) {
            EXPECT_GT(poor.rounds, 1);
        }
    }
}

}  // namespace
