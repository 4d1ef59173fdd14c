// The weighted certificate check against corrupted results: every check it
// makes is needed by some row (tools/check_mutations.py deletes each in
// turn), on a proof (no excess) and on a cut that left a denser set.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "exact_support.h"
#include "weighted_certificate.h"
#include "weighted_cut.h"
#include "weighted_support.h"

namespace {

using exact_test::weighted_graph;

// A triangle 0, 1, 2 with a pendant 3 at 2; edges {0,1} 3, {0,2} 1, {1,2} 2,
// {2,3} 1 units, vertices 1, 0, 0, 0 units. Its optimum: {0, 1, 2} weighs
// 3 + 1 + 2 + 1 = 7 on 3 vertices (the whole graph 8 on 4).
weighted_graph fixture_graph() {
    const simple_graph g = exact_test::graph_of(4, {{0, 1}, {1, 2}, {0, 2}, {2, 3}});
    return exact_test::with_weights(
        g, 1,
        [](int u, int w) -> uint64_t {
            if (u == 0) return w == 1 ? 3 : 1;
            return w == 2 ? 2 : 1;
        },
        {1, 0, 0, 0});
}

struct fixture {
    weighted_graph g;
    std::vector<int32_t> ids;
    weighted_cut<int64_t> cut;
};

fixture make_fixture(bool proof) {
    fixture f;
    f.g = fixture_graph();
    f.ids = edge_ids(f.g.graph);
    const int64_t p = proof ? 7 : 2;
    const int64_t q = proof ? 3 : 1;
    f.cut = weighted_cut_at(f.g.graph, f.g.weights, f.ids, p, q,
                            even_weighted_holdings<int64_t>(f.g.graph, f.g.weights, f.ids, q));
    return f;
}

using change = std::function<void(weighted_graph&, weighted_cut<int64_t>&, std::vector<int32_t>&)>;

struct corruption {
    const char* what;
    bool proof;
    change apply;
    std::string problem;
};

TEST(WeightedCertificate, CatchesEveryCorruption) {
    const fixture left_over = make_fixture(false);
    ASSERT_EQ(weighted_certificate_problem(left_over.g.graph, left_over.g.weights, left_over.ids, left_over.cut), "");
    ASSERT_EQ(left_over.cut.excess, 1);
    ASSERT_EQ(left_over.cut.side, (std::vector<int32_t>{0, 1, 2}));
    const fixture proof = make_fixture(true);
    ASSERT_EQ(weighted_certificate_problem(proof.g.graph, proof.g.weights, proof.ids, proof.cut), "");
    ASSERT_EQ(proof.cut.excess, 0);
    ASSERT_EQ(proof.cut.side, (std::vector<int32_t>{0, 1, 2}));
    // The edges in id order: {0,1} 0, {0,2} 1, {1,2} 2, {2,3} 3.
    const std::string unfit = "the split, the loads or the weights do not fit the graph";
    const std::string bad_excess = "the excess is not the sum of the loads above p";
    const std::string bad_side = "the side is not the set of vertices that reach no vertex below p";
    const std::string unmet = "the side's q W(S) - p |S| differs from the excess";
    const auto load_of = [](int u) {
        return "the load of vertex " + std::to_string(u) + " is not its own part plus its edges' parts";
    };
    using G = weighted_graph;
    using C = weighted_cut<int64_t>;
    using I = std::vector<int32_t>;
    const corruption cases[] = {
        {"a part too many", false, [](G&, C& c, I&) { c.holding.push_back(0); }, unfit},
        {"a load too few", true, [](G&, C& c, I&) { c.load.pop_back(); }, unfit},
        {"an edge id too many", true, [](G&, C&, I& e) { e.push_back(0); }, unfit},
        {"an edge weight too few", false, [](G& g, C&, I&) { g.weights.edge_narrow.pop_back(); }, unfit},
        {"a vertex weight too many", true, [](G& g, C&, I&) { g.weights.vertex.push_back(0); }, unfit},
        {"an edge id out of range", true, [](G&, C&, I& e) { e[0] = 9; }, "an arc of vertex 0 has no edge id"},
        {"a negative edge id", false, [](G&, C&, I& e) { e[0] = -1; }, "an arc of vertex 0 has no edge id"},
        // The arcs in entry order: 0: 1 2, 1: 0 2, 2: 0 1 3, 3: 2.
        {"an arc naming another pair's edge", true, [](G&, C&, I& e) { e[1] = 2; }, "edge 2 names two pairs"},
        {"ids swapped between two pairs", false, [](G&, C&, I& e) { std::swap(e[0], e[1]); }, "edge 0 names two pairs"},
        {"an edge met twice from one end", true,
         [](G& g, C&, I& e) {
             g.graph.neighbours[6] = 1;  // 2's arc to 3 now a second arc to 1, with {1,2}'s id
             e[6] = 2;
         },
         "edge 2 is met twice"},
        {"the ends of an edge weighted apart", true, [](G& g, C&, I&) { g.weights.edge_narrow[0] += 1; },
         "the two ends of edge 0 carry different weights"},
        {"the larger end weighted apart", false,
         [](G& g, C&, I&) { g.weights.edge_narrow.back() += 1; },  // 3's entry of {2, 3}
         "the two ends of edge 3 carry different weights"},
        {"both ends weighed more, loads kept", true,
         [](G& g, C&, I&) {
             // {2,3} is at entry 6 (2's list 0, 1, 3) and entry 7 (3's list)
             g.weights.edge_narrow[6] += 1;
             g.weights.edge_narrow[7] += 1;
         },
         load_of(3)},
        {"a part above q w(e)", false, [](G&, C& c, I&) { c.holding[3] = 5; }, "edge 3 holds 5 outside [0, q w(e)]"},
        {"a negative part", true, [](G&, C& c, I&) { c.holding[1] = -1; }, "edge 1 holds -1 outside [0, q w(e)]"},
        {"a part moved without its load", true,
         [](G&, C& c, I&) { c.holding[0] = c.holding[0] == 0 ? 1 : c.holding[0] - 1; }, load_of(0)},
        {"a vertex weight dropped, loads kept", false, [](G& g, C&, I&) { g.weights.vertex[0] = 0; }, load_of(0)},
        {"a load changed", false, [](G&, C& c, I&) { c.load[2] += 1; }, load_of(2)},
        {"the excess changed", false, [](G&, C& c, I&) { c.excess += 1; }, bad_excess},
        {"an excess claimed", true, [](G&, C& c, I&) { c.excess = 1; }, bad_excess},
        {"the excess hidden", false, [](G&, C& c, I&) { c.excess = 0; }, bad_excess},
        {"a vertex dropped from the side", true, [](G&, C& c, I&) { c.side.pop_back(); }, bad_side},
        {"a vertex added to the side", true, [](G&, C& c, I&) { c.side.push_back(3); }, bad_side},
        {"a vertex added to the side", false, [](G&, C& c, I&) { c.side.push_back(3); }, bad_side},
        // A flow stopped before its first push: the even split (at 7/3:
        // parts 4|5, 1|2, 3|3, 1|2) with its own loads 8, 8, 6, 2 and
        // excess 2. Every vertex passes load on towards 2 or 3 (below p), so
        // the side is empty, and its value 0 falls short of the excess.
        {"a flow stopped before it finished", true,
         [](G& g, C& c, I& e) {
             c.holding = even_weighted_holdings<int64_t>(g.graph, g.weights, e, c.q);
             c.load = {8, 8, 6, 2};
             c.excess = 2;
             c.side.clear();
         },
         unmet},
    };
    for (const corruption& c : cases) {
        const fixture& f = c.proof ? proof : left_over;
        fixture bad = f;
        c.apply(bad.g, bad.cut, bad.ids);
        EXPECT_EQ(weighted_certificate_problem(bad.g.graph, bad.g.weights, bad.ids, bad.cut), c.problem)
            << c.what << (c.proof ? " (proof)" : "");
    }
}

}  // namespace
