// fista_solver: the FISTA solver with its iteration core on one thread.
#include "entry.h"
#include "fista_steps.h"
#include "serial_core.h"

void fista(const adjacency_list& graph, long long iterations, long long n, long long m, int density_period,
           bool has_reference) {
    fista_run(graph, iterations, n, m, density_period, has_reference, serial_initial_loads, serial_iteration_core);
}

program_definition this_program() { return {"fista_solver", true, fista}; }
