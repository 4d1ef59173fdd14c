// The Frank-Wolfe solver of frankwolfe_solver, as steps a front end can
// compose: set-up, one iteration's core, the evaluations, and the run loop
// that reports after every iteration.
#pragma once

#include <cstdint>
#include <vector>

#include "graph.h"
#include "run_options.h"
#include "utilities.h"

struct frankwolfe_state {
    std::vector<double> x;          // 2m arc weights, 0.5 at the start
    std::vector<double> direction;  // 2m entries, each 0 or 1
    std::vector<double> load_sum;   // n: loads of x0 + x1 + ... + xi, never reset
    double best_density = 0.0;
    double best_sorting_density = 0.0;
};

// Uniform start and the loads of x0; nothing is evaluated yet.
frankwolfe_state frankwolfe_setup(const adjacency_list& graph);
// Direction, step 2 / (i + 2), and the loads of the new x added to the sum.
void frankwolfe_iteration_core(const adjacency_list& graph, frankwolfe_state& state, int64_t i);
struct frankwolfe_evaluation {
    double peel = 0.0;   // the load-guided peeling's density
    double sweep = 0.0;  // the sorted sweep's density
};

// Both evaluations of the load sum after iteration i; raises the two best
// densities. A record, when given, learns where its evaluation found its
// best density.
frankwolfe_evaluation frankwolfe_evaluate(const adjacency_list& graph, frankwolfe_state& state, int64_t i,
                                          peeling_record* peel_record, peeling_record* sweep_record);

// Set-up, then per iteration i = 1, 2, ...: the clock, the core, the clock
// (the reported time covers the core only), both evaluations, and the
// report block of the load sum divided by i.
void frankwolfe_run(const graph_input& input, const run_options& options);
