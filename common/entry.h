// The program entry shared by the three solvers: argument checks, reading
// the graph, the start-up lines and the one solver call. Each program's own
// `main` hands run_program the program's definition.
#pragma once

#include "run_options.h"

struct program_definition {
    const char* name;           // used in messages
    bool reads_density_period;  // the FISTA programs take a second argument
    solver_function solve;
    // The threads the solver will run on (the parallel program's OpenMP
    // count), checked against what can be started before anything is read;
    // null for the serial programs.
    int (*thread_count)() = nullptr;
};

// Exit status: 0 after a run, 1 for input that cannot be used or memory
// that cannot be had, 2 for a usage error.
int run_program(int argc, char** argv, const program_definition& program);

// Parses an argument as strtol in base 10 would (leading blanks, optional
// sign, digits up to the first other character, 0 without digits). Returns
// false when the value does not fit a 32-bit signed int.
bool parse_int_argument(const char* text, int& value);
