// Weighted graphs for the weighted tests: weights per edge and per vertex
// drawn at random or given, laid out as a reader lays them out
// (graph_weights.h), and their densest sets by brute force.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "brute_force.h"
#include "graph_weights.h"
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

// brute_force::densest_weighted on it (n <= 20).
brute_force::weighted_answer brute_force_weighted(const weighted_graph& g);

}  // namespace exact_test
