// The edges of the found set (both ends in it), and the text of the
// --edges file: one edge per line, its two ends as the input named them,
// separated by a tab.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "input_formats.h"

// The pairs u < v of the graph with both ends in `set` (ascending ids, no
// repeats), in ascending order of u, then v.
std::vector<std::pair<int32_t, int32_t>> edges_among(const simple_graph& graph, const std::vector<int32_t>& set);

// A vertex's name as a field of the edge file: quoted (RFC 4180, a double
// quote inside written twice) when the edge-list reader would otherwise
// read it differently: a field starting with a double quote, with a blank
// at either end, or holding a comma or a semicolon (which could make the
// file look comma- or semicolon-separated). Names hold no tab or line
// break, so a tab always separates the two ends.
std::string edge_field(std::string_view name);

// Writes the edges of `set`, one "u<TAB>v" line each, or "u<TAB>v<TAB>rank"
// with a rank above 0 (the top sets); the caller checks the stream for
// errors.
void write_set_edges(std::FILE* out, const loaded_graph& input, const std::vector<int32_t>& set, int rank = 0);
