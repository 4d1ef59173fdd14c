// Reading a graph for `densest` in any of the formats it accepts, and
// turning it into the simple graph the solvers work on.
//
// Formats: the solvers' own "n m" header format; plain or SNAP-style edge
// lists (comments, arbitrary non-negative ids, extra columns); Matrix Market
// coordinate files, whose vertices are the rows that occur in entries. Any
// of them may be gzip-compressed. GML and GraphML are recognised and
// refused with a way to convert them. Whatever the format, self-loops and
// repeated pairs (in either orientation) are dropped and counted, so that
// the density of a vertex set is its edge count over its vertex count.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graph.h"

enum class input_format { automatic, native, edge_list, matrix_market };

// The names of --format: "auto", "native", "edgelist" (or "snap"), "mtx".
bool parse_format_name(const std::string& text, input_format& format);
// A name for summaries: "native", "edge list", "Matrix Market".
const char* format_description(input_format format);

struct conversion_counts {
    int64_t records = 0;          // edge records read (entries of a Matrix Market file)
    int64_t self_loops = 0;       // records u u, dropped
    int64_t repeated_pairs = 0;   // records of a pair seen before in either orientation, dropped
    int64_t comment_lines = 0;    // edge-list lines starting with # or %
    // An edge list's first line "N M" with M the number of records after
    // it and N enough vertices for their ids.
    bool count_header_skipped = false;
};

struct loaded_graph {
    adjacency_list graph;  // the simple graph
    int64_t n = 0;
    int64_t m = 0;
    input_format format = input_format::native;  // the format that was read
    bool gzip = false;
    conversion_counts counts;
    // The original id of each vertex when the input was relabelled (edge
    // lists; Matrix Market files with rows in no entry, in row order);
    // empty otherwise, when vertex u's original id is id_base + u.
    std::vector<uint64_t> labels;
    uint64_t id_base = 0;
};

inline uint64_t original_id(const loaded_graph& input, int64_t u) {
    return input.labels.empty() ? input.id_base + static_cast<uint64_t>(u) : input.labels[static_cast<size_t>(u)];
}

// Reads everything from `fd`, decompresses it when it starts with the gzip
// magic bytes, reads it in the requested format (or the detected one) and
// simplifies it. Input that cannot be used raises std::runtime_error (or,
// from the native reader, std::invalid_argument / std::out_of_range) with a
// message that names the line; std::bad_alloc when memory runs out. A
// regular file that changed while it was read is refused (see
// read_everything, which runs `after_read`), and so are GML and XML text
// under auto and edgelist, with a message that names a conversion.
loaded_graph load_graph(int fd, input_format requested, const std::function<void()>& after_read = {});

// The format `text` (already decompressed) is read as under --format auto:
// Matrix Market when it starts with the %%MatrixMarket banner; native when
// its first line is "n m" followed by exactly m lines of two ids below n
// (and nothing after them but one-number reference lines); otherwise an
// edge list.
input_format detect_format(const std::string& text);
