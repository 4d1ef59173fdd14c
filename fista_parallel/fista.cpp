// fista_parallel_solver: the FISTA solver with its loops divided among
// OpenMP threads; set-up, evaluation and report are the serial program's.
#include <omp.h>

#include "entry.h"
#include "fista_steps.h"
#include "parallel_core.h"

namespace {

void fista(const graph_input& input, const run_options& options) {
    fista_run(input, options, {parallel_initial_loads, parallel_iteration_core});
}

int openmp_threads() { return omp_get_max_threads(); }

}  // namespace

int main(int argc, char** argv) {
    return run_program(argc, argv, {"fista_parallel_solver", true, fista, openmp_threads});
}
