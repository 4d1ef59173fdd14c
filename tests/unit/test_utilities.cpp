// The greedy start and the two density evaluations: worked examples and
// edge cases, NaN and signed-zero loads, and a differential check against
// the straightforward priority-queue and std::sort versions on many random
// multigraphs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "straightforward.h"
#include "unit_support.h"
#include "utilities.h"

namespace {

using unit::edge_list;

const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double inf_value = std::numeric_limits<double>::infinity();

// ---------------------------------------------------------------- get_initial

struct initial_case {
    const char* name;
    long long n;
    edge_list edges;
    std::vector<double> weights;  // by arc id
};

TEST(GetInitial, WorkedExamples) {
    const initial_case cases[] = {
        {"no vertices", 0, {}, {}},
        {"no edges: every vertex popped once, nothing credited", 3, {}, {}},
        // 0 - 1: equal degrees, vertex 0 goes first and takes the edge
        {"one edge", 2, {{0, 1}}, {1, 0}},
        // 0 - 1 - 2: 0 first (degree 1, smaller id than 2), then 1 (now degree 1)
        {"path", 3, {{0, 1}, {1, 2}}, {1, 0, 1, 0}},
        // 2 - 1 - 0 with the edges given from the other end: vertex 0 first
        // takes arc 3, then vertex 1 (degree 1, smaller id than 2) takes arc 1
        {"path given backwards", 3, {{2, 1}, {1, 0}}, {0, 1, 0, 1}},
        // 0 = 1 (two parallel edges): vertex 0 takes both, vertex 1 drops to 0
        {"parallel edges", 2, {{0, 1}, {0, 1}}, {1, 0, 1, 0}},
        // 0 - 1 with a self-loop at 1: vertex 0 (degree 1) first, then 1 takes both loop arcs
        {"self-loop", 2, {{0, 1}, {1, 1}}, {1, 0, 1, 1}},
        // a self-loop alone: both arcs are credited, the sum is 2
        {"lone self-loop", 1, {{0, 0}}, {1, 1}},
        // 0 isolated, 1 - 2: the isolated vertex goes first and changes nothing
        {"isolated vertex", 3, {{1, 2}}, {1, 0}},
        // star with centre 3 and leaves 0, 1, 2: every leaf goes before the centre
        {"star", 4, {{3, 0}, {3, 1}, {3, 2}}, {0, 1, 0, 1, 0, 1}},
        //   0 - 1
        //   | X |     K4: all degrees 3, vertex 0 first takes its three edges,
        //   3 - 2     then 1 (degree 2) its two, then 2 the last one
        {"complete graph on four vertices", 4, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}},
         {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0}},
        // triangle 1 2 3 plus the pendant 0 - 3: 0 first (degree 1); 3 drops to
        // degree 2 and ties with 1 and 2, so 1 goes next, then 2
        {"degree falls to a tie", 4, {{1, 2}, {2, 3}, {1, 3}, {0, 3}}, {1, 0, 1, 0, 1, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        const std::vector<double> got = get_initial(unit::flat_graph(c.n, c.edges), c.n,
                                                    static_cast<long long>(c.edges.size()));
        EXPECT_EQ(got, c.weights) << c.name;
        EXPECT_EQ(straightforward::get_initial(unit::lists_of(c.n, c.edges), c.n, static_cast<long long>(c.edges.size())),
                  c.weights)
            << c.name << " (straightforward)";
    }
}

// ---------------------------------------------------------- current_density

struct density_case {
    const char* name;
    long long n;
    edge_list edges;
    std::vector<double> scaled_loads;  // n entries; empty means all zero
    std::vector<double> arc_weights;   // 2m entries; empty means all zero
    long long scale;
    double expected;
};

// The fast result, and the straightforward one beside it.
std::pair<double, double> run_current_density(const density_case& c) {
    const long long m = static_cast<long long>(c.edges.size());
    const std::vector<double> loads = c.scaled_loads.empty() ? std::vector<double>(static_cast<size_t>(c.n), 0.0)
                                                             : c.scaled_loads;
    const std::vector<double> weights =
        c.arc_weights.empty() ? std::vector<double>(static_cast<size_t>(2 * m), 0.0) : c.arc_weights;
    return {current_density(unit::flat_graph(c.n, c.edges), loads, weights, c.n, m, c.scale),
            straightforward::current_density(unit::lists_of(c.n, c.edges), loads, weights, c.n, m, c.scale)};
}

const edge_list k4_on_1_to_4 = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};

edge_list with_self_loop_first(const edge_list& rest) {
    edge_list edges = {{0, 0}};
    edges.insert(edges.end(), rest.begin(), rest.end());
    return edges;
}

TEST(CurrentDensity, WorkedExamples) {
    const density_case cases[] = {
        {"one vertex, no edge", 1, {}, {}, {}, 1, 0.0},
        {"one vertex: the result is m", 1, {{0, 0}, {0, 0}}, {}, {}, 1, 2.0},
        {"no edges", 4, {}, {1, 2, 3, 4}, {}, 1, 0.0},
        // triangle 0 1 2 plus isolated 3: best 3/4; 3 (key 0) goes first, 3/3
        {"triangle and isolated vertex", 4, {{0, 1}, {1, 2}, {0, 2}}, {}, {}, 1, 1.0},
        // self-loop at 0 and K4 on 1..4: 0 (key 2) goes first and takes 2 off
        // the count, so the candidate is 5/4 and the result stays 7/5
        {"self-loop before a complete graph", 5, with_self_loop_first(k4_on_1_to_4), {}, {}, 1, 7.0 / 5.0},
        // 0 isolated with scaled load 1 (key 1), 1 - 2 with key 1 and 6: the
        // tie goes to vertex 0, leaving the edge: 1/2
        {"equal keys: smaller id first, isolated one", 3, {{1, 2}}, {1, 0, 5}, {}, 1, 0.5},
        // the same with the ids exchanged: vertex 0 is the edge's endpoint and
        // goes first, so no candidate beats 1/3
        {"equal keys: smaller id first, edge endpoint", 3, {{0, 2}}, {0, 1, 5}, {}, 1, 1.0 / 3.0},
        // path 0 - 1 - 2 - 3 - 4 where the ends are heavy: the middle goes
        // first and splits the path, so the whole path's 4/5 stays best
        {"vertices whose neighbours are gone", 5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, {9, 9, 0, 9, 9}, {}, 1, 0.8},
        // 3 - 0   1 - 2 (loop at 2), scale 3. Popping 1 (key 1.1) pushes for 2
        // (3.1 - 0.9000000000000001) - 1 = 1.2000000000000002, just above the
        // key 1.2 of vertex 3, so 3 goes first, then 0, leaving the loop
        // alone: 1/1. Pushing the stored form 3.1 - 1.9000000000000001 = 1.2
        // would tie with 3 and take 2 first (smaller id): only 3/4.
        {"pushed key is (key - t) - 1", 4, {{3, 0}, {2, 1}, {2, 2}}, {0.7, 0.1, 0.1, 0.2},
         {0.7, 1.0, 0.1 + 0.2, 0.7, 2.0 / 3.0, 0.1}, 3, 1.0},
        // 2 - 1, 3 - 4, 2 - 0 and a loop at 2, scale 1. Vertex 2 (key 4.3)
        // loses neighbours 0 and 1: its stored key 4.3 - (0.3 + 1) =
        // 3.1999999999999997 gives the push (3.1999999999999997 - 0.3) - 1 =
        // 1.8999999999999995, below vertex 4's 1.9, so 2 goes before 4 and
        // the best stays 4/5. Storing (4.3 - 0.3) - 1 = 3.2 instead would push
        // 1.9000000000000004, take 4 and 3 first and end with the loop: 1.
        {"stored key is key - (t + 1)", 5, {{2, 1}, {3, 4}, {2, 0}, {2, 2}}, {0.15, 0.45, 0.3, 1.0, 0.9},
         {0.1 + 0.2, 0.1 + 0.2, 0.6, 1.0 / 3.0, 0.1, 0.1 + 0.2, 0.7, 0.6}, 1, 0.8},
        // triangle 1 2 3 plus isolated 0 with a NaN load: the NaN key goes
        // last, so the triangle is peeled first and 3/4 stays best (a NaN
        // taken first would leave the triangle, 3/3)
        {"NaN key goes after every number", 4, {{1, 2}, {2, 3}, {1, 3}}, {nan_value, 0, 0, 0}, {}, 1, 0.75},
        // the same with +inf: a number, so also last
        {"infinite key", 4, {{1, 2}, {2, 3}, {1, 3}}, {inf_value, 0, 0, 0}, {}, 1, 0.75},
        // -inf goes first: 3/3
        {"minus infinite key", 4, {{1, 2}, {2, 3}, {1, 3}}, {-inf_value, 0, 0, 0}, {}, 1, 1.0},
    };
    for (const auto& c : cases) {
        const auto [fast, plain] = run_current_density(c);
        EXPECT_TRUE(unit::same_double(fast, c.expected)) << c.name << ": " << fast;
        EXPECT_TRUE(unit::same_double(plain, c.expected)) << c.name << " (straightforward): " << plain;
    }
}

TEST(CurrentDensity, NoVerticesGivesMOverN) {
    const double got = current_density(adjacency_list{{0}, {}}, {}, {}, 0, 0, 1);
    EXPECT_TRUE(std::isnan(got));
}

// --------------------------------------------------- current_density_sorting

struct sorting_case {
    const char* name;
    long long n;
    edge_list edges;
    std::vector<double> loads;  // n entries; empty means all zero
    double expected;
};

std::pair<double, double> run_sorting(const sorting_case& c) {
    const std::vector<double> loads = c.loads.empty() ? std::vector<double>(static_cast<size_t>(c.n), 0.0) : c.loads;
    const long long m = static_cast<long long>(c.edges.size());
    return {current_density_sorting(unit::flat_graph(c.n, c.edges), loads, c.n, m),
            straightforward::current_density_sorting(unit::lists_of(c.n, c.edges), loads, c.n, m)};
}

TEST(CurrentDensitySorting, WorkedExamples) {
    const edge_list k4_with_pendant = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}, {0, 4}};
    const sorting_case cases[] = {
        {"one vertex: the result is m", 1, {{0, 0}, {0, 0}, {0, 0}}, {5}, 3.0},
        {"no edges", 3, {}, {3, 1, 2}, 0.0},
        //   1 - 2
        //   | X |  - 4      K4 on 0..3 with the pendant 4 at 0: removing 4
        //   0 - 3           (load 0.5) leaves the clique, 6/4
        {"complete graph with a pendant", 5, k4_with_pendant, {2, 1.5, 1.5, 1.5, 0.5}, 1.5},
        // the pendant given the highest load stays to the end: nothing beats 7/5
        {"pendant kept to the end", 5, k4_with_pendant, {2, 1.5, 1.5, 1.5, 9}, 1.4},
        // self-loop at 0 (load 0, first) and a triple edge 1 2: the loop takes 2
        // off, candidate 2/2 = 1 does not beat 4/3
        {"self-loop takes two off", 3, {{0, 0}, {1, 2}, {1, 2}, {1, 2}}, {0, 1, 2}, 4.0 / 3.0},
        // 0 isolated (load 0), 1 - 2 (loads -0.0 and 1): -0.0 ties with 0.0 and
        // goes by id, so 0 leaves first and 1/2 is found
        {"minus zero ties plus zero", 3, {{1, 2}}, {0.0, -0.0, 1}, 0.5},
        {"minus zero on the smaller id", 3, {{1, 2}}, {-0.0, 0.0, 1}, 0.5},
        // equal loads everywhere: ids ascending, 0 (isolated) first
        {"equal loads go by id", 3, {{1, 2}}, {}, 0.5},
        {"equal loads go by id, endpoint first", 3, {{0, 2}}, {}, 1.0 / 3.0},
        // triangle 1 2 3 plus isolated 0 with a NaN load: NaN goes last, the
        // triangle is swept first, 3/4 stays (NaN first would give 1)
        {"NaN load goes last", 4, {{1, 2}, {2, 3}, {1, 3}}, {nan_value, 1, 2, 3}, 0.75},
        // 0 isolated and 1 with a self-loop, both NaN, after 2 (load 0): by id,
        // 0 leaves before 1 and the loop alone remains, 1/1 (1 before 0
        // would take the loop off first and give only 1/2)
        {"NaN loads tie by id", 3, {{1, 1}}, {nan_value, nan_value, 0}, 1.0},
        {"negative and infinite loads", 4, {{1, 2}, {2, 3}, {1, 3}}, {-inf_value, -5, -1, inf_value}, 1.0},
    };
    for (const auto& c : cases) {
        const auto [fast, plain] = run_sorting(c);
        EXPECT_TRUE(unit::same_double(fast, c.expected)) << c.name << ": " << fast;
        EXPECT_TRUE(unit::same_double(plain, c.expected)) << c.name << " (straightforward): " << plain;
    }
}

TEST(CurrentDensitySorting, NoVerticesGivesMOverN) {
    EXPECT_TRUE(std::isnan(current_density_sorting(adjacency_list{{0}, {}}, {}, 0, 0)));
}

// Graphs whose every remainder, in the order the loads give, is sparser
// than the whole graph: the result is m / n exactly, and is lost when the
// whole graph is not counted as a candidate.
TEST(CurrentDensitySorting, NeverBelowWholeGraph) {
    const edge_list k4 = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    edge_list k4_with_tail = k4;
    k4_with_tail.insert(k4_with_tail.end(), {{3, 4}, {4, 5}});
    edge_list k5;
    for (long long u = 0; u < 5; ++u)
        for (long long w = u + 1; w < 5; ++w) k5.push_back({u, w});
    const sorting_case cases[] = {
        // remainders K4, K3, K2, K1: 6/4, 3/3, 1/2, 0 against 10/5
        {"complete graph", 5, k5, {0, 1, 2, 3, 4}, 2.0},
        // remainders are paths, (k - 1) / k against 6/6
        {"cycle", 6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {0, 5}}, {0, 1, 2, 3, 4, 5}, 1.0},
        // 0 - 1 three times and 1 - 2: 0 leaves first and takes the triple
        // edge along, 1/2 then 0 against 4/3 (2 first would leave 3/2)
        {"repeated edges", 3, {{0, 1}, {0, 1}, {0, 1}, {1, 2}}, {0, 1, 2}, 4.0 / 3.0},
        // two loops at 0 and 0 - 1: 0 leaves first, 0 against 3/2
        {"self-loops", 2, {{0, 0}, {0, 0}, {0, 1}}, {0, 1}, 1.5},
        // K4 with the tail 3 - 4 - 5 loaded highest: the clique is swept
        // first, 5/5, 3/4, 2/3, 1/2, 0 against 8/6
        {"dense part swept first", 6, k4_with_tail, {0, 1, 2, 3, 8, 9}, 8.0 / 6.0},
        // NaN loads only: by id, K4 then K3, ... against 6/4
        {"NaN loads", 4, k4, {nan_value, nan_value, nan_value, nan_value}, 1.5},
    };
    for (const auto& c : cases) {
        const auto [fast, plain] = run_sorting(c);
        EXPECT_TRUE(unit::same_double(fast, c.expected)) << c.name << ": " << fast;
        EXPECT_TRUE(unit::same_double(plain, c.expected)) << c.name << " (straightforward): " << plain;
    }
}

// ------------------------------------------------------ differential tests

// Loads and weights drawn in the ways that matter for the order: many ties
// (small integers), negative values, signed zeros, wide spreads, and now
// and then a NaN or an infinity.
double random_value(std::mt19937_64& rng, int style) {
    std::uniform_real_distribution<double> unit_interval(0.0, 1.0);
    switch (style) {
        case 0: return static_cast<double>(rng() % 4);                          // heavy ties
        case 1: return static_cast<double>(static_cast<int>(rng() % 7) - 3) * 0.5;  // negatives, halves
        case 2: return unit_interval(rng);
        case 3: return (unit_interval(rng) - 0.5) * 1e12;
        case 4: {
            const int k = static_cast<int>(rng() % 40);
            if (k == 0) return nan_value;
            if (k == 1) return -nan_value;
            if (k == 2) return inf_value;
            if (k == 3) return -inf_value;
            if (k == 4) return -0.0;
            return static_cast<double>(rng() % 3);
        }
        default: return (rng() & 1) ? 0.0 : -0.0;
    }
}

struct random_instance {
    long long n = 0;
    long long m = 0;
    edge_list edges;
    straightforward::graph lists;
    adjacency_list flat;
    std::vector<double> loads, weights;
    long long scale = 1;
    std::string description;
};

random_instance make_instance(std::mt19937_64& rng, long long max_n, long long max_edges_per_vertex) {
    random_instance r;
    r.n = static_cast<long long>(rng() % static_cast<uint64_t>(max_n + 1));
    r.m = r.n == 0 ? 0 : static_cast<long long>(rng() % static_cast<uint64_t>(r.n * max_edges_per_vertex + 1));
    r.edges = unit::random_edges(rng, r.n, r.m);
    r.lists = unit::lists_of(r.n, r.edges);
    r.flat = straightforward::to_adjacency_list(r.lists);
    const int load_style = static_cast<int>(rng() % 6);
    const int weight_style = static_cast<int>(rng() % 6);
    r.loads.resize(static_cast<size_t>(r.n));
    for (auto& v : r.loads) v = random_value(rng, load_style);
    r.weights.resize(static_cast<size_t>(2 * r.m));
    for (auto& v : r.weights) v = random_value(rng, weight_style);
    const long long scales[] = {0, 1, 2, 7, 1000, 1000000007, 1LL << 40};
    r.scale = scales[rng() % 7];
    r.description = "n=" + std::to_string(r.n) + " m=" + std::to_string(r.m) + " load style " +
                    std::to_string(load_style) + " weight style " + std::to_string(weight_style) + " scale " +
                    std::to_string(r.scale);
    return r;
}

void compare_with_straightforward(const random_instance& r) {
    SCOPED_TRACE(r.description);
    EXPECT_EQ(get_initial(r.flat, r.n, r.m), straightforward::get_initial(r.lists, r.n, r.m));
    const double fast = current_density(r.flat, r.loads, r.weights, r.n, r.m, r.scale);
    const double plain = straightforward::current_density(r.lists, r.loads, r.weights, r.n, r.m, r.scale);
    EXPECT_TRUE(unit::same_double(fast, plain)) << "current_density " << fast << " vs " << plain;
    const double fast_sorted = current_density_sorting(r.flat, r.loads, r.n, r.m);
    const double plain_sorted = straightforward::current_density_sorting(r.lists, r.loads, r.n, r.m);
    EXPECT_TRUE(unit::same_double(fast_sorted, plain_sorted))
        << "current_density_sorting " << fast_sorted << " vs " << plain_sorted;
}

TEST(Differential, SmallRandomGraphs) {
    std::mt19937_64 rng(123);
    for (int round = 0; round < 3000; ++round) compare_with_straightforward(make_instance(rng, 12, 3));
}

TEST(Differential, MediumRandomGraphs) {
    std::mt19937_64 rng(456);
    for (int round = 0; round < 150; ++round) compare_with_straightforward(make_instance(rng, 3000, 6));
}

TEST(Differential, LoadsOfSolverLikeWeights) {
    // Weights of each edge summing to 1 and the loads they give, scaled by
    // the iteration number: the way the solvers call the evaluations.
    std::mt19937_64 rng(789);
    std::uniform_real_distribution<double> share(0.0, 1.0);
    for (int round = 0; round < 200; ++round) {
        random_instance r = make_instance(rng, 500, 5);
        for (long long e = 0; e < r.m; ++e) {
            const double w = (round % 3 == 0) ? static_cast<double>(rng() % 3) * 0.5 : share(rng);
            r.weights[static_cast<size_t>(2 * e)] = w;
            r.weights[static_cast<size_t>(2 * e + 1)] = 1.0 - w;
        }
        r.scale = 1 + round % 50;
        for (long long u = 0; u < r.n; ++u) {
            double sum = 0.0;
            for (const auto& entry : r.lists[static_cast<size_t>(u)]) sum += r.weights[static_cast<size_t>(entry.second)];
            r.loads[static_cast<size_t>(u)] = sum * static_cast<double>(r.scale);
        }
        r.description += " (solver-like, scale " + std::to_string(r.scale) + ")";
        compare_with_straightforward(r);
    }
}

}  // namespace
