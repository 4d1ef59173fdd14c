// The summary densest prints at the end of a run: a few aligned lines for
// people, or one JSON object for scripts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "certified_run.h"
#include "input_formats.h"
#include "options.h"
#include "solve.h"

struct run_summary {
    std::string input_name;
    const loaded_graph* input = nullptr;
    const options* settings = nullptr;
    double read_seconds = 0.0;
    const solve_result* solved = nullptr;
    const std::vector<std::string>* set_ids = nullptr;  // the set's original ids or names, ascending
    int stop_signal = 0;  // the signal that stopped the run (or came after it was complete), or 0
};

// "gap", "iterations", "interrupt", "time" or "optimal".
const char* stop_reason_name(stop_reason reason);

// The version of the program, from the build.
extern const char* const densest_version;

// Write the summary to `out`; the caller checks the stream for errors.
void print_text_summary(std::FILE* out, const run_summary& s);
void print_json_summary(std::FILE* out, const run_summary& s);
