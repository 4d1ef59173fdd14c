// What a solver program is asked to do, and the form of every solver: the
// input as the reader delivers it and the counts of the command line.
#pragma once

#include "reader.h"

struct run_options {
    long long iterations = 0;  // zero or negative: no iteration runs
    int density_period = 1;    // FISTA: peel every |density_period| iterations; never 0
};

using solver_function = void (*)(const graph_input& input, const run_options& options);
