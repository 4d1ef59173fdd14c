// The weighted density decomposition against brute force (the definition,
// every subset as X, n <= 10) on every kind of weight; all weights 1 at any
// scale against the unweighted levels; a prefix of levels; and the recount
// of the levels' weights.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brute_force.h"
#include "density_decomposition.h"
#include "exact_support.h"
#include "min_degree_peeling.h"
#include "region_check.h"
#include "weighted_decomposition.h"
#include "weighted_support.h"

namespace {

using exact_test::weighted_edges_of;
using exact_test::weighted_graph;

// Works up from the definition: `brute_force::decomposition_weighted` gives the expected levels,
// densest first, and `weighted_decompose` must match them in members, units, edges and reduced
// density. `decomposition_problem` then recounts the same result, so the recount is also shown to
// accept a right answer.
TEST(WeightedDecomposition, AgreesWithTheDefinitionOnEveryKindOfWeight) {
    struct shape {
        int n;
        double background;
        int dense;
        double planted;
    };
    // Brute force tries every subset as the next level, which keeps n at 10 or less. The
    // one-vertex shape covers a graph without edges.
    const shape shapes[] = {{1, 0.0, 0, 0.0}, {3, 1.0, 0, 0.0}, {7, 0.4, 0, 0.0}, {10, 0.2, 5, 0.9}, {10, 0.45, 0, 0.0}};
    // Counts the graphs that split into four levels or more, so that the test cannot pass on
    // shallow decompositions alone.
    int many_levels = 0;
    for (const exact_test::weighting& w : exact_test::weightings()) {
        // The decimal rows of `weightings()` have a null name, and building a `std::string` from
        // null is undefined, so their name is made from the scale.
        const std::string name = w.name != nullptr ? w.name : "decimals_scale_" + std::to_string(w.scale);
        for (const shape& s : shapes)
            for (uint64_t seed = 1; seed <= 4; ++seed) {
                SCOPED_TRACE(name + ", n " + std::to_string(s.n) + ", seed " + std::to_string(seed));
                // Adding n to the seed gives shapes of different sizes different graphs: seed 1
                // becomes 99 at n 10 but 96 at n 7.
                const weighted_graph g = exact_test::random_weighted(seed * 89 + static_cast<uint64_t>(s.n), s.n,
                                                                     s.background, s.dense, s.planted, w);
                const std::vector<brute_force::weighted_set> expected =
                    brute_force::decomposition_weighted(s.n, weighted_edges_of(g), g.weights.vertex);
                const decomposition found = weighted_decompose(g.graph, g.weights);
                ASSERT_TRUE(found.complete);
                // This must stop the test on a mismatch, since the loop below indexes both lists
                // by the same i.
                ASSERT_EQ(found.levels.size(), expected.size());
                for (size_t i = 0; i < expected.size(); ++i) {
                    SCOPED_TRACE("level " + std::to_string(i + 1));
                    std::vector<int32_t> members;
                    // Levels are numbered from 1 in `level_of` but from 0 in `levels`, hence i +
                    // 1. Going through u in ascending order gives the members sorted, as the
                    // comparison needs.
                    for (int32_t u = 0; u < s.n; ++u)
                        if (found.level_of[static_cast<size_t>(u)] == static_cast<int32_t>(i + 1)) members.push_back(u);
                    EXPECT_EQ(members, expected[i].members);
                    EXPECT_EQ(found.levels[i].units, expected[i].units);
                    EXPECT_EQ(found.levels[i].edges, expected[i].edges);
                    // The density is in units per vertex, not divided by the scale, and in lowest
                    // terms: 6 units on 4 vertices must be reported as 3/2.
                    const density_fraction d = reduced(static_cast<int64_t>(expected[i].units),
                                                       static_cast<int64_t>(expected[i].members.size()));
                    EXPECT_EQ(found.levels[i].density.num, d.num);
                    EXPECT_EQ(found.levels[i].density.den, d.den);
                }
                EXPECT_EQ(decomposition_problem(g.graph, g.weights, found), "");
                many_levels += found.levels.size() >= 4;
                // The densest two, then the rest unplaced.
                const decomposition two = weighted_decompose(g.graph, g.weights, 2);
                // A graph may have a single level, and then asking for two gives one.
                ASSERT_EQ(two.levels.size(), std::min<size_t>(2, expected.size()));
                // Vertices of level 3 and deeper must read 0, the mark of an unplaced vertex;
                // levels 1 and 2 must be those of the full run.
                for (size_t u = 0; u < two.level_of.size(); ++u)
                    EXPECT_EQ(two.level_of[u], found.level_of[u] <= 2 ? found.level_of[u] : 0);
            }
    }
    // Out of 300 graphs: 15 weightings, 5 shapes and 4 seeds.
    EXPECT_GT(many_levels, 50);
}

// Every edge of weight 1 at any scale, no vertex weights: the unweighted
// levels, their weights the edges scaled.
TEST(WeightedDecomposition, UnitWeightsGiveTheUnweightedLevels) {
    for (const uint64_t scale : {uint64_t{1}, uint64_t{1000}})
        for (uint64_t seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE("scale " + std::to_string(scale) + ", seed " + std::to_string(seed));
            const simple_graph g = exact_test::rmat_graph(seed, 9, 6);
            // An edge of weight 1 is `scale` units, so the lambda ignores its endpoints.
            const weighted_graph unit = exact_test::with_weights(g, scale, [&](int, int) { return scale; }, {});
            const decomposition plain = decompose(g, peel_min_degree(g));
            const decomposition found = weighted_decompose(unit.graph, unit.weights);
            EXPECT_EQ(found.level_of, plain.level_of);
            // The same reductions: the same density tests.
            EXPECT_EQ(found.cuts, plain.cuts);
            ASSERT_EQ(found.levels.size(), plain.levels.size());
            for (size_t i = 0; i < plain.levels.size(); ++i) {
                EXPECT_EQ(found.levels[i].edges, plain.levels[i].edges);
                // Units count the scaled weight: a level of 3 edges has 3 units at scale 1 and
                // 3000 at scale 1000.
                EXPECT_EQ(found.levels[i].units, static_cast<uint64_t>(plain.levels[i].edges) * scale);
            }
        }
}

// The recount with weights: a level's weight or density changed is caught.
TEST(WeightedDecomposition, RecountCatchesAWeightChanged) {
    // The triangle's edges weigh 25 units, the tail's 7, and vertex 3 weighs 40. By the definition
    // vertex 3 alone comes first (40/1), then 0, 1, 2 with the edge to 3 (75 + 7 = 82, so 82/3),
    // then 4 and 5 (14/2 = 7).
    const weighted_graph g = exact_test::with_weights(
        exact_test::graph_of(6, {{0, 1}, {0, 2}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}), 10,
        [](int u, int) { return u < 2 ? uint64_t{25} : uint64_t{7}; }, {0, 0, 0, 40, 0, 0});
    const decomposition right = weighted_decompose(g.graph, g.weights);
    ASSERT_EQ(decomposition_problem(g.graph, g.weights, right), "");
    // `levels[1]` is changed below, so a second level must exist.
    ASSERT_GE(right.levels.size(), 2u);
    decomposition heavier = right;
    // The density is left as it was, so the units alone are wrong and the message must name them,
    // with the recounted value first.
    heavier.levels[0].units += 1;
    EXPECT_EQ(decomposition_problem(g.graph, g.weights, heavier),
              "level 1 adds " + std::to_string(right.levels[0].units) + " units, not " +
                  std::to_string(right.levels[0].units + 1));
    decomposition denser = right;
    // The numerator alone goes up, from 82/3 to 83/3, while the level's units stay right; the
    // density needs its own check to be caught.
    denser.levels[1].density = {denser.levels[1].density.num + 1, denser.levels[1].density.den};
    EXPECT_EQ(decomposition_problem(g.graph, g.weights, denser), "level 2's density is not its weight over its vertices");
}

}  // namespace
