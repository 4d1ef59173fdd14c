// The density test's flow on the split network against the Boost Graph
// Library's push-relabel and Boykov-Kolmogorov flows on Goldberg's network,
// the certificate check against corrupted results, and the extreme values
// of p and q.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <vector>

#include "boost_density_cut.h"
#include "density_certificate.h"
#include "density_cut.h"
#include "exact_support.h"
#include "graph_text.h"
#include "step_poll.h"

namespace {

using exact_test::graph_of;
using exact_test::random_graph;

struct guess {
    int64_t p;
    int64_t q;
};

// Guesses around the optimum a/b: below it, at it, just above it, far off.
std::vector<guess> guesses_around(const density_fraction& optimum) {
    return {{optimum.num, optimum.den},
            {optimum.num * 7 - 1, optimum.den * 7},
            {optimum.num * 7 + 1, optimum.den * 7},
            {optimum.num, optimum.den + 1},
            {0, 1},
            {optimum.num + optimum.den, optimum.den}};
}

std::vector<int32_t> random_split(uint64_t seed, int64_t edges, int64_t q) {
    test_support::random_stream random{seed};
    std::vector<int32_t> split(static_cast<size_t>(edges));
    for (int32_t& h : split) h = static_cast<int32_t>(random.below(static_cast<uint64_t>(q) + 1));
    return split;
}

TEST(DensityCut, AgreesWithBoostFlowsOnGoldbergsNetwork) {
    int denser_seen = 0;
    int optimal_seen = 0;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        const int n = 4 + static_cast<int>(seed % 11);
        const simple_graph g = random_graph(seed, n, seed % 3 == 0 ? 0.6 : 0.25, n / 2, 0.8);
        if (edge_count(g) == 0) continue;
        const density_fraction optimum = exact_test::brute_force_densest(g).best;
        const std::vector<int32_t> ids = edge_ids(g);
        for (const guess& at : guesses_around(optimum)) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " at " + std::to_string(at.p) + "/" + std::to_string(at.q));
            const boost_cut pr = boost_density_cut(g, at.p, at.q, boost_flow::push_relabel);
            const boost_cut bk = boost_density_cut(g, at.p, at.q, boost_flow::boykov_kolmogorov);
            ASSERT_EQ(pr.flow, bk.flow);
            ASSERT_EQ(pr.side, bk.side);
            // Any starting split gives the same cut.
            for (int start = 0; start < 2; ++start) {
                std::vector<int32_t> split = start == 0 ? even_holdings(g, at.q)
                                                        : random_split(seed * 31 + static_cast<uint64_t>(at.p),
                                                                       edge_count(g), at.q);
                const density_cut cut = cut_at(g, ids, at.p, at.q, std::move(split));
                EXPECT_EQ(certificate_problem(g, ids, cut), "");
                // Goldberg's flow is 2 m q - 2 X.
                EXPECT_EQ(2 * edge_count(g) * at.q - 2 * cut.excess, pr.flow);
                EXPECT_EQ(cut.side, pr.side);
                EXPECT_EQ(cut.excess > 0, denser(optimum, density_fraction{at.p, at.q}));
                denser_seen += cut.excess > 0;
                optimal_seen += at.p == optimum.num && at.q == optimum.den;
            }
        }
    }
    EXPECT_GT(denser_seen, 100);
    EXPECT_GT(optimal_seen, 40);
}

// Two correct results, and every way of corrupting them must be caught,
// each by the check that guards against it (its message says which).
// `left_over`: two triangles joined by an edge, cut at 1/1; each triangle
// (and the whole graph, 7/6) is denser, so load is left above p:
//     0 - 1       3 - 4
//      \ /         \ /
//       2 -------- 5
// edges 0 {0,1}, 1 {0,2}, 2 {1,2}, 3 {2,5}, 4 {3,4}, 5 {3,5}, 6 {4,5}.
// `proof`: K4 on 0..3 with a two-edge tail 3 - 4 - 5, cut at its optimum
// 3/2; nothing is left above p and the side is the K4. Edges 0 {0,1},
// 1 {0,2}, 2 {0,3}, 3 {1,2}, 4 {1,3}, 5 {2,3}, 6 {3,4}, 7 {4,5}.
struct fixture {
    simple_graph graph;
    std::vector<int32_t> ids;
    density_cut cut;
};

fixture make_fixture(bool proof) {
    fixture f;
    f.graph = proof ? graph_of(6, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}, {3, 4}, {4, 5}})
                    : graph_of(6, {{0, 1}, {1, 2}, {0, 2}, {3, 4}, {4, 5}, {3, 5}, {2, 5}});
    f.ids = edge_ids(f.graph);
    f.cut = proof ? cut_at(f.graph, f.ids, 3, 2, even_holdings(f.graph, 2))
                  : cut_at(f.graph, f.ids, 1, 1, even_holdings(f.graph, 1));
    return f;
}

struct corruption {
    const char* what;
    bool proof;  // which fixture
    std::function<void(simple_graph&, density_cut&, std::vector<int32_t>&)> change;
    std::string problem;  // what the check must say
};

TEST(DensityCertificate, CatchesACorruptedFlow) {
    const fixture left_over = make_fixture(false);
    ASSERT_EQ(certificate_problem(left_over.graph, left_over.ids, left_over.cut), "");
    ASSERT_EQ(left_over.cut.excess, 1);
    ASSERT_EQ(left_over.cut.side, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    const fixture proof = make_fixture(true);
    ASSERT_EQ(certificate_problem(proof.graph, proof.ids, proof.cut), "");
    ASSERT_EQ(proof.cut.excess, 0);
    ASSERT_EQ(proof.cut.side, (std::vector<int32_t>{0, 1, 2, 3}));

    using graph_t = simple_graph;
    using cut_t = density_cut;
    using ids_t = std::vector<int32_t>;
    const std::string unfit = "the split or the loads do not fit the graph";
    const std::string bad_excess = "the excess is not the sum of the loads above p";
    const std::string bad_side = "the side is not the set of vertices that reach no vertex below p";
    const std::string unmet = "the side's q |E(S)| - p |S| differs from the excess";
    const corruption cases[] = {
        {"a part too many", false, [](graph_t&, cut_t& c, ids_t&) { c.holding.push_back(0); }, unfit},
        {"a part too few", true, [](graph_t&, cut_t& c, ids_t&) { c.holding.pop_back(); }, unfit},
        {"a load too many", true, [](graph_t&, cut_t& c, ids_t&) { c.load.push_back(0); }, unfit},
        {"an edge id too many", false, [](graph_t&, cut_t&, ids_t& e) { e.push_back(0); }, unfit},
        {"a negative edge id", true, [](graph_t&, cut_t&, ids_t& e) { e[0] = -1; },
         "an arc of vertex 0 has no edge id"},
        // vertex 0 has arcs 0 and 1, vertex 1 arcs 2 and 3
        {"an edge id out of range", false, [](graph_t&, cut_t&, ids_t& e) { e[3] = 7; },
         "an arc of vertex 1 has no edge id"},
        {"two arcs swapped between edges", true, [](graph_t&, cut_t&, ids_t& e) { std::swap(e[0], e[1]); },
         "edge 0 names two pairs"},
        // 3's list 0, 1, 2, 4 starts at arc 9; {1, 3} (edge 4) is met from 3
        // as {0, 3}: the same larger end, another smaller one
        {"two arcs swapped at the larger end", true, [](graph_t&, cut_t&, ids_t& e) { std::swap(e[9], e[10]); },
         "edge 4 names two pairs"},
        // 0's list reads 1, 1: the pair {0, 1} twice from the same end
        {"an arc repeated in a list", false,
         [](graph_t& g, cut_t&, ids_t& e) {
             g.neighbours[1] = 1;
             e[1] = 0;
         },
         "edge 0 is met twice"},
        {"a part above q", false, [](graph_t&, cut_t& c, ids_t&) { c.holding[0] = static_cast<int32_t>(c.q + 1); },
         "edge 0 holds 2 outside [0, q]"},
        {"a negative part", true, [](graph_t&, cut_t& c, ids_t&) { c.holding[0] = -1; },
         "edge 0 holds -1 outside [0, q]"},
        {"a part moved without its load", false, [](graph_t&, cut_t& c, ids_t&) { c.holding[0] ^= 1; },
         "the load of vertex 0 is not the sum of its parts"},
        {"a part moved without its load", true,
         [](graph_t&, cut_t& c, ids_t&) { c.holding[7] = c.holding[7] == 0 ? 1 : 0; },
         "the load of vertex 4 is not the sum of its parts"},
        {"a load changed", false, [](graph_t&, cut_t& c, ids_t&) { c.load[2] += 1; },
         "the load of vertex 2 is not the sum of its parts"},
        {"a load changed", true, [](graph_t&, cut_t& c, ids_t&) { c.load[5] -= 1; },
         "the load of vertex 5 is not the sum of its parts"},
        {"the excess changed", false, [](graph_t&, cut_t& c, ids_t&) { c.excess += 1; }, bad_excess},
        {"the excess hidden", false, [](graph_t&, cut_t& c, ids_t&) { c.excess = 0; }, bad_excess},
        {"an excess claimed", true, [](graph_t&, cut_t& c, ids_t&) { c.excess = 1; }, bad_excess},
        {"p lowered", false, [](graph_t&, cut_t& c, ids_t&) { c.p -= 1; }, bad_excess},
        {"a vertex dropped from the side", false, [](graph_t&, cut_t& c, ids_t&) { c.side.pop_back(); }, bad_side},
        {"a vertex dropped from the side", true, [](graph_t&, cut_t& c, ids_t&) { c.side.erase(c.side.begin()); },
         bad_side},
        {"a vertex added to the side", true, [](graph_t&, cut_t& c, ids_t&) { c.side.push_back(4); }, bad_side},
        {"an empty side", true, [](graph_t&, cut_t& c, ids_t&) { c.side.clear(); }, bad_side},
        // every load is at most 3, below p = 4: each vertex reaches one (itself)
        // and the side is empty
        {"p raised", true, [](graph_t&, cut_t& c, ids_t&) { c.p += 1; }, bad_side},
        // A flow stopped before its first push: the even split (one unit
        // to each end) with its own loads, the degrees, and its excess, the
        // one unit over p at vertex 3. Every vertex passes load on towards
        // 4 or 5 (below p), so the side is empty, and its value 0 falls
        // short of the excess: the cut does not meet the flow.
        {"a flow stopped before it finished", true,
         [](graph_t& g, cut_t& c, ids_t&) {
             c.holding = even_holdings(g, 2);
             c.load = {3, 3, 3, 4, 2, 1};
             c.excess = 1;
             c.side.clear();
         },
         unmet},
    };
    for (const corruption& c : cases) {
        const fixture& f = c.proof ? proof : left_over;
        simple_graph bad_graph = f.graph;
        density_cut bad = f.cut;
        std::vector<int32_t> bad_ids = f.ids;
        c.change(bad_graph, bad, bad_ids);
        EXPECT_EQ(certificate_problem(bad_graph, bad_ids, bad), c.problem) << c.what << (c.proof ? " (proof)" : "");
    }
}

TEST(DensityCut, LargestScale) {
    // K4 (density 3/2) at q = 2^31 - 1, the largest scale: p = floor(1.5 q)
    // is just below 3/2, p + 1 just above. Loads reach 3q, parts reach q.
    const simple_graph k4 = graph_of(4, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}});
    const std::vector<int32_t> ids = edge_ids(k4);
    const int64_t q = INT32_MAX;
    const int64_t p = 3 * q / 2;
    for (const int64_t at : {p, p + 1}) {
        for (const int32_t start : {0, static_cast<int32_t>(q)}) {
            const density_cut cut = cut_at(k4, ids, at, q, std::vector<int32_t>(6, start));
            EXPECT_EQ(certificate_problem(k4, ids, cut), "");
            EXPECT_EQ(cut.excess, at == p ? 6 * q - 4 * p : 0);
            EXPECT_EQ(cut.side.size(), at == p ? 4u : 0u);
            const boost_cut pr = boost_density_cut(k4, at, q, boost_flow::push_relabel);
            EXPECT_EQ(pr.flow, 2 * 6 * q - 2 * cut.excess);
            EXPECT_EQ(pr.side, cut.side);
        }
    }
}

TEST(DensityCut, RefusesParametersOutOfRange) {
    const simple_graph g = graph_of(2, {{0, 1}});
    const std::vector<int32_t> ids = edge_ids(g);
    EXPECT_THROW(cut_at(g, ids, 1, 0, {0}), std::invalid_argument);
    EXPECT_THROW(cut_at(g, ids, 1, int64_t{INT32_MAX} + 1, {0}), std::invalid_argument);
    EXPECT_THROW(cut_at(g, ids, -1, 1, {0}), std::invalid_argument);
    EXPECT_THROW(cut_at(g, ids, 1, 2, {3}), std::invalid_argument);
    EXPECT_THROW(cut_at(g, ids, 1, 2, {1, 1}), std::invalid_argument);
}

TEST(GoldbergNetwork, OverflowGuardAtTheBoundary) {
    // 2 m q and 2 deg q must stay at most 2^63 - 1.
    const int64_t q = INT32_MAX;
    const int64_t most_edges = INT64_MAX / (2 * q);
    EXPECT_TRUE(goldberg_network_fits(most_edges, 1000, 1, q));
    EXPECT_FALSE(goldberg_network_fits(most_edges + 1, 1000, 1, q));
    EXPECT_TRUE(goldberg_network_fits(1000, most_edges, 1, q));
    EXPECT_FALSE(goldberg_network_fits(1000, most_edges + 1, 1, q));
    EXPECT_TRUE(goldberg_network_fits(1, 1, INT64_MAX / 2, 1));
    EXPECT_FALSE(goldberg_network_fits(1, 1, INT64_MAX / 2 + 1, 1));
}

TEST(SplitHelpers, SharesAndRescaling) {
    EXPECT_EQ(holdings_from_shares({0.0, 1.0, 0.5, 0.25, -1.0, 2.0, std::nan("")}, 8),
              (std::vector<int32_t>{0, 8, 4, 2, 0, 8, 4}));
    EXPECT_EQ(rescaled_holdings({0, 3, 7, 7}, 7, INT32_MAX),
              (std::vector<int32_t>{0, 920350134, INT32_MAX, INT32_MAX}));
    // 0 - 1 - 2 - 3 plus 1 - 3: degrees 1, 3, 2, 2. Edges in walking order
    // {0,1} {1,2} {1,3} {2,3}; at q = 5 the odd unit goes to the endpoint of
    // smaller degree, 0, 2 and 3, and on the last (equal degrees, odd id) to
    // the larger endpoint, 3.
    EXPECT_EQ(even_holdings(graph_of(4, {{0, 1}, {1, 2}, {2, 3}, {1, 3}}), 5), (std::vector<int32_t>{3, 2, 2, 2}));
    EXPECT_EQ(even_holdings(graph_of(2, {{0, 1}}), 4), (std::vector<int32_t>{2}));
}

// The largest maximiser of q |E(T)| + c(T) - p |T| and its value, over
// every subset of a small graph.
struct fixed_answer {
    int64_t value = 0;
    std::vector<int32_t> side;
};
fixed_answer brute_force_fixed(const simple_graph& g, const std::vector<int64_t>& fixed, int64_t p, int64_t q) {
    const int n = static_cast<int>(vertex_count(g));
    fixed_answer best;
    uint32_t largest = 0;
    for (uint32_t mask = 0; mask < (1u << n); ++mask) {
        std::vector<int32_t> members;
        int64_t c = 0;
        for (int u = 0; u < n; ++u)
            if ((mask >> u) & 1u) {
                members.push_back(u);
                c += fixed[static_cast<size_t>(u)];
            }
        const int64_t value = q * edges_within(g, members) + c - p * static_cast<int64_t>(members.size());
        if (value > best.value) {
            best.value = value;
            largest = mask;
        } else if (value == best.value) {
            largest |= mask;  // maximisers are closed under union
        }
    }
    for (int u = 0; u < n; ++u)
        if ((largest >> u) & 1u) best.side.push_back(u);
    return best;
}

TEST(DensityCut, FixedLoadsAgreeWithBruteForce) {
    int positive_seen = 0;
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        const int n = 3 + static_cast<int>(seed % 9);
        const simple_graph g = random_graph(seed, n, 0.35, n / 2, 0.8);
        test_support::random_stream random{seed * 7 + 1};
        const std::vector<int32_t> ids = edge_ids(g);
        for (const guess& at : std::vector<guess>{{1, 1}, {5, 2}, {7, 3}, {2, 1}, {0, 1}}) {
            std::vector<int64_t> fixed(static_cast<size_t>(n));
            for (int64_t& c : fixed) c = at.q * static_cast<int64_t>(random.below(3));
            SCOPED_TRACE("seed " + std::to_string(seed) + " at " + std::to_string(at.p) + "/" + std::to_string(at.q));
            const fixed_answer expected = brute_force_fixed(g, fixed, at.p, at.q);
            const density_cut cut = cut_at(g, ids, at.p, at.q, even_holdings(g, at.q), fixed);
            EXPECT_EQ(certificate_problem(g, ids, cut), "");
            EXPECT_EQ(cut.excess, expected.value);
            EXPECT_EQ(cut.side, expected.side);
            positive_seen += expected.value > 0;
        }
    }
    EXPECT_GT(positive_seen, 20);
}

// A triangle 0, 1, 2 with a tail 2 - 3, vertex 0 carrying two edges' fixed
// load (q = 1). At p = 2 only {0} reaches 0 (2 - 2), so the side is {0}
// with nothing left over; at p = 1 the whole graph (4 + 2 - 4) is best,
// with 2 left over. Both need the fixed load in the loads and in the side's
// value, so a check that forgets it fails on them.
TEST(DensityCertificate, CountsFixedLoads) {
    const simple_graph g = graph_of(4, {{0, 1}, {0, 2}, {1, 2}, {2, 3}});
    const std::vector<int32_t> ids = edge_ids(g);
    const density_cut at_two = cut_at(g, ids, 2, 1, even_holdings(g, 1), {2, 0, 0, 0});
    ASSERT_EQ(certificate_problem(g, ids, at_two), "");
    EXPECT_EQ(at_two.excess, 0);
    EXPECT_EQ(at_two.side, (std::vector<int32_t>{0}));
    const density_cut at_one = cut_at(g, ids, 1, 1, even_holdings(g, 1), {2, 0, 0, 0});
    ASSERT_EQ(certificate_problem(g, ids, at_one), "");
    EXPECT_EQ(at_one.excess, 2);
    EXPECT_EQ(at_one.side, (std::vector<int32_t>{0, 1, 2, 3}));

    struct fixed_corruption {
        const char* what;
        std::function<void(density_cut&)> change;
        std::string problem;
    };
    const fixed_corruption cases[] = {
        {"a fixed load too many", [](density_cut& c) { c.fixed.push_back(0); },
         "the split or the loads do not fit the graph"},
        {"a fixed load raised without its load", [](density_cut& c) { c.fixed[1] += 1; },
         "the load of vertex 1 is not the sum of its parts"},
        {"the fixed loads dropped", [](density_cut& c) { c.fixed.clear(); },
         "the load of vertex 0 is not the sum of its parts"},
    };
    for (const fixed_corruption& c : cases) {
        density_cut bad = at_two;
        c.change(bad);
        EXPECT_EQ(certificate_problem(g, ids, bad), c.problem) << c.what;
    }
    EXPECT_THROW(cut_at(g, ids, 1, 1, even_holdings(g, 1), {1, 1}), std::invalid_argument);
    EXPECT_THROW(cut_at(g, ids, 1, 1, even_holdings(g, 1), {-1, 0, 0, 0}), std::invalid_argument);
}

// The flow reaches safe points (step_poll.h) all along its work, so that a
// stop asked during a long minimum cut is answered inside it: on an R-MAT
// graph cut near its average density, from the split that gives every edge
// to its larger end (most of the load must move), the flow meets a safe
// point at least once for every 16384 pushes and relabels, and a poll that
// gives up at the first or at the last of them ends the cut there.
TEST(DensityCut, FlowReachesSafePointsAlongItsWork) {
    const simple_graph g = exact_test::rmat_graph(5, 14, 8);
    const std::vector<int32_t> ids = edge_ids(g);
    const int64_t q = 7;
    const int64_t p = q * edge_count(g) / vertex_count(g);
    const std::vector<int32_t> to_larger_ends(static_cast<size_t>(edge_count(g)), 0);
    int64_t polls = 0;
    density_cut cut;
    {
        const step_poll_scope counting([&] { ++polls; });
        cut = cut_at(g, ids, p, q, to_larger_ends);
    }
    EXPECT_EQ(certificate_problem(g, ids, cut), "");
    ASSERT_GT(cut.pushes, 50000);
    EXPECT_GE(polls, (cut.pushes + cut.relabels) / 16384);
    for (const int64_t give_up_at : {int64_t{1}, polls}) {
        SCOPED_TRACE("given up at safe point " + std::to_string(give_up_at));
        int64_t met = 0;
        const step_poll_scope giving_up([&] {
            if (++met == give_up_at) throw step_abandoned{};
        });
        EXPECT_THROW(cut_at(g, ids, p, q, to_larger_ends), step_abandoned);
        EXPECT_EQ(met, give_up_at);
    }
}

}  // namespace
