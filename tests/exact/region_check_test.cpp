// The recounts of a decomposition and of the top sets: a right result
// passes, and each way of corrupting it is caught by the check that guards
// against it (its message says which).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "density_decomposition.h"
#include "exact_support.h"
#include "min_degree_peeling.h"
#include "region_check.h"
#include "top_densest.h"

namespace {

using exact_test::graph_of;

// K4 on 0..3, a triangle 4, 5, 6 joined to it by {3, 4}, a pendant 7 on 6,
// and an isolated vertex 8: levels K4 (6/4), the triangle (4/3: its three
// edges and {3, 4}), 7 (1/1), 8 (0/1). Top sets: the K4, then the triangle
// with 7 (4/4, as dense as the triangle alone, so the larger), and no edge
// is left.
simple_graph fixture_graph() {
    // The count of 9 is what makes vertex 8 exist, since no edge names it.
    return graph_of(9, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {4, 6}, {6, 7}});
}

// Each case copies the right decomposition, applies one change and compares the message exactly.
// Some changes break several rules at once, so the expected text also pins which rule is reported
// first.
TEST(DecompositionCheck, CatchesEachCorruption) {
    const simple_graph g = fixture_graph();
    const decomposition right = decompose(g, peel_min_degree(g));
    ASSERT_EQ(decomposition_problem(g, right), "");
    // The cases below index levels[3], so a result of another shape must stop the test here.
    ASSERT_EQ(right.levels.size(), 4u);
    ASSERT_EQ(right.levels[1].edges, 4);
    struct corruption {
        const char* what;
        std::function<void(decomposition&)> change;
        std::string problem;
    };
    // Messages and level_of number levels from 1, while the levels vector counts from 0. Moving
    // vertex 7 to level 2 makes its recount 4 against a recorded 3. The density 6/4 equals 3/2 in
    // value and is still refused, because the fraction must be in lowest terms.
    const corruption cases[] = {
        {"a level per vertex too few", [](decomposition& d) { d.level_of.pop_back(); },
         "the levels do not fit the graph"},
        {"a level beyond the last", [](decomposition& d) { d.level_of[8] = 5; }, "vertex 8 has no level 5"},
        {"a negative level", [](decomposition& d) { d.level_of[0] = -1; }, "vertex 0 has no level -1"},
        {"a vertex moved between levels", [](decomposition& d) { d.level_of[7] = 2; },
         "level 2 has 4 vertices, not 3"},
        {"an empty level", [](decomposition& d) {
             d.level_of[7] = 4;
             // The recorded count follows the move, so recount and record agree at 0 and only the
             // emptiness is left to refuse.
             d.levels[2].vertices = 0;
         },
         "level 3 has 0 vertices, not 0"},
        {"an edge count changed", [](decomposition& d) { d.levels[1].edges = 3; }, "level 2 adds 4 edges, not 3"},
        {"a density changed", [](decomposition& d) { d.levels[1].density = {3, 2}; },
         "level 2's density is not its edges over its vertices"},
        {"a density not reduced", [](decomposition& d) { d.levels[0].density = {6, 4}; },
         "level 1's density is not its edges over its vertices"},
        {"two levels in the wrong order",
         [](decomposition& d) {
             // One pass exchanges labels 3 and 4: vertex 7 gets 4 and vertex 8 gets 3. The records
             // are swapped to match, so counts and densities still hold and only the order, 0/1
             // before 1/1, is wrong.
             for (int32_t& level : d.level_of) level = level == 3 ? 4 : level == 4 ? 3 : level;
             std::swap(d.levels[2], d.levels[3]);
         },
         "level 4 is not less dense than the level before"},
        {"complete with a vertex left",
         [](decomposition& d) {
             // Level 0 marks a vertex placed in no level. The fourth record goes too, otherwise it
             // would be left without vertices.
             d.level_of[8] = 0;
             d.levels.pop_back();
         },
         "called complete with vertices left"},
        {"incomplete with every vertex placed", [](decomposition& d) { d.complete = false; },
         "called incomplete with every vertex placed"},
        {"a level not proved before the last",
         [](decomposition& d) {
             d.levels[1].proved = false;
             // A bound of 10 is well above 4/3, so the bound itself gives no cause for complaint.
             d.levels[1].upper = 10.0;
             d.complete = false;
         },
         "level 2 is not proved and not the last"},
        {"a bound below its level's density",
         [](decomposition& d) {
             d.levels[2].proved = false;
             d.levels[2].upper = 0.5;
             // An unproved level may only be the last, so level 4 is removed, vertex 8 becomes
             // unplaced and complete is cleared. What remains wrong is 0.5 against the density
             // 1/1.
             d.levels.pop_back();
             d.level_of[8] = 0;
             d.complete = false;
         },
         "level 3's bound is below its density"},
        {"complete with a level not proved",
         [](decomposition& d) {
             d.levels[3].proved = false;
             // The bound 1.0 is above the last level's density 0/1, and the level is last, so only
             // the complete flag contradicts it.
             d.levels[3].upper = 1.0;
         },
         "called complete with a level not proved"},
    };
    for (const corruption& c : cases) {
        decomposition bad = right;
        c.change(bad);
        EXPECT_EQ(decomposition_problem(g, bad), c.problem) << c.what;
    }
}

TEST(TopSetsCheck, CatchesEachCorruption) {
    const simple_graph g = fixture_graph();
    // Five sets are asked for but two use up the edges. Unlike a level, a set counts only edges
    // inside it: {3, 4} is left out, and 4, 5, 6, 7 have 4 edges.
    const top_sets right = top_densest_sets(g, peel_min_degree(g), 5);
    ASSERT_EQ(top_sets_problem(g, right), "");
    ASSERT_EQ(right.sets.size(), 2u);
    ASSERT_TRUE(right.no_edges_left);
    struct corruption {
        const char* what;
        std::function<void(top_sets&)> change;
        std::string problem;
    };
    // Putting vertex 3 in front of set 2 keeps its ids ascending, so the order check passes and
    // the sharing is reported, ahead of the changed edge count. Id 9 is one past the last vertex.
    const corruption cases[] = {
        {"an empty set", [](top_sets& t) { t.sets[1].members.clear(); }, "set 2 is empty"},
        {"ids out of order", [](top_sets& t) { std::swap(t.sets[0].members[0], t.sets[0].members[1]); },
         "set 1's vertices are not ascending ids of the graph"},
        {"an id outside the graph", [](top_sets& t) { t.sets[1].members.back() = 9; },
         "set 2's vertices are not ascending ids of the graph"},
        {"a vertex in two sets", [](top_sets& t) { t.sets[1].members.insert(t.sets[1].members.begin(), 3); },
         "vertex 3 is in two sets"},
        {"an edge count changed", [](top_sets& t) { t.sets[0].edges = 5; }, "set 1 has 6 edges, not 5"},
        {"a density changed", [](top_sets& t) { t.sets[0].density = {2, 1}; },
         "set 1's density is not its edges over its vertices"},
        {"two sets in the wrong order", [](top_sets& t) { std::swap(t.sets[0], t.sets[1]); },
         "set 2 is not less dense than the set before"},
        {"a bound below its set's density",
         [](top_sets& t) {
             t.sets[0].proved = false;
             // 1.25 is below the K4's 6/4 = 1.5.
             t.sets[0].upper = 1.25;
         },
         "set 1's bound is below its density"},
        // A set found by the certified gap is not the largest densest set of
        // its round, so a later set may be as dense or denser.
        {"a set not proved before a denser one",
         [](top_sets& t) {
             // The same swap is refused above when both sets are proved. Here the 4/4 set comes
             // first unproved, with a bound of 2.0 that also covers the 6/4 after it, so the empty
             // message is expected.
             std::swap(t.sets[0], t.sets[1]);
             t.sets[0].proved = false;
             t.sets[0].upper = 2.0;
         },
         ""},
    };
    for (const corruption& c : cases) {
        top_sets bad = right;
        c.change(bad);
        EXPECT_EQ(top_sets_problem(g, bad), c.problem) << c.what;
    }
}

}  // namespace
