// Greedy peeling of a weighted graph (graph_weights.h): repeatedly remove a
// vertex of the smallest weighted degree in what is left, where the
// weighted degree of v in a set R is the weight of v's edges into R plus
// v's own weight. Ties go to the smaller vertex id, so the order, and so
// the outcome, is one fixed sequence whatever the data structure or the
// threads. It gives what the weighted exact search starts from:
// - the densest remainder met on the way, (w(E(R)) + a(R)) / |R| in units,
//   and
// - every vertex's weighted core number: the largest t such that v lies in
//   the t-core, the largest set in which every weighted degree is at least
//   t. As for plain degrees (the weighted degree only falls as vertices
//   leave), it is the largest smallest weighted degree met up to v's
//   removal.
//
// The weights are arbitrary integers, so no bucket per value: a 4-ary heap
// keyed by (weighted degree, id) with a position per vertex, O(m log n).
// Before the heap, the graph is cut to the t-core for t the density of the
// whole graph, then of that core, and so on while it rises: layers of
// vertices below t, shared out to the threads when large (the result is the
// same sets whatever the threads do); the heap then runs on one thread, on
// what is left. Vertices outside the t-core
// leave the greedy order before any vertex of it (while some vertex of what
// is left lies outside, the smallest weighted degree is below t and belongs
// to such a vertex), and remainders that hold the t-core have core numbers
// below t; the remainders the heap then meets are the greedy ones of the
// t-core itself. So core numbers of at least t are exact, those below t
// are reported as 0 (only the t-core is ever used: every threshold asked
// later is at least the density found, which is at least t), and the
// densest remainder is the greedy one's densest remainder within the
// t-core, at least as dense as the t-core and as every core it holds.
#pragma once

#include <cstdint>
#include <vector>

#include "density_fraction.h"
#include "graph_weights.h"
#include "simple_graph.h"

struct weighted_peeling_outcome {
    // Per vertex, in units; exact where at least `pruned_below`, else 0.
    std::vector<uint64_t> core_number;
    uint64_t max_core = 0;
    // Every vertex of weighted core number below this was cut before the
    // heap (0: none was).
    uint64_t pruned_below = 0;
    uint64_t best_units = 0;        // w(E(R)) + a(R) of the densest remainder R
    std::vector<int32_t> best_set;  // R, ascending (empty only when n = 0)
    density_fraction best;          // best_units / |R|, reduced; 0/1 when n = 0
};

// A graph of at most `serial_entries` list entries (2m) is peeled on one
// thread; on a larger one, the scans and every layer of at least
// `parallel_entries` list entries run on the threads (each parallel loop
// costs a wake-up of the team, which a small one does not repay, least of
// all on a busy machine). Tests lower both to run small graphs as large
// ones are.
// With `threshold_cores` false the graph is not cut before the heap, so
// that every core number is exact (pruned_below 0), for the decomposition,
// whose tests at low densities use them all.
struct weighted_peeling_settings {
    int64_t serial_entries = int64_t{1} << 22;
    int64_t parallel_entries = int64_t{1} << 18;
    bool threshold_cores = true;
};

// `weights` fits `graph` and its total is at most max_total_weight_units.
weighted_peeling_outcome peel_min_weighted_degree(const simple_graph& graph, const graph_weights& weights,
                                                  const weighted_peeling_settings& settings = {});
