// The density test at p / q on a weighted graph (graph_weights.h, p in
// units): does some vertex set T have q (w(E(T)) + a(T)) > p |T|? Exact, in
// integers.
//
// The network of density_cut.h with weights: every edge e = {u, w} brings
// q w(e) units and splits them, h to the smaller endpoint and q w(e) - h to
// the larger one (integers in [0, q w(e)]); every vertex u also carries
// q a(u) of its own, which does not move. A vertex's load is its own part
// plus what it holds of its edges, and it may keep at most p. For any split
// and any set T, q (w(E(T)) + a(T)) <= (the loads over T), and max-flow
// min-cut gives the converse as in the unweighted test: with X the total
// load above p after the flow and S the vertices that can pass no load on
// towards a vertex below p,
//     X = q W(S) - p |S| = max over all T of (q W(T) - p |T|),
// with S the largest maximiser. It is Goldberg's construction with edge
// capacities q w(e) and the vertex weights as loads that stay put, with the
// edges' flows halved into the split, as in the unweighted test.
//
// Widths: loads and parts are at most q times the graph's total weight;
// with q < 2^31 and the total below 2^62 (max_total_weight_units) that is
// below 2^93, so 128-bit integers always suffice, and 64-bit ones whenever
// q times the total is below 2^63 (fits_in_64_bits), which is the usual case
// and the faster one. Both are instantiated.
#pragma once

#include <cstdint>
#include <vector>

#include "density_fraction.h"
#include "graph_weights.h"
#include "simple_graph.h"

template <class L>
struct weighted_cut {
    int64_t p = 0;  // units
    int64_t q = 1;
    std::vector<L> holding;  // per edge (numbering of edge_ids): the part held by the smaller endpoint
    std::vector<L> load;     // per vertex: q a(u) plus its parts
    L excess = 0;            // X: the sum over the vertices of max(0, load - p)
    std::vector<int32_t> side;  // S, ascending
    int64_t pushes = 0;
    int64_t relabels = 0;
    int64_t global_updates = 0;
};

// Whether every load and part of a test with denominators up to `max_q`
// fits a signed 64-bit integer, for a graph of `total_units`.
inline bool fits_in_64_bits(uint64_t total_units, int64_t max_q) {
    return static_cast<weight_wide>(total_units) * static_cast<uint64_t>(max_q) < (uint64_t{1} << 63);
}

// Runs the test from the split `holding` (one entry per edge, each in
// [0, q w(e)]). Needs 1 <= q <= 2^31 - 1, 0 <= p, weights that fit the
// graph with a total of at most max_total_weight_units, and for L =
// int64_t, fits_in_64_bits(total, q). Throws std::invalid_argument
// otherwise. A cut given up at a safe point (step_poll.h) returns nothing.
template <class L>
weighted_cut<L> weighted_cut_at(const simple_graph& graph, const graph_weights& weights,
                                const std::vector<int32_t>& edge_of, int64_t p, int64_t q, std::vector<L> holding);

// Starting splits: half of each edge's q w(e) to each side (the odd unit to
// the larger endpoint), and another denominator's split rescaled to the
// nearest unit.
template <class L>
std::vector<L> even_weighted_holdings(const simple_graph& graph, const graph_weights& weights,
                                      const std::vector<int32_t>& edge_of, int64_t q);
template <class L>
std::vector<L> rescaled_weighted_holdings(const std::vector<L>& holding, int64_t from_q, int64_t to_q);
