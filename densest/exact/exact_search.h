// The exact densest set: Dinkelbach rounds of the density test on the core.
//
// 1. Start from a set already found, of density rho = p / q.
// 2. Prune to the ceil(rho)-core (dense_core.h: it holds every densest set).
// 3. Cut at p / q (density_cut.h), and check the result independently
//    (density_certificate.h); a failed check throws certificate_fault.
// 4. If the cut exposes a set denser than p / q, it becomes the set and the
//    search goes back to 2 (each round raises rho strictly, and there are
//    finitely many sets, so it ends). Otherwise rho is the optimum and the
//    cut's side is the largest densest set.
// The split of each round starts from the previous one's, rescaled, and the
// first from an even split, as every run of densest starts it. `shares` can
// start it from a solver's assignment instead; densest passes none, since
// the solver's iterations cost more than they save the flow (the flow
// benchmark times that warm start through holdings_from_shares).
// A round given up at a safe point (step_poll.h) ends the search with the
// set of the rounds before, not proved.
// Each test runs under a budget of the flow's safe points; one that runs out
// is given up, and the search goes on by bisection between the set's density
// and an upper bound (exact_search.cpp says why that proves the same).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "dense_core.h"
#include "density_fraction.h"
#include "simple_graph.h"

// A density test whose result did not pass its check: a fault of the
// program, never a reason to report anything.
struct certificate_fault : std::logic_error {
    using std::logic_error::logic_error;
};

// What a round leaves: the best density known after it.
struct exact_round {
    int64_t round = 0;  // 1, 2, ...
    density_fraction density;
    bool proved = false;  // the density is the optimum
};
// Told of every round; after a round that proved nothing, returning false
// ends the search there (the best set so far is kept).
using round_observer = std::function<bool(const exact_round&)>;

struct exact_outcome {
    bool proved = false;
    density_fraction density;  // of `set`, reduced: the optimum when proved
    std::vector<int32_t> set;  // ids of the whole graph, ascending: the largest densest set when proved
    int64_t set_edges = 0;
    int64_t rounds = 0;          // density tests run to their end
    int64_t tests_given_up = 0;  // tests whose budget ran out
    int64_t core_k = 0;          // the last core: its k, vertices and edges
    int64_t core_vertices = 0;
    int64_t core_edges = 0;
    double reduce_seconds = 0.0;  // pruning to the cores
    double cut_seconds = 0.0;     // the density tests and their checks
};

struct exact_search_settings {
    // Safe points (step_poll.h) the first budgeted test may pass before it is
    // given up; it doubles with every test given up. Unset: 4 times the
    // core's 3n + 2m list and vertex visits, counted in safe points. 0 gives
    // the first test up at its start (the next budget is 1).
    std::optional<int64_t> first_flow_budget;
};

// `start_set` (ids of the whole graph, with `start_edges` edges between
// them) is the set to start from; `core` is a k-core of the graph with
// k <= ceil(its density), pruned further here; `shares`, when not empty,
// holds for each edge of `core` (edge_ids order) the share of its smaller
// endpoint in a solver's assignment, the first round's start.
exact_outcome prove_densest(dense_core core, std::vector<int32_t> start_set, int64_t start_edges,
                            const round_observer& after_round = {}, const std::vector<double>& shares = {},
                            const exact_search_settings& settings = {});

// The most memory prove_densest takes for a core of this size (the core is
// copied while it is pruned), in bytes: the figure to check against a
// budget before the core is extracted.
uint64_t cut_memory_bytes(int64_t core_vertices, int64_t core_edges);
