// The one run of densest on a graph that has been read, for every front end
// (the program and the Python module), so that the same settings give the
// same answer in each:
//   1. choose the threads (thread_choice.h);
//   2. by default the exact mode (exact_run.h); with the certified gap only,
//      or when the cut of the core does not fit the memory budget, the
//      certified run (certified_run.h) to the gap target or the iteration
//      limit; either ends early at the time limit or when a stop is asked;
//   3. recount the set from the graph: a set that does not recount to the
//      reported density (or, proved optimal, to the exact mode's edge count)
//      is a fault of the program (solve_fault);
//   4. decide whether the answer is optimal (optimality.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>

#include "certified_run.h"
#include "density_fraction.h"
#include "exact_run.h"
#include "graph_weights.h"
#include "simple_graph.h"

struct solve_settings {
    bool exact = true;  // prove the optimum; false: the certified gap only
    solver_kind solver = solver_kind::fista_parallel;
    int64_t iterations = 1000;  // the certified run's iteration limit
    double gap = 1e-4;          // the certified run's gap target
    // The most bytes the exact mode's minimum cuts may take; 0: what the
    // machine has available when the solve starts.
    uint64_t cut_memory_budget = 0;
    // Seconds from `limit_from`; 0: none.
    double time_limit = 0.0;
    // Where the time limit counts from; unset: the start of solve(). The
    // program counts from its own start, so that --time-limit bounds the
    // whole run (reading included, although it is never cut short).
    std::optional<std::chrono::steady_clock::time_point> limit_from;
    int threads = 0;  // at most this many threads; 0: OMP_NUM_THREADS or one per core
    // Asked at every stop check; true stops the run with the best set so far.
    std::function<bool()> stop_requested;
};

struct solve_observer {
    point_observer point;  // every point of the exact mode and of the certified run
    step_observer step_began;  // each of the exact mode's steps after the peeling, as it begins
    // The exact mode gave way to the certified run, which starts next.
    std::function<void(const exact_fallback&)> fell_back;
};

struct solve_result {
    // The reported set (ascending), its bounds and how the run ended; for
    // the exact mode its points are the rounds.
    certified_result run;
    // The exact mode's, when it ran: the reported result, or (with a
    // fallback) the core that did not fit. Its set is moved into `run`.
    std::optional<exact_run_result> exact;
    int threads = 1;           // the run's: the exact mode's peeling's, or the solver's
    int64_t set_edges = 0;     // edges with both ends in the set, recounted
    density_fraction density;  // the set's, reduced
    bool optimal = false;      // proved: by a minimum cut, or by a bound equal to the density
    int64_t iterations = 0;    // solver iterations; 0 when the exact mode's result is reported
    int64_t rounds = 0;        // the exact mode's minimum cuts, when its result is reported
    double seconds = 0.0;      // from the start of solve() to the end of the runs
    // A weighted run (graph_weights.h): `density` is then the set's units
    // over its size, reduced, and `set_edges` still counts its edges.
    bool weighted = false;
    uint64_t total_units = 0;           // the graph's w(E) + a(V)
    uint64_t set_units = 0;             // the set's w(E(S)) + a(S), recounted
    uint64_t scale = 1;                 // units per 1
    weight_fraction weighted_density;   // set_units / (scale |S|), reduced: the density in the input's terms
};

// Whether the result is the exact mode's (it ran and did not fall back).
bool exact_reported(const solve_result& result);

// A set that does not recount to the density reported.
struct solve_fault : std::logic_error {
    using std::logic_error::logic_error;
};

// `graph` has n >= 1 vertices. Throws std::runtime_error for a thread count
// that cannot be started, solve_fault, and what the runs throw.
solve_result solve(const simple_graph& graph, const solve_settings& settings, const solve_observer& observer = {});

// The same run on a weighted graph (graph_weights.h), whose densities are
// then weighted ones; with no weights it is the run above. The exact mode
// is weighted_exact_run.h, the certified gap (alone, or when the cut does
// not fit) weighted_certified_run.h, whatever `solver` says. Throws
// std::invalid_argument for weights that do not fit the graph or total more
// than max_total_weight_units.
solve_result solve(const simple_graph& graph, const graph_weights& weights, const solve_settings& settings,
                   const solve_observer& observer = {});
