// densest's exact mode on a weighted graph (graph_weights.h): the steps of
// exact_run.h with weighted degrees.
//
// 1. Peel by smallest weighted degree (weighted_peeling.h): the first set
//    and every vertex's weighted core number.
// 2. Check that the cut of the weighted core that must hold every densest
//    set fits the memory budget; if not, say why in `fallback` and stop.
// 3. Extract that core and run the weighted density test's rounds on it
//    (weighted_search.h) until one proves the optimum.
// Points as in exact_run.h, in the graph's own terms (units / scale): the
// upper bound before the proof is the largest weighted core number (peeling
// any set S removes a vertex of weighted degree at most it each time, and
// the removals add up to w(E(S)) + a(S)). `density` is units / vertices,
// reduced; `set_units` the set's weight in units; `set_edges` is left to
// the recount of solve() (the whole graph's edges when stopped in the
// peeling). The peeling's threshold
// cores use the threads (the same sets for any count), its heap and the
// flow run on one, so the outcome never depends on the thread count.
#pragma once

#include "certified_run.h"
#include "exact_run.h"
#include "graph_weights.h"
#include "simple_graph.h"

// `graph` has n >= 1 vertices and `weights` a total of at most
// max_total_weight_units (total_weight_units in weighted_core.h checks it).
exact_run_result weighted_exact_run(const simple_graph& graph, const graph_weights& weights,
                                    uint64_t cut_memory_budget, const point_observer& observe,
                                    const stop_check& should_stop);

// The double nearest a weighted density fraction (to one rounding of each
// part and one of the division).
double weighted_density_value(const weight_fraction& f);
