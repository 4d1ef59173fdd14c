// The module's calls into densest's pipeline (see pipeline_adapter.h).
//
// solve() runs what `densest` runs with the same settings: by default the
// exact mode (peeling, the core that holds every densest set, minimum cuts
// until one proves the optimum), else, or when the core's cut does not fit
// in memory, the certified solver run to the gap target; then a recount of
// the set found. The fraction is the set's edge count over its vertex
// count, reduced.
#include "pipeline_adapter.h"

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "certified_run.h"
#include "density_fraction.h"
#include "exact_run.h"
#include "input_formats.h"
#include "json_text.h"
#include "memory_limit.h"
#include "options.h"
#include "summary.h"
#include "thread_choice.h"

struct pipeline_graph {
    loaded_graph input;
    bool signed_ids = false;
    bool from_records = false;
};

namespace {

using clock_type = std::chrono::steady_clock;

// Making a graph simple holds, per vertex, the bucket starts, the last
// bucket seen and the list offsets (20 bytes), and per record its two
// endpoints, its bucket entry and its keep flag (17 bytes). A graph whose
// demand is beyond what the machine can give now is refused before the
// first of these is allocated, instead of being killed by the kernel later.
void check_memory(int64_t n, int64_t records) {
    const double needed = 20.0 * static_cast<double>(n) + 17.0 * static_cast<double>(records);
    if (needed > static_cast<double>(available_memory_bytes())) throw std::bad_alloc();
}

solver_kind solver_named(const std::string& name) {
    for (const solver_kind kind : {solver_kind::fista, solver_kind::fista_parallel, solver_kind::frankwolfe})
        if (name == solver_name(kind)) return kind;
    throw std::invalid_argument("unknown solver '" + name + "' (fista, fista-parallel, frankwolfe)");
}

// The command line's options for these settings, within its limits.
options options_for(const solve_settings& settings) {
    options result;
    if (!settings.solver.empty()) result.solver = solver_named(settings.solver);
    if (settings.gap) {
        if (!(*settings.gap >= 0.0) || !std::isfinite(*settings.gap))
            throw std::invalid_argument("gap needs a number of at least 0, not " + shortest_number(*settings.gap));
        result.gap = *settings.gap;
    }
    if (settings.threads) {
        if (*settings.threads < 1 || *settings.threads > max_thread_option)
            throw std::invalid_argument("threads needs a whole number from 1 to " + std::to_string(max_thread_option) +
                                        ", not " + std::to_string(*settings.threads));
        result.threads = *settings.threads;
    }
    if (settings.time_limit) {
        if (!(*settings.time_limit > 0.0) || !std::isfinite(*settings.time_limit))
            throw std::invalid_argument("time_limit needs a number of seconds above 0, not " +
                                        shortest_number(*settings.time_limit));
        result.time_limit = *settings.time_limit;
    }
    return result;
}

// The edges with both ends in the set, counted from the lists.
int64_t edges_within(const loaded_graph& input, const std::vector<int32_t>& set) {
    std::vector<char> member(static_cast<size_t>(input.n), 0);
    for (const int32_t u : set) member[static_cast<size_t>(u)] = 1;
    int64_t edges = 0;
    for (const int32_t u : set)
        for (const list_entry& entry : list_of(input.graph, u))
            if (member[static_cast<size_t>(entry.first)] && entry.second % 2 == 0) ++edges;
    return edges;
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
    int saved = omp_get_max_threads();
    ~thread_count_guard() { omp_set_num_threads(saved); }
};

}  // namespace

graph_handle graph_from_records(int64_t n, std::vector<int32_t> records, std::vector<uint64_t> labels,
                                bool signed_labels) {
    check_memory(n, static_cast<int64_t>(records.size() / 2));
    auto graph = std::make_shared<pipeline_graph>();
    graph->input.format = input_format::edge_list;
    graph->input.counts.records = static_cast<int64_t>(records.size() / 2);
    graph->input.labels = std::move(labels);
    graph->signed_ids = signed_labels;
    graph->from_records = true;
    build_simple_graph(graph->input, n, records);
    return graph;
}

graph_handle graph_from_file(int fd, const std::string& name, const std::string& format) {
    input_format requested = input_format::automatic;
    if (!parse_format_name(format, requested))
        throw std::invalid_argument("unknown format '" + format + "' (auto, native, edgelist, snap, mtx)");
    auto graph = std::make_shared<pipeline_graph>();
    try {
        graph->input = load_graph(fd, requested);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        throw std::runtime_error(name + ": " + error.what());
    }
    return graph;
}

graph_facts facts_of(const pipeline_graph& graph) {
    const loaded_graph& input = graph.input;
    graph_facts facts;
    facts.n = input.n;
    facts.m = input.m;
    facts.format = graph.from_records ? "edges" : format_description(input.format);
    facts.gzip = input.gzip;
    facts.records = input.counts.records;
    facts.self_loops = input.counts.self_loops;
    facts.repeated_pairs = input.counts.repeated_pairs;
    facts.comment_lines = input.counts.comment_lines;
    facts.count_header_skipped = input.counts.count_header_skipped;
    return facts;
}

std::string pipeline_version() { return densest_version; }

bool has_signed_ids(const pipeline_graph& graph) { return graph.signed_ids; }

std::vector<uint64_t> edge_ids(const pipeline_graph& graph) {
    const loaded_graph& input = graph.input;
    // Arc 2e sits in the list of edge e's first endpoint, arc 2e + 1 in the
    // other's.
    std::vector<uint64_t> ids(2 * static_cast<size_t>(input.m));
    for (int64_t u = 0; u < input.n; ++u)
        for (const list_entry& entry : list_of(input.graph, u))
            ids[static_cast<size_t>(entry.second)] = original_id(input, u);
    return ids;
}

solve_outcome solve(const pipeline_graph& graph, const solve_settings& settings) {
    const loaded_graph& input = graph.input;
    options run = options_for(settings);
    run.exact = settings.exact;
    const auto start = clock_type::now();
    const thread_count_guard keep_thread_count;
    solve_outcome outcome;
    outcome.threads = choose_threads(run, input.m);

    const stop_check should_stop = [&]() {
        if (settings.stop_requested && settings.stop_requested()) return stop_reason::interrupt;
        if (run.time_limit > 0.0 && std::chrono::duration<double>(clock_type::now() - start).count() >= run.time_limit)
            return stop_reason::time_limit;
        return stop_reason::iterations;
    };
    // 1. The exact mode, as densest runs it by default; it falls back to
    //    the certified gap when the cut of the core does not fit in memory.
    std::vector<int32_t> set;
    stop_reason stopped_by = stop_reason::iterations;
    certified_point last;
    bool proved = false;
    if (run.exact) {
        exact_run_result exact = exact_run(input.graph, available_memory_bytes(), {}, should_stop);
        if (exact.fallback.empty()) {
            set = std::move(exact.set);
            stopped_by = exact.stopped_by;
            last = exact.last;
            proved = exact.proved;
            // The points are its rounds; it runs no solver iteration.
            outcome.rounds = exact.rounds;
            last.iteration = 0;
            // Its threads build the compact graph.
            outcome.threads = omp_get_max_threads();
        } else {
            outcome.fallback = exact.fallback;
            run.exact = false;
        }
    }
    // 2. Otherwise the certified run to the gap target: optimal only when
    //    its bounds meet.
    if (!run.exact) {
        certified_result result =
            certified_run(input.graph, input.n, input.m, run.solver, run.iterations, run.gap, {}, should_stop);
        set = std::move(result.best_set);
        stopped_by = result.stopped_by;
        last = result.last;
        proved = last.upper == last.lower;
    }
    outcome.seconds = std::chrono::duration<double>(clock_type::now() - start).count();

    // 3. The set recounted from the lists: its reduced fraction, which must
    //    be the density reported.
    const int64_t edges = edges_within(input, set);
    const int64_t size = static_cast<int64_t>(set.size());
    if (size == 0 || static_cast<double>(edges) / static_cast<double>(size) != last.lower)
        throw std::logic_error("internal error: the set found has " + std::to_string(size) + " vertices and " +
                               std::to_string(edges) + " edges, which is not the reported density");
    const density_fraction fraction = reduced(edges, size);
    outcome.num = fraction.num;
    outcome.den = fraction.den;
    outcome.density = last.lower;
    outcome.upper_bound = last.upper;
    outcome.gap = last.gap;
    outcome.optimal = proved;
    outcome.iterations = last.iteration;
    outcome.stopped_by = stop_reason_name(stopped_by);
    outcome.vertices.reserve(set.size());
    for (const int32_t u : set) outcome.vertices.push_back(original_id(input, u));
    sort_ids(outcome.vertices, graph.signed_ids);
    return outcome;
}
