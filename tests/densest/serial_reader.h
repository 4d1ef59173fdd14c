// A straightforward serial reader of densest's formats, the reference the
// tests and the fuzz target hold the parallel reader to: the whole input in
// one string, one line after the other, std::map and std::set instead of
// tables and sorting, and the solvers' own reader for native files. It
// follows the rules the README states, written anew and plainly, so that a
// fault in the fast reader's bookkeeping (blocks, batches, line numbers,
// relabelling, the deferred decisions about the first line) shows as a
// difference.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input_formats.h"

namespace serial_reference {

// What a reading gives, in a form both readers can be put in.
struct reading {
    std::string error;  // the message, empty when the input was taken
    std::string format;
    bool gzip = false;
    int64_t n = 0;
    int64_t m = 0;
    std::vector<std::vector<int32_t>> lists;  // ascending
    std::vector<std::string> vertices;        // as the input names each vertex
    bool names = false;
    int64_t records = 0;
    int64_t self_loops = 0;
    int64_t repeated_pairs = 0;
    int64_t comment_lines = 0;
    int64_t extra_field_records = 0;
    bool count_header_skipped = false;
    bool header_line_skipped = false;
    std::string delimiter;                       // an edge list's: "blank", ",", "tab", ";"
    std::vector<std::string> first_line_fields;  // of a first line skipped
    // Weighted: the scale, the units of each list entry (lists' shape), and
    // of each vertex; all empty otherwise.
    uint64_t scale = 1;
    std::vector<std::vector<uint64_t>> list_weights;
    std::vector<uint64_t> vertex_weights;

    bool operator==(const reading& other) const;
};

// The reference reading of `bytes`; `weighted` as --weighted, the weight
// in field `weight_field` (from 0) of an edge list or the native format's
// lines "u v w".
reading read(const std::string& bytes, input_format format, label_mode labels,
             field_delimiter delimiter = field_delimiter::automatic, header_mode header = header_mode::automatic,
             bool weighted = false, size_t weight_field = 2);

// The same form for a graph the parallel reader loaded.
reading describe(const loaded_graph& graph);

// load_graph on `bytes`, from a memory file (a regular file, read in
// parallel) or through a pipe (a stream); errors become the message.
reading load(const std::string& bytes, const read_options& options, bool through_pipe);

// A line for failure messages: the first difference between two readings.
std::string difference(const reading& expected, const reading& got);

}  // namespace serial_reference
