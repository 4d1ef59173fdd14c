// The serial FISTA solver of fista_solver.
#pragma once

#include "fista_steps.h"

// Steps 2 to 5 of one iteration on the calling thread.
fista_momentum serial_iteration_core(const adjacency_list& graph, fista_state& state);

// Set-up, then `iterations` iterations, each followed by its report block.
void fista(const adjacency_list& graph, long long iterations, long long n, long long m, int density_period,
           bool has_reference);
