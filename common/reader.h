// Reading one graph and its optional reference loads from a file descriptor
// (standard input in the programs).
//
// Input: a header "n m", then 2m endpoint tokens, then one reference load per
// line. Tokens follow the rules of formatted stream extraction: white space
// is skipped, an optional sign and decimal digits form the token, and it ends
// at the first other character. Input outside the model's limits is refused
// with a std::runtime_error whose message names the problem and the input
// line; a reference line that is not a number raises std::invalid_argument
// or std::out_of_range with "stod" in the message.
#pragma once

#include <cstdint>
#include <vector>

#include "graph.h"

constexpr int64_t max_vertex_count = 2147483647;  // vertex ids are 32-bit signed
constexpr int64_t max_edge_count = int64_t{1} << 30;  // largest arc id 2m - 1 is 32-bit signed

struct graph_input {
    adjacency_list graph;
    int64_t n = 0;
    int64_t m = 0;
    bool has_reference = false;
};

// Reads everything up to the end of input. `reference` is replaced by n
// zeros once the edge list has been read, then filled from the reference
// lines.
graph_input read_graph_input(int fd, std::vector<double>& reference);
