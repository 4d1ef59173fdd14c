// The module's calls into densest's pipeline (see pipeline_adapter.h).
//
// solve() turns the module's request into the settings of densest's one
// solve (solve.h), runs it, and hands back its result over plain types.
#include "pipeline_adapter.h"

#include <omp.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "format_readers.h"
#include "graph_builder.h"
#include "input_formats.h"
#include "json_text.h"
#include "memory_check.h"
#include "options.h"
#include "region_report.h"
#include "region_runs.h"
#include "set_edges.h"
#include "simple_graph.h"
#include "solve.h"
#include "summary.h"
#include "thread_choice.h"
#include "thread_limit.h"
#include "vertex_weights_file.h"
#include "weight_text.h"

// Carries requests made in plain types into densest's graph building and solving code, and copies
// the results back out as plain types. A pipeline_graph is filled once, by graph_from_rows or
// graph_from_file, and is then read through const references by the solving and listing functions.
// solve, decompose and top_densest take the same path: settings_for checks the request,
// thread_count_guard notes the thread count, memory_told_apart runs the work, and vertex numbers
// are turned into the caller's ids or names. Refusals leave as exceptions, with a lack of memory
// kept as a type of its own.
struct pipeline_graph {
    loaded_graph input;
    // The labels are int64 bit patterns held in uint64_t. Only sort_ids acts on this: -1 is stored
    // as the largest uint64_t and would come last instead of first if the flag were lost. Graphs
    // read from a file keep false.
    bool signed_ids = false;
    // Set for graphs built from rows. weights_of then names a vertex by its number, and facts_of
    // reports the format "edges" and leaves out what only a text file has.
    bool from_records = false;
};

namespace {

using clock_type = std::chrono::steady_clock;

solver_kind solver_named(const std::string& name) {
    // Names are compared with what solver_name gives, so the spelling lives in one place. A new
    // solver_kind is refused until it is added to this list, and the message below lists the names
    // by hand.
    for (const solver_kind kind : {solver_kind::fista, solver_kind::fista_parallel, solver_kind::frankwolfe})
        if (name == solver_name(kind)) return kind;
    throw std::invalid_argument("unknown solver '" + name + "' (fista, fista-parallel, frankwolfe)");
}

// A call's thread count (0: the run chooses) as the threads that can be
// started now: a count from threads= or OMP_NUM_THREADS beyond them (their
// stacks do not fit a tight address space) is lowered to what can be, as
// for a conversion. The count is "at most", and fewer only take longer.
int startable_thread_count(int asked) {
    // Zero is passed on only when neither the call nor the environment names a count. With
    // OMP_NUM_THREADS set, a call without a count takes omp_get_max_threads() as its wish.
    if (asked <= 0 && std::getenv("OMP_NUM_THREADS") == nullptr) return 0;
    const int64_t wanted = asked > 0 ? asked : omp_get_max_threads();
    // The wish is the upper end and 1 the lower: with 8 wanted, 3 startable threads give 3, 20
    // give 8, and 0 still gives 1. The wish is at least 1 on both paths, which std::clamp needs
    // for its range to be valid.
    return static_cast<int>(std::clamp<int64_t>(startable_threads(), 1, wanted));
}

// The solve's settings for this request, within the command line's limits.
solve_settings settings_for(const solve_request& request) {
    solve_settings result;
    result.exact = request.exact;
    // An empty name keeps the default solver of solve_settings.
    if (!request.solver.empty()) result.solver = solver_named(request.solver);
    // The test is for presence, not value, so a gap given as 0 is checked and used like any other,
    // while an absent one leaves the default in place.
    if (request.gap) {
        if (!usable_gap(*request.gap))
            throw std::invalid_argument("gap needs a relative gap from 0 to 1, not " + shortest_number(*request.gap));
        result.gap = *request.gap;
    }
    if (request.threads) {
        if (*request.threads < 1 || *request.threads > max_thread_option)
            throw std::invalid_argument("threads needs a whole number from 1 to " + std::to_string(max_thread_option) +
                                        ", not " + std::to_string(*request.threads));
        result.threads = *request.threads;
    }
    // Runs after the range check, so that a count out of range is refused and not quietly lowered.
    // It also runs when the request names no count, to bring one from OMP_NUM_THREADS within
    // reach.
    result.threads = startable_thread_count(result.threads);
    if (request.time_limit) {
        // Written as "not above 0" so that NaN, which fails every comparison, is refused along
        // with zero and negative numbers; isfinite then refuses infinity.
        if (!(*request.time_limit > 0.0) || !std::isfinite(*request.time_limit))
            throw std::invalid_argument("time_limit needs a number of seconds above 0, not " +
                                        shortest_number(*request.time_limit));
        result.time_limit = *request.time_limit;
    }
    if (request.memory_budget) {
        // Zero is an error here, unlike in graph_from_file, where it stands for the memory that is
        // left.
        if (*request.memory_budget == 0)
            throw std::invalid_argument("memory_budget needs a number of bytes above 0, not 0");
        result.cut_memory_budget = *request.memory_budget;
    }
    result.stop_requested = request.stop_requested;
    return result;
}

// Ids compare as the caller's values: int64 bit patterns as signed numbers.
void sort_ids(std::vector<uint64_t>& ids, bool signed_ids) {
    if (signed_ids)
        std::sort(ids.begin(), ids.end(),
                  [](uint64_t a, uint64_t b) { return static_cast<int64_t>(a) < static_cast<int64_t>(b); });
    else
        std::sort(ids.begin(), ids.end());
}

// The OpenMP thread count of the calling thread is left as it was found:
// the interpreter's other users of the runtime keep theirs.
struct thread_count_guard {
    // Read when the guard is constructed, so the guard has to be declared before the step that may
    // change the count. The destructor puts the count back on a normal return and when an
    // exception passes through.
    int saved = omp_get_max_threads();
    ~thread_count_guard() { omp_set_num_threads(saved); }
};

// The pipeline says "out of memory: ..." (with the sizes) before an
// allocation it cannot have; that is memory, not bad input.
template <class Step>
auto memory_told_apart(Step&& step) -> decltype(step()) {
    // The step's own result is handed through. An exception that is not a runtime_error, such as
    // std::bad_alloc, is not caught here at all.
    try {
        return step();
    } catch (const std::runtime_error& error) {
        // rfind with position 0 matches only at the very start of the text. A message that already
        // had a file name in front would not be recognised, so this has to wrap the step before
        // any prefix is added.
        if (std::string(error.what()).rfind("out of memory", 0) == 0) throw out_of_memory(error.what());
        throw;
    }
}

// The weight `text` of row (or vertex) `index`, or weight_refused.
exact_weight exact_weight_of(const std::string& text, size_t index, bool vertex) {
    exact_weight weight;
    const weight_status status = parse_weight(text, weight);
    // The index and the vertex flag travel in the exception, so that the caller can tell which row
    // or vertex held the refused text.
    if (status != weight_status::ok)
        throw weight_refused(weight_problem(text, status), static_cast<int64_t>(index), vertex);
    return weight;
}

// The graph builder's chunks over rows of vertex numbers.
class row_chunks : public record_chunks {
public:
    // graph_from_rows divides row numbers by this same constant to place edge weights, so the
    // weight runs and the chunks of pairs stay lined up.
    static constexpr int64_t chunk_rows = int64_t{1} << 17;  // 1 MiB of pairs

    explicit row_chunks(const record_rows& rows) : rows_(rows) {}
    // Rounds up, so a partly filled last chunk counts: 131072 rows make 1 chunk, 131073 make 2,
    // and no rows make 0.
    size_t count() const override { return static_cast<size_t>((rows_.rows() + chunk_rows - 1) / chunk_rows); }
    const int32_t* pairs_of(size_t k, std::vector<int32_t>& scratch, size_t& pairs) const override {
        const int64_t first = static_cast<int64_t>(k) * chunk_rows;
        // The last chunk may be short: of 131073 rows, chunk 1 starts at row 131072 and holds 1
        // row. k must be below count(), or this number would be zero or negative and the resize
        // below would go wrong.
        const int64_t rows = std::min(chunk_rows, rows_.rows() - first);
        scratch.resize(2 * static_cast<size_t>(rows));
        pairs = static_cast<size_t>(rows);
        // scratch has room for two numbers per row. The pointer to read from is the one numbers()
        // returns, which is passed on as it is.
        return rows_.numbers(first, rows, scratch.data());
    }

private:
    // Only a reference is kept, so the rows must outlive this object.
    const record_rows& rows_;
};

}  // namespace

int conversion_threads() {
    // A conversion never fails for want of threads, as fewer only take
    // longer: a count from OMP_NUM_THREADS that cannot be started now is
    // lowered to what can be, and in a tight address space to at most two,
    // as by default (most_threads).
    int64_t most = 1;
    try {
        most = most_threads(0);
    } catch (const std::runtime_error&) {
        // The refusal of a count that cannot be started becomes a lower count here instead of
        // ending the conversion.
        most = startable_threads();
    }
    return static_cast<int>(address_space_is_tight() ? std::min<int64_t>(most, 2) : most);
}

graph_handle graph_from_rows(int64_t n, const record_rows& rows, std::vector<uint64_t> labels, bool signed_labels,
                             const std::vector<std::string>* weights, const std::vector<std::string>* vertex_weights) {
    auto graph = std::make_shared<pipeline_graph>();
    graph->input.format = input_format::edge_list;
    graph->input.counts.records = rows.rows();
    graph->input.labels = std::move(labels);
    graph->signed_ids = signed_labels;
    graph->from_records = true;
    row_chunks chunks(rows);
    std::vector<weight_run> runs;
    if (weights != nullptr) {
        // Checked before any weight is parsed, as each row needs exactly one weight.
        if (static_cast<int64_t>(weights->size()) != rows.rows())
            throw std::invalid_argument("weight= gives " + std::to_string(weights->size()) + " weights for " +
                                        std::to_string(rows.rows()) + " edges");
        // One run per chunk, filled in row order: row 131072 becomes the first weight of run 1,
        // just as it is the first pair of chunk 1.
        runs.resize(chunks.count());
        for (size_t k = 0; k < weights->size(); ++k)
            runs[k / static_cast<size_t>(row_chunks::chunk_rows)].push_back(exact_weight_of((*weights)[k], k, false));
    }
    memory_told_apart([&] {
        // An unweighted graph passes a null pointer and not empty runs. chunks and runs are locals
        // that are lent for the length of this call.
        finish_graph(graph->input, n, chunks, conversion_threads(), nullptr, weights != nullptr ? &runs : nullptr);
    });
    // Vertex weights come after finish_graph because they are added to the finished graph.
    if (vertex_weights != nullptr) {
        std::vector<std::pair<int64_t, exact_weight>> read;
        // Stops at the shorter of the list and n: texts past the last vertex are not parsed, and
        // vertices past the end of the list get no entry.
        for (size_t u = 0; u < vertex_weights->size() && static_cast<int64_t>(u) < n; ++u) {
            const exact_weight weight = exact_weight_of((*vertex_weights)[u], u, true);
            // A zero is still parsed, so malformed text is refused, but it adds no entry.
            if (weight.units != 0) read.emplace_back(static_cast<int64_t>(u), weight);
        }
        add_exact_vertex_weights(read, graph->input);
    }
    return graph;
}

weights_view weights_of(const pipeline_graph& graph) {
    const loaded_graph& input = graph.input;
    weights_view view;
    // Edge and vertex weights are returned as whole numbers that share this one scale.
    view.scale = input.weights.scale;
    // Each edge is taken from the list of its lower end only, the same walk as for_each_edge.
    // Entry i of view.edges therefore belongs to pair i of edge_ids or edge_names.
    if (has_edge_weights(input.weights))
        for (int64_t u = 0; u < input.n; ++u)
            for (int64_t e = input.graph.offsets[static_cast<size_t>(u)]; e < input.graph.offsets[static_cast<size_t>(u) + 1]; ++e)
                if (input.graph.neighbours[static_cast<size_t>(e)] > u) view.edges.push_back(edge_weight(input.weights, static_cast<size_t>(e)));
    if (has_vertex_weights(input.weights))
        for (int64_t u = 0; u < input.n; ++u)
            if (const uint64_t a = vertex_weight(input.weights, static_cast<size_t>(u)); a != 0)
                view.vertices.emplace_back(graph.from_records ? std::to_string(u) : vertex_text(input, u), a);
    return view;
}

graph_handle graph_from_file(int fd, const std::string& name, const std::string& format,
                             const std::string& delimiter, const std::string& header, uint64_t memory_budget,
                             const std::function<bool()>& stop_requested, const file_weights& weights) {
    read_options reading;
    reading.weighted = weights.weighted;
    reading.weight_column = weights.weight_column;
    // A column without weighted=True is refused, since it would otherwise have no effect and the
    // caller would get an unweighted graph unawares.
    if (!weights.weight_column.empty() && !weights.weighted)
        throw std::invalid_argument("weight_column chooses the column of the weights read with weighted=True");
    if (const std::string problem = weight_column_problem(weights.weight_column); !problem.empty())
        throw std::invalid_argument(problem);
    if (!parse_format_name(format, reading.format))
        throw std::invalid_argument("unknown format '" + format + "' (auto, native, edgelist, snap, mtx, bin32, bin32w)");
    if (!parse_delimiter(delimiter, reading.delimiter))
        throw std::invalid_argument("unknown delimiter '" + delimiter + "' (',', tab, ';', blank, auto)");
    if (!parse_header_mode(header, reading.header))
        throw std::invalid_argument("unknown header '" + header + "' (yes, no, auto)");
    // The automatic format counts as an edge list here, because it may turn out to be one once the
    // input is read.
    const bool edge_list = reading.format == input_format::automatic || reading.format == input_format::edge_list ||
                           reading.format == input_format::snap;
    // Both settings must be left automatic for the other formats: format "mtx" with a delimiter of
    // "," is refused before a byte is read.
    if (!edge_list && (reading.delimiter != field_delimiter::automatic || reading.header != header_mode::automatic))
        throw std::invalid_argument("delimiter and header need an edge list (format 'auto', 'edgelist' or 'snap')");
    reading.threads = conversion_threads();
    // The interpreter has no address-space limit for the reader to run into,
    // as the program has: an input that never ends would take every byte.
    const uint64_t budget = memory_budget != 0 ? memory_budget : memory_left_bytes();
    // Taken before the reading starts, so that what the process already holds is not charged to
    // the budget.
    const uint64_t held_before = resident_bytes();
    // Looked at every few milliseconds: a stream's reads are 64 KiB each.
    clock_type::time_point next_look{};
    // The lambda refers to locals of this function, so it may be called only while load_graph runs
    // below. It ends a reading by throwing through load_graph.
    reading.between_reads = [&] {
        // Asked on every call, ahead of the time check, so a stop does not wait for the next look
        // at memory.
        if (stop_requested && stop_requested()) throw read_stopped{};
        const auto now = clock_type::now();
        if (now < next_look) return;
        next_look = now + std::chrono::milliseconds(5);
        const uint64_t held = resident_bytes();
        // The first comparison guards the unsigned subtraction: if the process shrinks from 100
        // MiB to 90 MiB, the difference would wrap to a huge number and look like a budget
        // overrun.
        if (held > held_before && held - held_before > budget)
            throw out_of_memory("out of memory: the reading has taken more than the memory budget of " +
                                std::to_string(budget >> 20) + " MiB");
    };
    auto graph = std::make_shared<pipeline_graph>();
    // Memory is told apart before the file's name goes in front.
    try {
        memory_told_apart([&] { graph->input = load_graph(fd, reading); });
    } catch (const std::bad_alloc&) {
        // Must stand before the std::exception handler, which would otherwise catch bad_alloc and
        // turn it into a runtime_error.
        throw;
    } catch (const out_of_memory& error) {
        throw out_of_memory(name + ": " + error.what());
    } catch (const std::exception& error) {
        throw std::runtime_error(name + ": " + error.what());
    }
    // These weights come from a second file and are added to the loaded graph, so the graph has to
    // be read first. Errors from here carry the weight file's name, not the graph's.
    if (!weights.vertex_weights.empty()) {
        std::ifstream in(weights.vertex_weights, std::ios::binary);
        if (!in) throw std::runtime_error("cannot open " + weights.vertex_weights + ": " + std::strerror(errno));
        std::ostringstream text;
        text << in.rdbuf();
        try {
            add_vertex_weights(text.str(), graph->input);
        } catch (const std::exception& error) {
            throw std::runtime_error(weights.vertex_weights + ": " + error.what());
        }
    }
    return graph;
}

graph_facts facts_of(const pipeline_graph& graph) {
    const loaded_graph& input = graph.input;
    graph_facts facts;
    facts.n = input.n;
    facts.m = input.m;
    facts.weighted = weighted(input.weights);
    facts.format = graph.from_records ? "edges" : format_description(input.format);
    facts.gzip = input.gzip;
    facts.records = input.counts.records;
    facts.self_loops = input.counts.self_loops;
    facts.repeated_pairs = input.counts.repeated_pairs;
    facts.comment_lines = input.counts.comment_lines;
    facts.count_header_skipped = input.counts.count_header_skipped;
    facts.named = !input.names.empty();
    // graph_from_rows also sets the format to edge_list, so from_records has to be tested too;
    // otherwise a graph from rows would report a delimiter and a first line it never had.
    if (!graph.from_records && input.format == input_format::edge_list) {
        facts.delimiter = delimiter_name(input.delimiter);
        facts.first_line = first_line_reading(input.counts);
        // Column names are given only when the first line was skipped as a header; otherwise its
        // fields are data.
        if (input.counts.header_line_skipped) facts.column_names = input.first_line_fields;
    }
    return facts;
}

std::string pipeline_version() { return densest_version; }

bool has_signed_ids(const pipeline_graph& graph) { return graph.signed_ids; }

namespace {

// Calls take(u, w) for every edge u < w, in ascending order of u, then w.
template <class Take>
void for_each_edge(const simple_graph& lists, Take&& take) {
    for (int64_t u = 0; u < vertex_count(lists); ++u)
        for (int64_t a = lists.offsets[static_cast<size_t>(u)]; a < lists.offsets[static_cast<size_t>(u) + 1]; ++a)
            if (lists.neighbours[static_cast<size_t>(a)] > u) take(u, lists.neighbours[static_cast<size_t>(a)]);
}

}  // namespace

std::vector<uint64_t> edge_ids(const pipeline_graph& graph) {
    const loaded_graph& input = graph.input;
    // A flat list of pairs: edge i has its ends at 2i and 2i + 1, hence room for 2m ids. Within a
    // pair the lower vertex number comes first, whatever the ids are.
    std::vector<uint64_t> ids;
    ids.reserve(2 * static_cast<size_t>(input.m));
    for_each_edge(input.graph, [&](int64_t u, int64_t w) {
        ids.push_back(original_id(input, u));
        ids.push_back(original_id(input, w));
    });
    return ids;
}

std::vector<char> isolated_vertices(const pipeline_graph& graph) {
    const simple_graph& lists = graph.input.graph;
    std::vector<char> isolated(static_cast<size_t>(vertex_count(lists)));
    // Marks the vertices that edge_ids and edge_names cannot show, since those list only ends of
    // edges.
    for (int64_t u = 0; u < vertex_count(lists); ++u) isolated[static_cast<size_t>(u)] = degree(lists, u) == 0;
    return isolated;
}

std::vector<std::string> edge_names(const pipeline_graph& graph) {
    const loaded_graph& input = graph.input;
    std::vector<std::string> names;
    names.reserve(2 * static_cast<size_t>(input.m));
    for_each_edge(input.graph, [&](int64_t u, int64_t w) {
        names.push_back(vertex_text(input, u));
        names.push_back(vertex_text(input, w));
    });
    return names;
}

solve_outcome solve(const pipeline_graph& graph, const solve_request& request) {
    const loaded_graph& input = graph.input;
    const solve_settings settings = settings_for(request);
    // Stays alive to the end of the function, so the caller's thread count returns even if the
    // solve throws.
    const thread_count_guard keep_thread_count;
    solve_result solved = memory_told_apart([&] { return solve(input.graph, input.weights, settings); });
    solve_outcome outcome;
    outcome.num = solved.density.num;
    outcome.den = solved.density.den;
    // The weighted fraction is set only for a weighted solve; otherwise both texts stay empty.
    if (solved.weighted) {
        outcome.weighted_num = decimal_text(solved.weighted_density.num);
        outcome.weighted_den = decimal_text(solved.weighted_density.den);
    }
    outcome.density = solved.run.last.lower;
    outcome.upper_bound = solved.run.last.upper;
    outcome.gap = solved.run.last.gap;
    outcome.optimal = solved.optimal;
    outcome.iterations = solved.iterations;
    outcome.rounds = solved.rounds;
    outcome.seconds = solved.seconds;
    outcome.threads = solved.threads;
    outcome.stopped_by = stop_reason_name(solved.run.stopped_by);
    // Two things may be absent: the exact part of the result, and a fallback within it. The reason
    // is read only when both are there.
    if (solved.exact && solved.exact->fallback) outcome.fallback = solved.exact->fallback->reason;
    const std::vector<int32_t>& set = solved.run.best_set;
    const std::vector<std::pair<int32_t, int32_t>> edges = edges_among(input.graph, set);
    // Vertices are numbered in ascending order of their names.
    if (!input.names.empty()) {
        for (const int32_t u : set) outcome.names.push_back(vertex_text(input, u));
        // A graph with names fills names and edge_names and returns early, leaving vertices and
        // edge_ids empty. A graph without names does the reverse.
        outcome.edge_names.reserve(2 * edges.size());
        for (const auto& [u, w] : edges) {
            outcome.edge_names.push_back(vertex_text(input, u));
            outcome.edge_names.push_back(vertex_text(input, w));
        }
        return outcome;
    }
    outcome.edge_ids.reserve(2 * edges.size());
    for (const auto& [u, w] : edges) {
        outcome.edge_ids.push_back(original_id(input, u));
        outcome.edge_ids.push_back(original_id(input, w));
    }
    outcome.vertices.reserve(set.size());
    for (const int32_t u : set) outcome.vertices.push_back(original_id(input, u));
    // Only the vertex list is sorted. Sorting edge_ids the same way would tear its pairs apart.
    sort_ids(outcome.vertices, graph.signed_ids);
    return outcome;
}

namespace {

// The regions of a run in the caller's ids or names: per vertex its region
// (1 the densest, 0 none).
region_outcome regions_of(const pipeline_graph& graph, const std::vector<int32_t>& rank,
                          const std::vector<density_fraction>& densities, const std::vector<int64_t>& edges,
                          const region_run_figures& run) {
    const loaded_graph& input = graph.input;
    region_outcome outcome;
    // Sized before the vertices are handed out, as ranks are used as indexes below. edges must
    // hold an entry for each density.
    outcome.regions.resize(densities.size());
    for (size_t i = 0; i < densities.size(); ++i) {
        outcome.regions[i].num = densities[i].num;
        outcome.regions[i].den = densities[i].den;
        outcome.regions[i].edges = edges[i];
    }
    for (size_t u = 0; u < rank.size(); ++u) {
        if (rank[u] == 0) continue;
        // Ranks start at 1 and indexes at 0: a vertex of rank 3 goes to regions[2]. No rank may
        // exceed the number of densities.
        region_outcome::region& region = outcome.regions[static_cast<size_t>(rank[u]) - 1];
        if (!input.names.empty())
            region.names.push_back(vertex_text(input, static_cast<int64_t>(u)));
        else
            region.vertices.push_back(original_id(input, static_cast<int64_t>(u)));
    }
    // Vertices were added in order of their numbers, which need not be the order of the ids. On a
    // named graph these lists are empty and nothing changes.
    for (region_outcome::region& region : outcome.regions) sort_ids(region.vertices, graph.signed_ids);
    outcome.stopped_by = stop_reason_name(run.stopped_by);
    outcome.seconds = run.seconds;
    outcome.threads = run.threads;
    return outcome;
}

// On a weighted graph, a region's density and weight of `units` in the
// input's terms.
void weigh_region(const pipeline_graph& graph, region_outcome::region& region, uint64_t units, int64_t vertices) {
    const graph_weights& weights = graph.input.weights;
    // On an unweighted graph the four texts stay empty.
    if (!weighted(weights)) return;
    const weight_fraction density = weighted_density_fraction(units, vertices, weights.scale);
    // With a vertex count of 1 the same fraction gives the region's whole weight, in the same
    // scale as its density.
    const weight_fraction weight = weighted_density_fraction(units, 1, weights.scale);
    region.weighted_num = decimal_text(density.num);
    region.weighted_den = decimal_text(density.den);
    region.weight_num = decimal_text(weight.num);
    region.weight_den = decimal_text(weight.den);
}

}  // namespace

region_outcome decompose(const pipeline_graph& graph, const solve_request& request, int64_t most) {
    const solve_settings settings = settings_for(request);
    const thread_count_guard keep_thread_count;
    const decomposition_result found = memory_told_apart(
        [&] { return decompose_graph(graph.input.graph, graph.input.weights, settings, most); });
    // The levels are split into parallel lists for regions_of, where entry i of each describes the
    // same level.
    std::vector<density_fraction> densities;
    std::vector<int64_t> edges;
    for (const density_level& level : found.found.levels) {
        densities.push_back(level.density);
        edges.push_back(level.edges);
    }
    region_outcome outcome = regions_of(graph, found.found.level_of, densities, edges, found.run);
    // Has to follow regions_of, which creates the regions in level order; the figures it does not
    // know are filled in here.
    for (size_t i = 0; i < found.found.levels.size(); ++i) {
        weigh_region(graph, outcome.regions[i], found.found.levels[i].units, found.found.levels[i].vertices);
        outcome.regions[i].proved = found.found.levels[i].proved;
        outcome.regions[i].upper = found.found.levels[i].upper;
    }
    outcome.complete = found.found.complete;
    // Replaces the run's own reason once the request is met: with most = 3 and three levels found,
    // the answer is "optimal" even if complete is false. A most of 0 or less sets no limit, so
    // only complete counts then.
    if (found.found.complete || (most > 0 && static_cast<int64_t>(densities.size()) >= most))
        outcome.stopped_by = "optimal";
    else if (!found.found.levels.empty() && !found.found.levels.back().proved)
        outcome.stopped_by = "memory_budget";
    return outcome;
}

region_outcome top_densest(const pipeline_graph& graph, const solve_request& request, int64_t most) {
    const solve_settings settings = settings_for(request);
    const thread_count_guard keep_thread_count;
    const top_sets_result found =
        memory_told_apart([&] { return find_top_sets(graph.input.graph, graph.input.weights, settings, most); });
    std::vector<density_fraction> densities;
    std::vector<int64_t> edges;
    for (const dense_set& set : found.found.sets) {
        densities.push_back(set.density);
        edges.push_back(set.edges);
    }
    // The sets come as member lists, while regions_of wants a rank per vertex; rank_of_vertices
    // makes the change.
    region_outcome outcome = regions_of(graph, rank_of_vertices(vertex_count(graph.input.graph), found.found),
                                        densities, edges, found.run);
    for (size_t i = 0; i < found.found.sets.size(); ++i) {
        weigh_region(graph, outcome.regions[i], found.found.sets[i].units,
                     static_cast<int64_t>(found.found.sets[i].members.size()));
        outcome.regions[i].proved = found.found.sets[i].proved;
        outcome.regions[i].upper = found.found.sets[i].upper;
    }
    outcome.complete = found.found.no_edges_left;
    // Reaching the number asked for counts as done, as does running out of edges. With most = 5,
    // two sets found and edges left, the run's own reason stays. Unlike in decompose, a most of 0
    // has no meaning of its own here and counts as reached.
    if (found.found.no_edges_left || static_cast<int64_t>(densities.size()) >= most) outcome.stopped_by = "optimal";
    return outcome;
}
