// fista_solver: the FISTA solver with its iteration core on one thread.
#include "entry.h"
#include "fista_steps.h"
#include "serial_core.h"

namespace {

void fista(const graph_input& input, const run_options& options) {
    fista_run(input, options, {serial_initial_loads, serial_iteration_core});
}

}  // namespace

int main(int argc, char** argv) { return run_program(argc, argv, {"fista_solver", true, fista}); }
