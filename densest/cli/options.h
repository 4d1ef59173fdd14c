// densest's command line: the options, their checks and the help text.
#pragma once

#include <cstdint>
#include <string>

#include "certified_run.h"
#include "input_formats.h"
#include "solve.h"

// The largest --threads: more threads than this never help the solvers,
// and each one reserves its stack in the address space.
constexpr int max_thread_option = 1024;

// A gap target is a relative gap, (upper - lower) / upper, never above 1:
// a larger target (2 meant as 2 %?) would be met before the first iteration.
bool usable_gap(double gap);

struct options {
    std::string file;  // empty: standard input
    input_format format = input_format::automatic;
    label_mode labels = label_mode::automatic;
    field_delimiter delimiter = field_delimiter::automatic;
    header_mode header = header_mode::automatic;
    bool weighted = false;        // --weighted
    std::string weight_column;    // --weight-column: a number or a name; empty: the third field
    std::string vertex_weights;   // --vertex-weights FILE
    // The solve's settings (solve.h) and their defaults.
    solver_kind solver = solve_settings{}.solver;
    int64_t iterations = solve_settings{}.iterations;
    double gap = solve_settings{}.gap;
    bool exact = true;           // false once --gap asks for the certified gap only
    uint64_t memory_budget = 0;  // bytes the exact mode's cut may take; 0: what the machine has available
    double time_limit = 0.0;  // seconds from the program's start (reading included); 0: none
    int threads = 0;          // 0: chosen from the graph, or OMP_NUM_THREADS
    std::string output;       // "-": standard output
    std::string trace;
    std::string edges;        // the set's edges; "-": standard output
    // Several regions instead of the single set: the density decomposition
    // (all its levels, or the densest `levels`), or the top `top` sets.
    bool decompose = false;
    int64_t levels = 0;  // 0: all
    int64_t top = 0;     // 0: not asked
    bool json = false;
    bool quiet = false;   // no progress
    bool silent = false;  // no progress and no notes
    bool help = false;
    bool version = false;
};

// What is wrong with the command line, for a one-line message (exit 2).
struct usage_problem {
    std::string message;
};

// Throws usage_problem.
options parse_options(int argc, char** argv);

extern const char* const help_text;

const char* solver_name(solver_kind solver);
