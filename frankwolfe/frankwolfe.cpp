// frankwolfe_solver: the Frank-Wolfe solver; it takes no density period.
#include "entry.h"
#include "frankwolfe_steps.h"

int main(int argc, char** argv) { return run_program(argc, argv, {"frankwolfe_solver", false, frankwolfe_run}); }
