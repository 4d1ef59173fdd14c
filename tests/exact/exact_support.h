// What the exact-search tests share: small graphs from edge lists, random
// graphs with a denser part planted in them, their densest sets by brute
// force over all subsets, and the graphs of the shared data folder.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "density_fraction.h"
#include "region_fallback.h"
#include "simple_graph.h"

namespace exact_test {

using edge_list = std::vector<std::pair<int, int>>;

// The simple graph on vertices 0 .. n - 1 with these edges (no loops, no
// repeats), built through the solvers' lists as `densest` builds it.
simple_graph graph_of(int n, const edge_list& edges);

// The edges of a simple graph, each once as (u, w) with u < w, in order.
edge_list edges_of(const simple_graph& graph);

// n vertices; each pair is an edge with probability `background`, or
// `planted` when both ends are among the first `dense` vertices after a
// shuffle. Deterministic for a seed.
simple_graph random_graph(uint64_t seed, int n, double background, int dense, double planted);

// n vertices and `draws` pairs drawn uniformly, loops and repeats dropped:
// a sparse graph whose core is most of it. Deterministic for a seed.
simple_graph uniform_graph(uint64_t seed, int n, int64_t draws);

// An R-MAT graph on 2^scale vertices: each of edge_factor * 2^scale edges
// picks its quadrant at every level with chances 0.57, 0.19, 0.19, 0.05;
// loops and repeats are dropped. Skewed degrees and deep cores, like the
// large generated graphs. Deterministic for a seed.
simple_graph rmat_graph(uint64_t seed, int scale, int edge_factor);

// A road-like planar graph: the w x h grid (vertex x + w y), each grid edge
// dropped with probability `removed`, each unit square given one of its
// diagonals with probability `diagonal`. Its core is most of it and its
// densest set is small and near density 2. Deterministic for a seed.
simple_graph road_graph(uint64_t seed, int w, int h, double diagonal, double removed);

// Cliques K_size, one after the other from vertex `first`.
void add_clique(edge_list& edges, int first, int size);

// A stand-in for the certified gap of the dense regions: the graph's
// peeling's set, bounded by its largest core number (every subgraph has a
// vertex of degree at most k_max, so |E(S)| <= k_max |S|).
bounded_set peeling_bound(const simple_graph& graph);

// Region limits with that stand-in and this budget (bytes) for the cuts.
region_limits peeling_limits(uint64_t cut_memory_budget, bool gap_only = false);

struct brute_force_answer {
    density_fraction best;         // reduced
    std::vector<int32_t> largest;  // the union of all sets of density `best`, ascending
};
// brute_force::densest (tests/reference) on the graph (n <= 20).
brute_force_answer brute_force_densest(const simple_graph& graph);

// The shared data folder (DSG_SHARED_DATA_DIR), whose graphs and answers
// test_support::known_graphs reads.
const std::string& data_dir();
simple_graph load_data_graph(const std::string& name);
// densest_sets/NAME.txt (ids ascending), or empty when there is no such file.
std::vector<int32_t> listed_densest_set(const std::string& name);

}  // namespace exact_test
