// Reading a graph for `densest` in any of the formats it accepts, and
// turning it into the compact simple graph the rest of the program works
// on.
//
// Formats: the solvers' own "n m" header format; plain or SNAP-style edge
// lists (comments, arbitrary non-negative ids or vertex names, extra
// columns, CSV quoting, a header line of field names); Matrix Market
// coordinate files, whose vertices are the rows that occur in entries; and
// bin32, pairs of little-endian 32-bit ids. Any text format may be
// gzip-compressed. GML and GraphML are recognised and refused with a way to
// convert them. Whatever the format, self-loops and repeated pairs (in
// either orientation) are dropped and counted, so that the density of a
// vertex set is its edge count over its vertex count.
//
// The input is read a batch at a time and every batch is parsed on all
// threads (see text_batches.h); the result does not depend on the number
// of threads or on where the batches and blocks are cut, and the first
// problem in the order of the file is the one reported.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "graph_weights.h"
#include "simple_graph.h"

// snap: an edge list whose first line may be a count line "N M", as auto
// reads one; edge_list reads every line as a record.
// bin32w: bin32 records each followed by a weight (README, "Weights").
enum class input_format { automatic, native, edge_list, snap, matrix_market, bin32, bin32w };

// The names of --format: "auto", "native", "edgelist", "snap", "mtx",
// "bin32", "bin32w".
bool parse_format_name(const std::string& text, input_format& format);
// A name for summaries: "native", "edge list", "Matrix Market", "bin32".
const char* format_description(input_format format);

// What the fields of an edge list are: integer ids, vertex names, or
// (auto) ids unless some field is not one.
enum class label_mode { automatic, numeric, names };
// "auto", "numeric", "string".
bool parse_label_mode(const std::string& text, label_mode& mode);

// How the fields of an edge-list line are separated: by runs of blanks, or
// by one delimiter byte each (blanks inside a field are then part of it,
// and trimmed at its ends); auto: told once from the first data lines.
enum class field_delimiter { automatic, blank, comma, tab, semicolon };
// "auto", "blank", "," (or "comma"), "tab" (or a tab byte), ";" (or
// "semicolon").
bool parse_delimiter(const std::string& text, field_delimiter& delimiter);
// For the JSON summary: "blank", ",", "tab", ";".
const char* delimiter_name(field_delimiter delimiter);
// For the text summary: "blank-separated", "comma-separated", ...
const char* delimiter_description(field_delimiter delimiter);

// Whether an edge list's first record line holds column names: yes, no,
// or (auto) as its content and the rest of the file tell.
enum class header_mode { automatic, yes, no };
// "auto", "yes", "no".
bool parse_header_mode(const std::string& text, header_mode& mode);

struct conversion_counts {
    int64_t records = 0;          // edge records read (entries of a Matrix Market file)
    // Weighted, their weights are not dropped: a self-loop's goes to its
    // vertex, a repeated pair's to the pair's edge.
    int64_t self_loops = 0;       // records u u, dropped
    int64_t repeated_pairs = 0;   // records of a pair seen before in either orientation, dropped
    int64_t comment_lines = 0;    // edge-list lines starting with # or %
    // Records with a field after their two endpoints (a weight, a time), ignored.
    int64_t extra_field_records = 0;
    // An edge list's first line "N M" with M the number of records after
    // it and N enough vertices for their ids.
    bool count_header_skipped = false;
    // An edge list's first line of field names ("source,target").
    bool header_line_skipped = false;
};

// What an edge list's first record line was read as: "column names",
// "counts" or "edge".
const char* first_line_reading(const conversion_counts& counts);

// The names of a labelled edge list's vertices, back to back.
struct vertex_names {
    std::string bytes;
    std::vector<uint64_t> starts;  // n + 1 entries
    std::string_view name(int64_t u) const {
        const size_t b = static_cast<size_t>(starts[static_cast<size_t>(u)]);
        return std::string_view(bytes).substr(b, static_cast<size_t>(starts[static_cast<size_t>(u) + 1]) - b);
    }
    bool empty() const { return starts.empty(); }
};

struct loaded_graph {
    simple_graph graph;  // the simple graph: ascending lists, each edge in both
    int64_t n = 0;
    int64_t m = 0;
    input_format format = input_format::native;  // the format that was read
    bool gzip = false;
    conversion_counts counts;
    // The original id of each vertex when the input was relabelled (edge
    // lists, in ascending order of id; Matrix Market files with rows in no
    // entry, in row order); empty otherwise, when vertex u's original id is
    // id_base + u.
    std::vector<uint64_t> labels;
    uint64_t id_base = 0;
    // A labelled edge list: the name of each vertex, in byte order of the
    // names (labels is then empty).
    vertex_names names;
    // An edge list: the delimiter its fields were cut at, and the fields of
    // its first record line when that line was skipped (column names or a
    // count header).
    field_delimiter delimiter = field_delimiter::blank;
    std::vector<std::string> first_line_fields;
    // The weights read with the graph; none unless weights were asked for.
    graph_weights weights;
};

inline uint64_t original_id(const loaded_graph& input, int64_t u) {
    return input.labels.empty() ? input.id_base + static_cast<uint64_t>(u) : input.labels[static_cast<size_t>(u)];
}

// The vertex as the input named it: its name, or its original id.
std::string vertex_text(const loaded_graph& input, int64_t u);

struct read_options {
    input_format format = input_format::automatic;
    label_mode labels = label_mode::automatic;
    field_delimiter delimiter = field_delimiter::automatic;
    header_mode header = header_mode::automatic;
    int threads = 1;
    // Where the text is cut into blocks for the threads, and into batches
    // that are read at a time; tests make them tiny so that cuts fall
    // inside lines, numbers and line breaks. 0: the defaults.
    size_t block_bytes = 0;
    size_t batch_bytes = 0;
    // Runs between the last read and the check that a regular file held
    // still (tests change the file there).
    std::function<void()> after_read;
    // Runs before each batch and after each read of a stream (input_bytes.h):
    // a caller that throws there ends the reading.
    std::function<void()> between_reads;
    // When set, counts the bytes read from the input as they come (input_bytes.h).
    std::atomic<uint64_t>* bytes_read = nullptr;
    // Read the weights (README, "Weights"): an edge list's third field, or
    // the column `weight_column` names (its 1-based number, or its name in
    // the header line); a Matrix Market file's values; a native file's
    // third number on each edge line. Repeated pairs add their weights and
    // a self-loop's weight goes to its vertex.
    bool weighted = false;
    std::string weight_column;
};

// Checks a --weight-column: "" (the third field), a column number N >= 3
// (1-based, at most max_record_fields) or a name; the problem, or "".
std::string weight_column_problem(const std::string& column);

// Reads everything from `fd`, inflating it when it is gzip data (bin32 is
// read as it is), in the requested format (or the detected one), and
// simplifies it. Input that cannot be used raises std::runtime_error (or,
// for a native file's reference lines, std::invalid_argument /
// std::out_of_range) with a message that names the line; a graph too large
// for the memory left raises std::runtime_error("out of memory: ...") with
// both sizes, before the allocation. A regular file that changed while it
// was read is refused, and so are GML and XML text under auto and
// edgelist, with a message that names a conversion.
loaded_graph load_graph(int fd, const read_options& options);
