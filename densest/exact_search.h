// The exact densest set: Dinkelbach rounds of the density test on the core.
//
// 1. Start from the density rho = p / q of a set already found.
// 2. Prune to the ceil(rho)-core (dense_core.h: it holds every densest set).
// 3. Cut at p / q (density_cut.h), and check the result independently
//    (density_certificate.h); a failed check throws certificate_fault.
// 4. If the cut exposes a set denser than p / q, its density becomes rho and
//    the search goes back to 2 (each round raises rho strictly, and there
//    are finitely many sets, so it ends). Otherwise rho is the optimum and
//    the cut's side is the largest densest set.
// The split of each round starts from the previous one's, rescaled, and the
// first from a solver's shares when they are given.
#pragma once

#include <cstdint>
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

struct exact_outcome {
    density_fraction density;   // the optimum, reduced
    std::vector<int32_t> set;   // the largest densest set: ids of the whole graph, ascending
    int64_t set_edges = 0;
    int64_t rounds = 0;         // density tests run
    int64_t core_k = 0;         // the last core: its k, vertices and edges
    int64_t core_vertices = 0;
    int64_t core_edges = 0;
    double reduce_seconds = 0.0;  // pruning to the cores
    double cut_seconds = 0.0;     // the density tests and their checks
};

// `start` is the density of some vertex set of the graph; `core` is a
// k-core of the graph with k <= ceil(start) (it is pruned further here);
// `shares`, when not empty, holds for each edge of `core` (edge_ids order)
// the share of its smaller endpoint in a solver's assignment.
exact_outcome prove_densest(dense_core core, density_fraction start, const std::vector<double>& shares = {});
