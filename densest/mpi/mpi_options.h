// densest-mpi's command line: densest's options (options.h) that apply when
// the graph is spread over ranks, their extra checks, and the help text.
#pragma once

#include "options.h"

// Throws usage_problem for an option densest-mpi does not take (the
// certified gap's, the trace) and for an output that names the input.
void check_mpi_options(const options& settings);

extern const char* const mpi_help_text;

// Exit status when the core that must hold every densest set does not fit
// rank 0's memory (the bounds certified so far are printed).
constexpr int core_too_large_status = 4;
