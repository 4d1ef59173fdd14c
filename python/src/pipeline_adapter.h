// The Python module's one door into densest's pipeline: every call into the
// C++ program's code (reading files, making graphs simple, choosing threads,
// solving, checking the set) goes through the functions here, over plain
// types, so the bindings never depend on how the pipeline is put together.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A simple graph ready to solve, with the way back to the caller's vertex
// ids. Opaque: built and read only through the functions below.
struct pipeline_graph;
using graph_handle = std::shared_ptr<const pipeline_graph>;

// Memory that cannot be had, with the pipeline's message (the sizes needed
// and available).
struct out_of_memory : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What the graph is and how it was made simple.
struct graph_facts {
    int64_t n = 0;
    int64_t m = 0;       // edges of the simple graph
    std::string format;  // "native", "edge list", "Matrix Market", "bin32", or "edges" for arrays
    bool gzip = false;
    int64_t records = 0;         // edge records read
    int64_t self_loops = 0;      // records u u, dropped
    int64_t repeated_pairs = 0;  // records of a pair seen before in either orientation, dropped
    int64_t comment_lines = 0;
    bool count_header_skipped = false;
    bool named = false;  // the vertices have names (a labelled edge list), not ids
    // An edge list read from a file: the delimiter of its fields ("blank",
    // ",", "tab", ";"), what its first record line was read as ("column
    // names", "counts", "edge"), and the column names when it held them;
    // all empty otherwise.
    std::string delimiter;
    std::string first_line;
    std::vector<std::string> column_names;
    bool weighted = false;  // the graph carries edge or vertex weights
};

// Rows of vertex numbers, which the graph builder reads a block at a time,
// on several threads at once.
class record_rows {
public:
    virtual ~record_rows() = default;
    virtual int64_t rows() const = 0;
    // The 2 vertex numbers of each of rows [first, first + count), at the
    // pointer returned: `out` (room for 2 * count) or memory of its own.
    virtual const int32_t* numbers(int64_t first, int64_t count, int32_t* out) const = 0;
};

// The graph of `n` vertices and those rows (vertex numbers in [0, n)), made
// simple as the command line makes every input, on conversion_threads().
// `labels[u]` is vertex u's id (empty: u itself); `signed_labels` says the
// ids are int64 values stored as their bit patterns. std::runtime_error for
// n = 0 or too many edges, out_of_memory when the graph cannot fit in the
// memory available.
// With `weights`, row k's edge weighs weights[k] (a decimal, read as the
// command line reads a weight field); with `vertex_weights`, vertex u
// weighs vertex_weights[u]. A weight that cannot be used raises
// weight_refused.
graph_handle graph_from_rows(int64_t n, const record_rows& rows, std::vector<uint64_t> labels, bool signed_labels,
                             const std::vector<std::string>* weights = nullptr,
                             const std::vector<std::string>* vertex_weights = nullptr);

// A weight given for a row (or, with `vertex`, a vertex) that cannot be
// used; the message is the command line's ("weight '-1' is negative; ...").
struct weight_refused : std::invalid_argument {
    weight_refused(const std::string& message, int64_t at, bool of_vertex)
        : std::invalid_argument(message), index(at), vertex(of_vertex) {}
    int64_t index;
    bool vertex;
};

// The graph's weights: the scale (units per 1), the units of each edge of
// edge_ids / edge_names, in that order, and the vertices of weight above 0
// (as vertex_text names them: the id, the name, or for a graph from rows
// its vertex number) with their units.
struct weights_view {
    uint64_t scale = 1;
    std::vector<uint64_t> edges;
    std::vector<std::pair<std::string, uint64_t>> vertices;
};
weights_view weights_of(const pipeline_graph& graph);

// The threads reading and making simple use: as many as a run may use.
int conversion_threads();

// A read given up because its caller asked to stop.
struct read_stopped {};

// Reads a graph file as `densest --format FORMAT --delimiter DELIMITER
// --header HEADER FILE` does (FORMAT: auto, native, edgelist, snap, mtx,
// bin32; DELIMITER: auto, ',', tab, ';', blank; HEADER: auto, yes, no).
// std::invalid_argument for an unknown name, or a delimiter or header
// given for a format that is no edge list; std::runtime_error naming the
// file (and the line) for input that cannot be used; out_of_memory, also
// when the reading has taken more than `memory_budget` bytes (0: what the
// machine has available at the start), as far as the memory the process
// holds tells, which is looked at before each batch and after each read of
// a stream. `stop_requested` is asked there too: true gives the read up
// (read_stopped). `fd` stays open.
// `weights` as `densest --weighted --weight-column C --vertex-weights F`.
struct file_weights {
    bool weighted = false;
    std::string weight_column;   // empty: the third field
    std::string vertex_weights;  // a file of vertex weights; empty: none
};
graph_handle graph_from_file(int fd, const std::string& name, const std::string& format,
                             const std::string& delimiter, const std::string& header, uint64_t memory_budget = 0,
                             const std::function<bool()>& stop_requested = {}, const file_weights& weights = {});

// The version of densest, whose pipeline this is.
std::string pipeline_version();

graph_facts facts_of(const pipeline_graph& graph);
// Whether ids are int64 bit patterns (see graph_from_rows).
bool has_signed_ids(const pipeline_graph& graph);
// The edges of the simple graph as pairs of ids, 2m values, in ascending
// order of their vertices (a named graph: of their names, in edge_names).
std::vector<uint64_t> edge_ids(const pipeline_graph& graph);
std::vector<std::string> edge_names(const pipeline_graph& graph);
// 1 for each vertex without an edge, else 0.
std::vector<char> isolated_vertices(const pipeline_graph& graph);

struct solve_request {
    bool exact = true;                 // prove the optimum (the exact mode); false: the certified gap only
    std::optional<double> gap;         // the certified run's gap target; none: the command line's default
    std::string solver;                // "fista", "fista-parallel", "frankwolfe"; empty: the command line's default
    std::optional<int> threads;        // at most this many threads; none: as the command line chooses
    std::optional<double> time_limit;  // seconds from the start of the solve; none: no limit
    // Bytes the exact mode's minimum cuts may take; none: what the machine
    // has available. A core whose cut needs more falls back to the gap.
    std::optional<uint64_t> memory_budget;
    // Asked between solver steps; true stops the run with the best set so far.
    std::function<bool()> stop_requested;
};

struct solve_outcome {
    std::vector<uint64_t> vertices;  // the caller's ids of the densest set found, ascending
    std::vector<std::string> names;  // a named graph: the set's names instead, in byte order
    // The set's edges, each once, as pairs of the caller's ids back to back
    // (of names, in edge_names, for a named graph).
    std::vector<uint64_t> edge_ids;
    std::vector<std::string> edge_names;
    int64_t num = 0;                 // its density as a reduced fraction num / den
    int64_t den = 1;
    // A weighted run's density in the input's terms, reduced, whose parts
    // may pass 64 bits: decimal texts (empty when unweighted).
    std::string weighted_num;
    std::string weighted_den;
    double density = 0.0;
    double upper_bound = 0.0;  // no vertex set is denser
    bool optimal = false;      // density is proved to be the optimum
    double gap = 0.0;          // (upper_bound - density) / upper_bound
    int64_t iterations = 0;    // solver iterations (0 in the exact mode)
    int64_t rounds = 0;        // minimum cuts of the exact mode
    double seconds = 0.0;      // solving, from the start of solve()
    int threads = 1;
    std::string stopped_by;  // "optimal", "gap", "iterations", "interrupt" or "time"
    std::string fallback;    // why the exact mode gave way to the certified gap, or empty
};

// Solves as `densest` does with the same settings (solve.h). std::invalid_argument for
// settings out of range (with the command line's limits), std::runtime_error
// for a thread count that cannot be started, std::logic_error when the set
// found does not recount to its density (a fault, never seen), out_of_memory
// or std::bad_alloc when memory runs out.
solve_outcome solve(const pipeline_graph& graph, const solve_request& request);

// Several dense regions, as `densest --decompose` / `--levels L` / `--top K`
// find them (region_runs.h), with the same settings as solve() (threads,
// time_limit, memory_budget, stop_requested; the rest is not used).
struct region_outcome {
    struct region {
        int64_t num = 0;  // its density, reduced: edges (added, for a level) / vertices
        int64_t den = 1;
        int64_t edges = 0;
        // A weighted region's density and weight (w(E) + a, added for a
        // level) in the input's
        // terms, reduced, whose parts may pass 64 bits: decimal texts
        // (empty when unweighted; num / den then hold the density).
        std::string weighted_num;
        std::string weighted_den;
        std::string weight_num;
        std::string weight_den;
        std::vector<uint64_t> vertices;  // the caller's ids, ascending
        std::vector<std::string> names;  // a named graph: its names instead, in byte order
        // By a minimum cut; otherwise (its cut did not fit the memory
        // budget) `upper` bounds its density (region_fallback.h).
        bool proved = true;
        double upper = 0.0;
    };
    std::vector<region> regions;  // levels or sets, the densest first
    bool complete = false;        // every level; or (sets) no edge left after the last
    std::string stopped_by;       // "optimal", "interrupt", "time" or (a level not proved) "memory_budget"
    double seconds = 0.0;
    int threads = 1;
};

// At most `most` levels (0: all) of the density decomposition, or at most
// `most` top sets. Throws as solve().
region_outcome decompose(const pipeline_graph& graph, const solve_request& request, int64_t most);
region_outcome top_densest(const pipeline_graph& graph, const solve_request& request, int64_t most);
