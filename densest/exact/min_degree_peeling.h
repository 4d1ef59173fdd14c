// Greedy peeling of the simple graph: repeatedly remove a vertex of the
// smallest degree in what is left. In O(n + m) with a bucket queue it gives
// two things the exact search starts from:
// - the densest remainder met on the way (a set whose density is at least
//   half the optimum), as an exact fraction, and
// - every vertex's core number: the largest k such that the vertex lies in
//   the k-core (the largest subgraph whose degrees are all at least k),
//   which is the largest smallest degree seen up to the vertex's removal.
#pragma once

#include <cstdint>
#include <vector>

#include "density_fraction.h"
#include "simple_graph.h"

struct peeling_outcome {
    std::vector<int32_t> core_number;  // per vertex
    int32_t max_core = 0;
    // The size of each k-core, k = 0 .. max_core (each is the remainder at
    // the moment the smallest degree first reaches k).
    std::vector<int64_t> core_vertices;
    std::vector<int64_t> core_edges;
    int64_t best_edges = 0;            // of the densest remainder
    std::vector<int32_t> best_set;     // its vertices, ascending (empty only when n = 0)
    density_fraction best;             // best_edges / |best_set|, reduced; 0/1 when n = 0
};

// Ties are broken by the queue (the vertices of one degree in ascending id
// order at the start); the densest remainder is the largest one among equals.
peeling_outcome peel_min_degree(const simple_graph& graph);
