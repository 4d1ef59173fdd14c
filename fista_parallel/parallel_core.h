// The parallel FISTA iteration core of fista_parallel_solver.
#pragma once

#include "fista_steps.h"

// The starting loads as one parallel region over the vertices.
void parallel_initial_loads(const adjacency_list& graph, fista_state& state);
// Steps 2 to 5 of one iteration (listed in fista_steps.h): three parallel
// regions (loads and gradient step, projection and extrapolation, saving
// the iterate), with the momentum step between them on the calling thread.
fista_momentum parallel_iteration_core(const adjacency_list& graph, fista_state& state);

