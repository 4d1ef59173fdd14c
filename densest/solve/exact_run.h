// densest's exact mode: the densest set, proved optimal by minimum cuts.
//
// 1. Peel the compact simple graph (parallel_peeling.h: level by level on the threads where the work is large, by
//    minimum degree where it is small): the densest of its k-cores and remainders is the first set, and the
//    peeling gives every vertex's core number and the size of every core.
// 2. Check that the cut of the core that must hold every densest set (the
//    ceil(rho)-core) fits the memory budget; if not, stop and say why, so
//    the caller can fall back to the certified gap.
// 3. Extract that core and run the density test's rounds on it
//    (exact_search.h) until one proves the optimum.
// Each step hands a point to the observer (iteration 0: the peeling; k: the
// k-th round) with the lower bound, the set's density, and an upper bound:
// until the proof, the largest core number k_max (in every subgraph some
// vertex has at most k_max neighbours, so peeling it shows |E(S)| <= k_max
// |S|), then the optimum itself. The stop check is asked after every point
// and at the safe points inside the steps (step_poll.h): a stop inside the
// peeling leaves the whole graph as the set (with half the largest degree
// as the upper bound), a stop inside the extraction of the core the
// peeling's set, a stop inside a round the set of the rounds before.
// The caller is also told as each later step begins (the extraction of the
// core, then each round's minimum cut), so that it can say what the run is
// doing between the points.
// The flow rounds run on one thread: the cores are small and the flow is
// sequential.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "certified_run.h"
#include "density_fraction.h"
#include "simple_graph.h"

// Why the exact mode made no cut: the cut of the core that must hold every
// densest set needs more memory than it may take.
struct exact_fallback {
    std::string reason;  // one clause, for a note and the summary
};

struct exact_run_result {
    bool proved = false;
    stop_reason stopped_by = stop_reason::optimal;  // or interrupt / time_limit when stopped before the proof
    std::optional<exact_fallback> fallback;         // set when no cut was made (the core did not fit)
    density_fraction density;                       // of `set`, reduced
    std::vector<int32_t> set;                       // ascending; the largest densest set when proved
    int64_t set_edges = 0;
    uint64_t set_units = 0;  // weighted runs (weighted_exact_run.h): w(E(set)) + a(set)
    set_source found_by = set_source::peeling;  // peeling, minimum_cut, or whole_graph (stopped in the peeling)
    int64_t rounds = 0;                         // minimum cuts made
    int64_t core_k = 0;                // the core of the last round (or the one that did not fit); weighted: in units
    int64_t core_vertices = 0;
    int64_t core_edges = 0;
    uint64_t cut_bytes_needed = 0;  // what the cut of that core needs
    certified_point last;           // the last point handed out
    double peel_seconds = 0.0;
    double reduce_seconds = 0.0;
    double cut_seconds = 0.0;
};

// A step of the exact mode as it begins: the extraction of the core, or
// the minimum cut of round `round` (1, 2, ...), its pruning to the round's
// core included.
enum class exact_phase { core, cut };
struct exact_step {
    exact_phase phase = exact_phase::core;
    int64_t round = 0;
};
using step_observer = std::function<void(const exact_step&)>;

// `graph` has n >= 1 vertices; `cut_memory_budget` is the most bytes the
// cut may take.
exact_run_result exact_run(const simple_graph& graph, uint64_t cut_memory_budget, const point_observer& observe,
                           const stop_check& should_stop, const step_observer& began = {});
