// The top dense sets of a weighted graph (graph_weights.h): the largest
// weighted-densest set, then the largest weighted-densest set of the graph
// left once its vertices, their edges and their vertex weights are gone,
// and so on; each proved by the weighted search (weighted_search.h).
//
// Each round after the first reuses the whole graph's weighted core
// numbers, as the unweighted rounds do (top_densest.h), which stays exact
// with weights: the graph left is an induced subgraph with the whole
// graph's weights, so a vertex's weighted degree in it (its own weight
// plus its edges' into what is left) is at most the whole graph's, its
// weighted cores lie inside the whole graph's, and its weighted core
// numbers are at most the whole graph's. A round looks only at the
// vertices left whose whole-graph weighted core number can be at least k
// (a number the peeling reports as 0, below its pruned_below, is only
// known to be below that), for k the ceiling of the density of the round
// before, peels that part, and widens it (to k = ceil(the peeling's
// density), or to half of k when the part weighs nothing) until the
// peeling's density d has ceil(d) >= k: every densest set of the graph left
// then has density at least d, so it lies in the graph left's weighted core
// of ceil(d) (weighted_core.h), which is inside the part, and the largest
// densest set of the part is the graph left's. The densities strictly
// decrease (weights are never negative): a later set T as dense as an
// earlier S would give W(S u T) >= W(S) + W(T), so S u T as dense as S,
// and S was the largest densest set of its round.
#pragma once

#include <cstdint>
#include <vector>

#include "graph_weights.h"
#include "simple_graph.h"
#include "top_densest.h"
#include "weighted_peeling.h"
#include "weighted_search.h"

// The largest weighted-densest set of `graph`, proved from the weighted
// core of its peeling `peel`.
weighted_outcome prove_from_peeling(const simple_graph& graph, const graph_weights& weights,
                                    const weighted_peeling_outcome& peel);

// The largest weighted-densest set of the subgraph of the vertices with
// alive[u] != 0, from the part of it whose weighted core numbers in
// `graph` (its peeling `peel`) can be at least k, widened as the header
// says (ids of `graph`; not proved when given up at a safe point).
weighted_outcome weighted_densest_left(const simple_graph& graph, const graph_weights& weights,
                                      const weighted_peeling_outcome& peel, const std::vector<char>& alive,
                                      uint64_t k);

// At most `count` sets; `weights` fits `graph` within
// max_total_weight_units. The rounds end early when the graph left weighs
// nothing. A stop at a safe point (step_poll.h) ends them with the sets
// proved before.
top_sets weighted_top_densest_sets(const simple_graph& graph, const graph_weights& weights, int64_t count,
                                   const set_observer& after_set = {});
