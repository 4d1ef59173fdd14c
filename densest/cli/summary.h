// The summary densest prints at the end of a run: a few aligned lines for
// people, or one JSON object for scripts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "certified_run.h"
#include "exact_run.h"
#include "input_formats.h"
#include "options.h"

struct run_summary {
    std::string input_name;
    const loaded_graph* input = nullptr;
    const options* settings = nullptr;
    int threads = 1;
    double read_seconds = 0.0;
    const certified_result* run = nullptr;
    // The exact mode's result when it ran: the reported one, or (with a
    // fallback reason) the core that did not fit before the certified gap.
    const exact_run_result* exact = nullptr;
    int64_t set_edges = 0;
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
