// The runs of densest that find several dense regions, for every front end
// (the program and the Python module), with the same settings as the single
// set (solve.h: threads, time limit, stop requests):
// - the density decomposition (density_decomposition.h), all its levels or
//   the densest `most_levels`;
// - the top dense sets (top_densest.h), at most `count`.
// Each peels the graph on the run's threads (parallel_peeling.h), then
// proves its levels or sets one after the other; a stop (the time limit, a
// stop request) ends it at the next safe point with what was proved
// before. A level or set whose minimum cut needs more than the memory
// budget (settings.cut_memory_budget, or what the machine has available)
// is found by the certified run instead (settings.solver, iterations and
// gap), and carries its bounds; so is every top set when settings.exact is
// false. The weighted regions make every cut. The result is recounted from the graph (region_check.h) before
// it is returned: one that does not recount is a fault of the program
// (solve_fault).
#pragma once

#include <cstdint>
#include <functional>

#include "certified_run.h"
#include "density_decomposition.h"
#include "graph_weights.h"
#include "simple_graph.h"
#include "solve.h"
#include "top_densest.h"

struct region_run_figures {
    stop_reason stopped_by = stop_reason::optimal;  // or interrupt / time_limit
    int threads = 1;
    double peel_seconds = 0.0;
    double seconds = 0.0;  // the whole run
};

struct decomposition_result {
    decomposition found;
    region_run_figures run;
};

struct top_sets_result {
    top_sets found;
    region_run_figures run;
};

// Told of each level or set as it is proved, with the seconds since the
// run started.
using level_progress = std::function<void(const density_level&, double)>;
using set_progress = std::function<void(const dense_set&, double)>;

// `graph` has n >= 1 vertices. Both take weights (weighted_decomposition.h,
// weighted_top_densest.h; densities in units, graph_weights.h).
decomposition_result decompose_graph(const simple_graph& graph, const graph_weights& weights,
                                     const solve_settings& settings, int64_t most_levels,
                                     const level_progress& progress = {});
top_sets_result find_top_sets(const simple_graph& graph, const graph_weights& weights, const solve_settings& settings,
                              int64_t count, const set_progress& progress = {});
