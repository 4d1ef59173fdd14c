// The density test at p / q on a simple graph: does some vertex set T have
// q |E(T)| > p |T|, that is, a density above p / q? Exact, in integers.
//
// The network: every edge {u, w} brings q units and splits them between its
// endpoints, h to the smaller one and q - h to the larger one (integers in
// [0, q]); a vertex's load is the sum of what it holds, and it may keep at
// most p. As a flow network: source -> each edge (q), edge -> each endpoint
// (q), vertex -> sink (p). For any split and any set T,
//     q |E(T)| <= (sum of the loads over T)   (T's inner edges stay in T),
// so if every load is at most p, no set is denser than p / q. Max-flow
// min-cut says the converse: when no split keeps every load at most p, the
// minimum cut gives a denser set. It is the network of Goldberg's reduction
// (source -> u with deg(u) q, u -> sink with 2p, q on each edge in both
// directions) with the edges' flows halved into the split, so both have the
// same minimum cuts; this one needs no doubling and its capacities are the
// holdings themselves.
//
// The flow moves load from a vertex above p to a neighbour along an edge the
// vertex holds part of, until no load above p can reach a vertex below p.
// Then, with X the total load above p and S the vertices that can pass no
// load on towards a vertex below p (the source side of the minimum cut):
//     X = q |E(S)| - p |S| = max over all T of (q |E(T)| - p |T|),
// and S is the largest T attaining it (every maximiser lies inside S).
// So X = 0 proves that no set is denser than p / q, and S is then the union
// of all sets of density exactly p / q (the largest densest set when p / q
// is the optimum); X > 0 makes S a set denser than p / q.
//
// A vertex may also carry a fixed load c(u) that no edge moves (q times the
// edges it has to vertices already known to be in the set, or later its
// weight): the loads start there, and everything above holds with
// q |E(T)| + c(T) in place of q |E(T)|.
#pragma once

#include <cstdint>
#include <vector>

#include "simple_graph.h"

struct density_cut {
    int64_t p = 0;
    int64_t q = 1;
    std::vector<int32_t> holding;  // per edge (numbering of edge_ids): the part held by the smaller endpoint
    std::vector<int64_t> load;     // per vertex: the sum of its parts and its fixed load
    std::vector<int64_t> fixed;    // per vertex: the fixed load c(u) >= 0; empty: none
    int64_t excess = 0;            // X: the sum over the vertices of max(0, load - p)
    std::vector<int32_t> side;     // S, ascending
    // What the flow did.
    int64_t pushes = 0;
    int64_t relabels = 0;
    int64_t global_updates = 0;
};

// Runs the test from the split `holding` (one entry per edge, each in
// [0, q]: a warm start; any split is a valid start). Needs 1 <= q <= 2^31 - 1
// and 0 <= p; loads stay below deg * q < 2^62, so nothing overflows 64 bits.
// Throws std::invalid_argument for parameters outside these ranges. The flow
// reaches a safe point (step_poll.h) every few thousand operations; a cut
// given up there proves nothing and returns nothing.
density_cut cut_at(const simple_graph& graph, const std::vector<int32_t>& edge_of, int64_t p, int64_t q,
                   std::vector<int32_t> holding);
// The same with fixed loads (one per vertex, each in [0, 2^62 / 2) and with
// the parts below 2^62 in all; empty: none).
density_cut cut_at(const simple_graph& graph, const std::vector<int32_t>& edge_of, int64_t p, int64_t q,
                   std::vector<int32_t> holding, std::vector<int64_t> fixed);

// Starting splits: q / 2 to each side, and for odd q the odd unit to the
// endpoint of smaller degree (between equal degrees, to the smaller endpoint
// on even edge ids and to the larger on odd ones, so a clique starts
// balanced to one unit); a solver's shares of the smaller endpoint (in
// [0, 1], rounded to the nearest unit; a NaN counts as 1/2); another
// scale's split rescaled.
std::vector<int32_t> even_holdings(const simple_graph& graph, int64_t q);
std::vector<int32_t> holdings_from_shares(const std::vector<double>& shares, int64_t q);
std::vector<int32_t> rescaled_holdings(const std::vector<int32_t>& holding, int64_t from_q, int64_t to_q);
