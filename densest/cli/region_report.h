// What densest writes for the dense regions (--decompose, --levels, --top):
// the --output file, one "vertex<TAB>level" or "vertex<TAB>rank" line per
// vertex placed (the vertex as the input named it, quoted as in the edges
// file, in the vertices' order), and the summary: a few aligned lines with
// the first levels or sets, or one JSON object with all of them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "input_formats.h"
#include "options.h"
#include "region_runs.h"

// Per vertex its level or rank (1 the densest), 0 when it has none.
std::vector<int32_t> rank_of_vertices(int64_t n, const top_sets& found);

// Writes a line for each vertex with a rank; the caller checks the stream.
void write_vertex_ranks(std::FILE* out, const loaded_graph& input, const std::vector<int32_t>& rank);

struct region_summary {
    std::string input_name;
    const loaded_graph* input = nullptr;
    const options* settings = nullptr;
    double read_seconds = 0.0;
    // One of the two, as asked.
    const decomposition_result* levels = nullptr;
    const top_sets_result* sets = nullptr;
    int stop_signal = 0;
};

void print_region_text_summary(std::FILE* out, const region_summary& s);
void print_region_json_summary(std::FILE* out, const region_summary& s);
