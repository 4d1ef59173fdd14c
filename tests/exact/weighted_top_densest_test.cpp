// The weighted top dense sets against brute force (every subset of the
// graph left, n <= 10) on every kind of weight (integers, decimals, vertex
// weights, zero weights, ties), with more rounds asked than the graph has;
// all weights 1 against the unweighted rounds; and the recount of the sets'
// weights.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brute_force.h"
#include "exact_support.h"
#include "min_degree_peeling.h"
#include "region_check.h"
#include "top_densest.h"
#include "weighted_support.h"
#include "weighted_top_densest.h"

namespace {

using exact_test::weighted_edges_of;
using exact_test::weighted_graph;

// Builds small weighted graphs, runs weighted_top_densest_sets on them and holds the result
// against a separate source: exhaustive search, the unweighted algorithm, or copies altered by
// hand. Weights are whole numbers of units, with scale units making a weight of 1, so the
// comparisons are exact and need no tolerance. The sets are compared position by position, so
// their order counts as well as their members. top_sets_problem recounts a result from the graph
// and returns an empty string when it agrees. The tests share no state and can run in any order.
TEST(WeightedTopDensestSets, AgreeWithBruteForceOnEveryKindOfWeight) {
    struct shape {
        int n;
        double background;
        int dense;
        double planted;
    };
    // With n at most 10 a graph has at most 2^10 = 1024 vertex subsets, which keeps the exhaustive
    // search quick; a larger n doubles the work with each vertex.
    const shape shapes[] = {{1, 0.0, 0, 0.0}, {3, 1.0, 0, 0.0}, {7, 0.4, 0, 0.0}, {10, 0.2, 5, 0.9}, {10, 0.45, 0, 0.0}};
    int stopped_early = 0;
    int several = 0;
    for (const exact_test::weighting& w : exact_test::weightings()) {
        const std::string name = w.name != nullptr ? w.name : "decimals_scale_" + std::to_string(w.scale);
        for (const shape& s : shapes)
            for (uint64_t seed = 1; seed <= 4; ++seed) {
                // The two shapes with n = 10 get the same seed (107 for seed 1) and differ only in
                // their other arguments.
                const weighted_graph g = exact_test::random_weighted(seed * 97 + static_cast<uint64_t>(s.n), s.n,
                                                                     s.background, s.dense, s.planted, w);
                for (const int k : {1, 3, 20}) {
                    SCOPED_TRACE(name + ", n " + std::to_string(s.n) + ", seed " + std::to_string(seed) + ", k " +
                                 std::to_string(k));
                    const std::vector<brute_force::weighted_set> expected =
                        brute_force::top_densest_weighted(s.n, weighted_edges_of(g), g.weights.vertex, k);
                    const top_sets found = weighted_top_densest_sets(g.graph, g.weights, k);
                    // Fatal on a mismatch, since the loop below indexes found.sets by the expected
                    // count.
                    ASSERT_EQ(found.sets.size(), expected.size());
                    for (size_t i = 0; i < expected.size(); ++i) {
                        EXPECT_EQ(found.sets[i].members, expected[i].members) << "set " << i + 1;
                        EXPECT_EQ(found.sets[i].edges, expected[i].edges) << "set " << i + 1;
                        EXPECT_EQ(found.sets[i].units, expected[i].units) << "set " << i + 1;
                        // Numerator and denominator are compared separately, so an equal value is
                        // not enough: 6/4 would fail against 3/2.
                        const density_fraction d = reduced(static_cast<int64_t>(expected[i].units),
                                                           static_cast<int64_t>(expected[i].members.size()));
                        EXPECT_EQ(found.sets[i].density.num, d.num);
                        EXPECT_EQ(found.sets[i].density.den, d.den);
                    }
                    EXPECT_EQ(found.no_edges_left, static_cast<int>(expected.size()) < k);
                    EXPECT_EQ(top_sets_problem(g.graph, g.weights, found), "");
                    // Adds 1 when true. Each weighting runs 5 shapes * 4 seeds * 3 values of k =
                    // 60 cases, which feed both counters.
                    stopped_early += found.no_edges_left;
                    several += found.sets.size() >= 3;
                }
            }
    }
    // The rows must reach both ends: graphs used up, and several rounds.
    EXPECT_GT(stopped_early, 50);
    EXPECT_GT(several, 50);
}

// Every edge of weight 1 at any scale, no vertex weights: the sets of the
// unweighted rounds, with the densities scaled.
TEST(WeightedTopDensestSets, UnitWeightsGiveTheUnweightedSets) {
    for (const uint64_t scale : {uint64_t{1}, uint64_t{1000}})
        for (uint64_t seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE("scale " + std::to_string(scale) + ", seed " + std::to_string(seed));
            const simple_graph g = exact_test::rmat_graph(seed, 9, 6);
            // Each edge weighs scale units, which is weight 1 at either scale, so only the units
            // may differ from the unweighted result.
            const weighted_graph unit = exact_test::with_weights(g, scale, [&](int, int) { return scale; }, {});
            const top_sets plain = top_densest_sets(g, peel_min_degree(g), 6);
            const top_sets found = weighted_top_densest_sets(unit.graph, unit.weights, 6);
            ASSERT_EQ(found.sets.size(), plain.sets.size());
            for (size_t i = 0; i < plain.sets.size(); ++i) {
                EXPECT_EQ(found.sets[i].members, plain.sets[i].members);
                EXPECT_EQ(found.sets[i].edges, plain.sets[i].edges);
                // For example, 12 edges at scale 1000 must come to 12000 units.
                EXPECT_EQ(found.sets[i].units, static_cast<uint64_t>(plain.sets[i].edges) * scale);
            }
        }
}

// The recount with weights: a set's weight or its density changed is caught.
TEST(WeightedTopDensestSets, RecountCatchesAWeightChanged) {
    // At scale 10 the triangle's edges weigh 2.5 each (75 units in all), the path's two edges 0.7
    // each, and vertex 3 adds 40 units of its own.
    const weighted_graph g = exact_test::with_weights(
        exact_test::graph_of(6, {{0, 1}, {0, 2}, {1, 2}, {3, 4}, {4, 5}}), 10,
        [](int u, int) { return u < 3 ? uint64_t{25} : uint64_t{7}; }, {0, 0, 0, 40, 0, 0});
    const top_sets right = weighted_top_densest_sets(g.graph, g.weights, 5);
    // The untouched result must pass first, or the complaints below could not be put down to the
    // changes.
    ASSERT_EQ(top_sets_problem(g.graph, g.weights, right), "");
    ASSERT_GE(right.sets.size(), 2u);
    top_sets heavier = right;
    // The density keeps its old value and so no longer fits either; the message expected is the
    // one about the weight.
    heavier.sets[0].units += 1;
    EXPECT_EQ(top_sets_problem(g.graph, g.weights, heavier),
              "set 1 weighs " + std::to_string(right.sets[0].units) + " units, not " +
                  std::to_string(right.sets[0].units + 1));
    top_sets denser = right;
    // The units stay right here, so only the density can be at fault. Messages count sets from 1,
    // so sets[1] is set 2.
    denser.sets[1].density = {denser.sets[1].density.num + 1, denser.sets[1].density.den};
    EXPECT_EQ(top_sets_problem(g.graph, g.weights, denser), "set 2's density is not its weight over its vertices");
}

}  // namespace
