// The top dense sets of a weighted graph (graph_weights.h): the largest
// weighted-densest set, then the largest weighted-densest set of the graph
// left once its vertices, their edges and their vertex weights are gone,
// and so on; each proved by the weighted search (weighted_search.h).
//
// Each round peels the graph left afresh (weighted_peeling.h) and proves
// from the weighted core its peeling gives: the graph left is an induced
// subgraph, its weights those of the whole graph, so each round is the
// single weighted set of that subgraph, exactly. The densities strictly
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
// alive[u] != 0, proved from the weighted core of its peeling (ids of
// `graph`; not proved when given up at a safe point).
weighted_outcome largest_weighted_densest(const simple_graph& graph, const graph_weights& weights,
                                          const std::vector<char>& alive);

// At most `count` sets; `weights` fits `graph` within
// max_total_weight_units. The rounds end early when the graph left weighs
// nothing. A stop at a safe point (step_poll.h) ends them with the sets
// proved before.
top_sets weighted_top_densest_sets(const simple_graph& graph, const graph_weights& weights, int64_t count,
                                   const set_observer& after_set = {});
