// Weighted graphs for the weighted tests: weights per edge and per vertex
// drawn at random or given, laid out as a reader lays them out
// (graph_weights.h), and their densest sets by brute force.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "brute_force.h"
#include "graph_weights.h"
#include "graph_text.h"
#include "simple_graph.h"

namespace exact_test {

struct weighted_graph {
    simple_graph graph;
    graph_weights weights;
};

// The weights of `graph` with edge {u, w} (u < w) weighing edge_units(u, w)
// and vertex u vertex_units[u] (empty: none), at `scale` units per 1; the
// edge weights narrow when all fit 32 bits and `narrow_when_fitting`.
weighted_graph with_weights(simple_graph graph, uint64_t scale, const std::function<uint64_t(int, int)>& edge_units,
                            std::vector<uint64_t> vertex_units, bool narrow_when_fitting = true);

// A weighting of a random graph: edge units from the pair and a random
// stream, vertex units per vertex (or none).
struct weighting {
    const char* name;
    uint64_t scale;
    std::function<uint64_t(test_support::random_stream&)> edge;    // units of one edge
    std::function<uint64_t(test_support::random_stream&)> vertex;  // units of one vertex; empty: no vertex weights
    bool wide;                                                     // edge weights stored 64-bit
};

uint64_t power_of_ten(int k);

// Rows of every kind of weight: integers (narrow and wide), few distinct
// values, vertex weights only, edge and vertex weights, zero weights among
// others, all zero, large units, and decimals of 1 to 6 digits.
std::vector<weighting> weightings();

// random_graph's graph (exact_support.h) weighted by `w`, one draw per pair.
weighted_graph random_weighted(uint64_t seed, int n, double background, int dense, double planted, const weighting& w);

// Its edges for brute force, each once (u < w), with their units.
std::vector<brute_force::weighted_edge> weighted_edges_of(const weighted_graph& g);

// brute_force::densest_weighted on it (n <= 20).
brute_force::weighted_answer brute_force_weighted(const weighted_graph& g);

}  // namespace exact_test
