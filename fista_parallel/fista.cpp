// fista_parallel_solver: the FISTA solver with its loops divided among
// OpenMP threads; set-up, evaluation and report are the serial program's.
#include "entry.h"
#include "fista_steps.h"
#include "parallel_core.h"

void fista(const adjacency_list& graph, long long iterations, long long n, long long m, int density_period,
           bool has_reference) {
    fista_run(graph, iterations, n, m, density_period, has_reference, parallel_initial_loads,
              parallel_iteration_core);
}

program_definition this_program() { return {"fista_parallel_solver", true, fista}; }
