// The Frank-Wolfe solver of frankwolfe_solver, as steps a front end can
// compose: set-up, one iteration's core, and the report block.
#pragma once

#include <cstdint>
#include <vector>

#include "graph.h"
#include "utilities.h"

struct frankwolfe_state {
    std::vector<double> x;          // 2m arc weights, 0.5 at the start
    std::vector<double> direction;  // 2m entries, each 0 or 1
    std::vector<double> load_sum;   // n: loads of x0 + x1 + ... + xi, never reset
    double best_density = 0.0;
    double best_sorting_density = 0.0;
};

// Uniform start and the loads of x0; nothing is evaluated yet.
frankwolfe_state frankwolfe_setup(const adjacency_list& graph, int64_t n, int64_t m);
// Direction, step 2 / (i + 2), and the loads of the new x added to the sum.
void frankwolfe_iteration_core(const adjacency_list& graph, frankwolfe_state& state, int64_t i);
struct frankwolfe_evaluation {
    double peel = 0.0;   // the load-guided peeling's density
    double sweep = 0.0;  // the sorted sweep's density
};

// Both evaluations of the load sum after iteration i; raises the two best
// densities. A record, when given, learns where its evaluation found its
// best density.
frankwolfe_evaluation frankwolfe_evaluate(const adjacency_list& graph, frankwolfe_state& state, int64_t n, int64_t m,
                                          int64_t i, peeling_record* peel_record, peeling_record* sweep_record);

// Both evaluations of iteration i and its block of report lines.
void frankwolfe_report(const adjacency_list& graph, frankwolfe_state& state, int64_t n, int64_t m,
                       int64_t iterations, bool has_reference, int64_t i, int64_t start_ns, int64_t end_ns);

