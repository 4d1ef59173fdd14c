// fista_parallel_solver: the FISTA solver with its loops divided among
// OpenMP threads; set-up, evaluation and report are the serial program's.
#include <omp.h>

#include "entry.h"
#include "fista_steps.h"
#include "parallel_core.h"

void fista(const adjacency_list& graph, long long iterations, long long n, long long m, int density_period,
           bool has_reference) {
    fista_run(graph, iterations, n, m, density_period, has_reference, parallel_initial_loads,
              parallel_iteration_core);
}

int openmp_threads() { return omp_get_max_threads(); }

program_definition this_program() { return {"fista_parallel_solver", true, fista, openmp_threads}; }
