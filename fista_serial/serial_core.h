// The serial FISTA iteration core of fista_solver.
#pragma once

#include "fista_steps.h"

// Steps 2 to 5 of one iteration (listed in fista_steps.h) on the calling thread.
fista_momentum serial_iteration_core(const adjacency_list& graph, fista_state& state);

