// The part of a weighted graph that can hold a denser set: a weighted core
// (the largest subgraph in which every vertex v has w(v's edges inside) +
// a(v) >= k), as an induced subgraph with its weights and the way back.
//
// Why the core of ceil(rho), for rho a density already reached (in units
// per vertex): let S be a densest set, of density rho* = W(S) / |S| with
// W(S) = w(E(S)) + a(S), and v in S with weighted degree d inside S plus
// a(v). If |S| > 1, removing v leaves W(S) - d - a(v) on |S| - 1 vertices,
// and (W - x) / (|S| - 1) > W / |S| exactly when x < W / |S|; so a densest
// set has every d + a(v) >= rho* (for |S| = 1, d + a(v) = a(v) = rho*).
// Every densest set therefore lies in the largest subgraph with all
// d + a(v) >= rho* >= rho, that is (the values are whole units) in the core
// of ceil(rho). The condition is ">=", not ">": a vertex whose d + a(v)
// equals rho* exactly, on the boundary, stays. So the union of all densest
// sets lies in the core too, and it is itself densest (the largest densest
// set): W is supermodular for weights >= 0, W(A u B) + W(A n B) >=
// W(A) + W(B), and W(A n B) <= rho* |A n B|, so two densest sets A, B give
// W(A u B) >= rho* (|A| + |B| - |A n B|) = rho* |A u B|. Nothing reported
// is lost. A strict threshold (ceil(rho) + 1 when rho is whole) would drop
// the boundary vertices of the largest densest set, as in dense_core.h's
// example.
#pragma once

#include <cstdint>
#include <vector>

#include "density_fraction.h"
#include "graph_weights.h"
#include "simple_graph.h"

struct weighted_core {
    uint64_t k = 0;                  // every vertex has weighted degree plus own weight at least k
    simple_graph graph;              // lists ascending, ids 0 .. size - 1
    graph_weights weights;           // per entry of graph's lists, and per vertex; the graph's scale
    std::vector<int32_t> original;   // core vertex -> vertex of the whole graph (ascending)
    std::vector<uint64_t> core_number;  // per core vertex, its weighted core number in the whole graph
};

// The threshold of the core that must hold every densest set, given a set
// of density `rho` (units per vertex) and the cores known to hold them
// already (`at_least`, see weighted_peeling.h): the larger of the two.
inline uint64_t weighted_core_order_for(const density_fraction& rho, uint64_t at_least) {
    const uint64_t k = static_cast<uint64_t>(ceiling(rho));
    return k > at_least ? k : at_least;
}

// The weights of the subgraph `sub` that `induce` kept (same form:
// narrow, wide or none; vertex weights when the graph has them).
graph_weights induced_weights(const simple_graph& graph, const graph_weights& weights, const std::vector<char>& keep,
                              const induced_subgraph& sub);

// The core of `graph` of threshold k, from the weighted core numbers.
weighted_core extract_weighted_core(const simple_graph& graph, const graph_weights& weights,
                                    const std::vector<uint64_t>& core_number, uint64_t k);

// The core of threshold k >= core.k taken from a core; `kept`, when given,
// receives for each vertex of `core` whether it stayed.
weighted_core shrink_weighted_core(const weighted_core& core, uint64_t k, std::vector<char>* kept = nullptr);

// W(S) = w(E(S)) + a(S) in units, and |E(S)|, for S given by ids of
// `graph` (no repeats), in one pass over S's lists.
struct set_measure {
    uint64_t units = 0;
    int64_t edges = 0;
};
set_measure measure_within(const simple_graph& graph, const graph_weights& weights, const std::vector<int32_t>& members);
inline uint64_t units_within(const simple_graph& graph, const graph_weights& weights,
                             const std::vector<int32_t>& members) {
    return measure_within(graph, weights, members).units;
}

// The number of vertices with core number at least k, and their edges.
struct core_size {
    int64_t vertices = 0;
    int64_t edges = 0;
};
core_size weighted_core_size(const simple_graph& graph, const std::vector<uint64_t>& core_number, uint64_t k);

// w(E) + a(V) of the whole graph in units. Throws std::invalid_argument
// when the weights do not fit the graph (one edge weight per list entry,
// one vertex weight per vertex, a scale of at least 1) or when the total is
// above max_total_weight_units, saying by how much; nothing is rounded.
uint64_t total_weight_units(const simple_graph& graph, const graph_weights& weights);
