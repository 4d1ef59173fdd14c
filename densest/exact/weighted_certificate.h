// An independent check of a weighted density test's result (weighted_cut.h),
// from the split alone, before anything is called optimal.
//
// What is checked, and why it is a proof (as for density_certificate.h):
// - every edge id belongs to exactly one pair {u, w}, met once from each
//   end, and both list entries of the pair carry the same weight (the
//   capacity q w(e) is read from either end);
// - every part of the split lies in [0, q w(e)];
// - each vertex's load is q a(u) plus its parts, recomputed here, and X is
//   the sum of max(0, load - p); then for every set T,
//   q (w(E(T)) + a(T)) - p |T| <= sum over T of (load - p) <= X;
// - the reported side S is exactly the set of vertices from which no path
//   of held edges leads to a vertex below p (so every maximiser lies in S),
//   and S recounts to q (w(E(S)) + a(S)) - p |S| = X (S attains the bound).
// All sums are 128-bit: q < 2^31 and the total weight is below 2^62.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graph_weights.h"
#include "simple_graph.h"
#include "weighted_cut.h"

// An empty string when `cut` is proved by its own split, otherwise what is
// wrong with it.
template <class L>
std::string weighted_certificate_problem(const simple_graph& graph, const graph_weights& weights,
                                         const std::vector<int32_t>& edge_of, const weighted_cut<L>& cut);
