// The readers of the formats, for load_graph. Each takes the input's text
// batch by batch (bin32 its bytes) and fills `result` with the simple
// graph, its labels and the counts; problems raise the exceptions
// load_graph describes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input_bytes.h"
#include "input_formats.h"
#include "text_batches.h"
#include "vertex_ids.h"

struct reader_settings {
    int threads = 1;
    size_t block_bytes = 0;
    label_mode labels = label_mode::automatic;
    field_delimiter delimiter = field_delimiter::automatic;
    header_mode header = header_mode::automatic;
    uint64_t input_bytes = 0;  // the size of a regular file read as it is; 0 for a stream
    // Weighted records: the field (from 0) that holds an edge-list
    // record's weight, or the name of its column in the header line.
    bool weighted = false;
    size_t weight_field = 2;
    std::string weight_column_name;
};

// --format native: the solvers' token rules and messages.
void read_native(text_batches& text, const reader_settings& settings, loaded_graph& result);
// Edge lists, `format` being automatic, edge_list or snap. Under automatic,
// a file that has the native shape ("n m", then exactly m lines of two ids
// below n, then one-number lines) is read as native instead; under
// automatic and snap, a count header may be skipped.
void read_edge_list(text_batches& text, const reader_settings& settings, input_format format, loaded_graph& result);
// Under --labels auto an integer id is digits without a leading zero, so
// that its text is the id's and it names the same vertex in a labelled
// file.
bool canonical_id(std::string_view field, uint64_t& value);

// Part of an edge list's lines, after its first record line, read under
// the rules read_edge_list applies to them (the same block reading), for a
// reader that takes its own part of a file and decides the first line and
// the format with the other parts: blocks of [begin, end) (whole lines,
// followed by 16 readable bytes) are read on `threads`, and their results
// are appended to `part`, in order.
struct edge_part_rules {
    label_mode labels = label_mode::automatic;
    field_delimiter delimiter = field_delimiter::blank;  // as decided
    bool native_shape = false;  // follow the native shape (--format auto)
    int threads = 1;
    size_t block_bytes = size_t{512} << 10;
};
// The native shape of a run of lines: lines of two ids (edge lines), then
// lines of one field (reference loads), blank lines anywhere. Line indices
// count from the run's first line.
struct edge_part_shape {
    bool broken = false;  // a line of neither kind, or an edge line after a one-field line
    bool one_field_lines = false;
    int64_t edge_lines = 0;
    uint64_t largest = 0;    // of the ids on edge lines
    int64_t tail_start = 0;  // the line after the last edge line
    int64_t tail_bad = -1;   // the first line from there on that is no reference value
    int tail_problem = 0;    // its native_rules::reference_problem
};
// The shape of `first` (of `first_lines` lines) followed by `then`.
edge_part_shape follow_native_shape(const edge_part_shape& first, int64_t first_lines, const edge_part_shape& then);
struct edge_part {
    // Per block: two ids a record (records of names are not kept: `named`
    // says one was met), and how many of its first records are edge lines.
    std::vector<id_column> ids;
    std::vector<int64_t> edge_lines;
    int64_t lines = 0;   // a last one without a line break included
    int64_t breaks = 0;
    int64_t comments = 0;
    int64_t extra = 0;          // records with a field after their endpoints
    int64_t third_numbers = 0;  // records with a third field that is a number
    int64_t third_others = 0;
    bool named = false;
    int64_t error_index = -1;  // the line of the first problem (from 0), or -1
    std::string problem;
    edge_part_shape shape;
};
void read_edge_list_part(const char* begin, const char* end, const edge_part_rules& rules, edge_part& part);

void read_matrix_market(text_batches& text, const reader_settings& settings, loaded_graph& result);
void read_bin32(input_source& source, const reader_settings& settings, loaded_graph& result);

// The checks read_bin32 makes, for a reader that takes its own part of a
// bin32 file: the largest id of `count` records (the first of them record
// `first_record` of the input, from 0) and the first id too large; the
// messages read_bin32 gives; and whether ids up to `largest` in `records`
// records are dense (vertex u is then id u, and n the largest id + 1).
struct bin32_scan {
    uint32_t largest = 0;
    int64_t bad_record = -1;  // the first record with an id too large, or -1
    uint32_t bad_id = 0;
};
bin32_scan scan_bin32_records(const int32_t* pairs, size_t count, int64_t first_record);
[[noreturn]] void fail_bin32_id(const bin32_scan& found);
[[noreturn]] void fail_bin32_size(uint64_t bytes);
bool bin32_ids_are_dense(uint64_t largest, uint64_t records);

// Builds result.graph from the records (pairs of ids in [0, n)) and sets
// n, m and the counts of what was dropped; "the input holds no vertices"
// when n is 0, and the edge limit of the solvers.
// With `counted`, the list sizes were counted while reading
// (graph_builder.h). With `weights`, chunk k of the records has the
// weights (*weights)[k] (record_weights.h), and the graph's weights are
// set from them (released once placed).
class record_chunks;
struct list_sizes;
struct weight_run;
void finish_graph(loaded_graph& result, int64_t n, record_chunks& records, int threads,
                  list_sizes* counted = nullptr, std::vector<weight_run>* weights = nullptr);
// The same for records whose weights (their total checked) are at
// `scale` units per 1.
class record_weight_chunks;
void finish_weighted_graph(loaded_graph& result, int64_t n, record_chunks& records,
                           const record_weight_chunks& weights, uint64_t scale, int threads,
                           list_sizes* counted = nullptr);

// The rules of the native format that the auto-detected native reading
// shares with --format native: the header counts and the reference lines
// after the edges (the vertex memory: check_vertex_memory, memory_limit.h).
namespace native_rules {

// Checks a count of the header as the solvers' reader does ("input line L:
// the vertex count n 5000000000 is outside [0, 2147483647]").
void check_count(bool negative, uint64_t magnitude, int64_t line, const char* what, int64_t largest);
// Input of B bytes names at most B / 2 vertices in its edges and reference
// lines, so a vertex count above both 2^20 and B is refused ("input line
// L: the vertex count n N is more than B bytes of input can describe ..."):
// its arrays would take memory out of all proportion to the file (16 bytes
// a vertex and more). Checked before anything that size is allocated.
constexpr int64_t any_input_may_declare = int64_t{1} << 20;
void check_described_vertices(int64_t n, uint64_t bytes, int64_t line);
// Reference lines: every line after the one holding the last edge token.
// The first that is no number, or the (n + 1)-th, is refused with the
// solvers' messages (std::invalid_argument / std::out_of_range from
// "stod", std::runtime_error for too many).
class reference_lines {
public:
    explicit reference_lines(int64_t n) : n_(n) {}
    // One line (without its line break) at `line`.
    void take(const char* begin, const char* end, int64_t line);

private:
    int64_t n_;
    int64_t seen_ = 0;
    std::string scratch_;
};

// Whether [begin, end) reads as a reference value: 0 yes, 1 not a number,
// 2 out of the double range.
int reference_problem(const char* begin, const char* end, std::string& scratch);
[[noreturn]] void fail_reference(int problem, int64_t line);

}  // namespace native_rules
