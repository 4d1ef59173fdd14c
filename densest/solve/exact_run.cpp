// The steps of exact_run.h.
#include "exact_run.h"

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <utility>

#include "dense_core.h"
#include "exact_search.h"
#include "parallel_peeling.h"
#include "step_poll.h"

namespace {

using clock_type = std::chrono::steady_clock;

// Runs the exact mode in three steps: peel the graph for a first set, check that the cut of its
// core fits the memory budget, then extract the core and cut until a round proves the optimum. The
// state sits in one result record, filled as the steps go, so an early return hands back what has
// been established so far. A stop reaches it in two ways: a check asked after a point, or a poll
// inside a step that throws step_abandoned.
double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// Writes stopped_by only when there is a reason to stop; an empty check means the run goes on.
bool asked_to_stop(const stop_check& should_stop, exact_run_result& result) {
    if (!should_stop) return false;
    const std::optional<stop_reason> asked = should_stop();
    if (!asked) return false;
    result.stopped_by = *asked;
    return true;
}

// Units are powers of 1024 with one decimal: 1572864 bytes gives "1.5 MiB", and 1000 stays "1000
// bytes".
std::string size_text(uint64_t bytes) {
    char text[48];
    const double b = static_cast<double>(bytes);
    if (bytes >= (uint64_t{1} << 30))
        std::snprintf(text, sizeof text, "%.1f GiB", b / 1073741824.0);
    else if (bytes >= (uint64_t{1} << 20))
        std::snprintf(text, sizeof text, "%.1f MiB", b / 1048576.0);
    else if (bytes >= (uint64_t{1} << 10))
        std::snprintf(text, sizeof text, "%.1f KiB", b / 1024.0);
    else
        std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    return text;
}

int64_t largest_degree(const simple_graph& graph) {
    int64_t largest = 0;
    for (int64_t u = 0; u < vertex_count(graph); ++u) largest = std::max(largest, degree(graph, u));
    return largest;
}

// A peeling given up part way leaves no set: the whole graph is the set.
void stop_before_peeled(const simple_graph& graph, exact_run_result& result, stop_reason asked) {
    // The division by n below relies on the graph having at least one vertex.
    const int64_t n = vertex_count(graph);
    result.stopped_by = asked;
    result.set.resize(static_cast<size_t>(n));
    std::iota(result.set.begin(), result.set.end(), 0);
    result.set_edges = edge_count(graph);
    result.density = reduced(result.set_edges, n);
    result.found_by = set_source::whole_graph;
}

}  // namespace

exact_run_result exact_run(const simple_graph& graph, uint64_t cut_memory_budget, const point_observer& observe,
                           const stop_check& should_stop, const step_observer& began) {
    exact_run_result result;
    const auto start = clock_type::now();
    // The lower bound is read from result.density, so that field must be up to date before each
    // call.
    const auto hand_out = [&](int64_t iteration, double upper) {
        result.last.iteration = iteration;
        result.last.seconds = seconds_since(start);
        result.last.lower = to_double(result.density);
        result.last.upper = upper;
        result.last.gap = relative_gap(result.last.lower, upper);
        if (observe) observe(result.last);
    };

    // The stop check is also asked at the safe points inside the steps.
    std::optional<stop_reason> asked_inside;
    // The scope has to live until the function returns, since the peeling, the extraction and the
    // rounds all poll. The poll holds a reference to asked_inside, which is therefore declared
    // first.
    const step_poll_scope polls(stop_poll(should_stop, asked_inside));

    // 1. The peeling.
    parallel_peeling_settings peeling;
    peeling.threads = omp_get_max_threads();
    peeling_outcome peel;
    try {
        peel = peel_in_parallel(graph, peeling).peel;
    } catch (const step_abandoned&) {
        // The poll notes its reason before it throws, so asked_inside holds a value here.
        stop_before_peeled(graph, result, *asked_inside);
        result.peel_seconds = seconds_since(start);
        // A vertex of a set S has at most D neighbours in it, so 2|E(S)| <= D|S| and no density
        // exceeds D / 2. A triangle has D = 2 and meets the bound: 3 edges on 3 vertices is 1.
        hand_out(0, static_cast<double>(largest_degree(graph)) / 2.0);
        return result;
    }
    result.peel_seconds = seconds_since(start);
    result.set = std::move(peel.best_set);
    result.set_edges = peel.best_edges;
    result.density = peel.best;
    const double k_max = static_cast<double>(peel.max_core);

    // 2. The memory the cut of the core needs.
    result.core_k = core_order_for(result.density);
    result.core_vertices = peel.core_vertices[static_cast<size_t>(result.core_k)];
    result.core_edges = peel.core_edges[static_cast<size_t>(result.core_k)];
    result.cut_bytes_needed = cut_memory_bytes(result.core_vertices, result.core_edges);
    // This return comes before the first point, so the observer hears nothing from a run that
    // falls back and result.last keeps its defaults. A need equal to the budget still fits.
    if (result.cut_bytes_needed > cut_memory_budget) {
        result.fallback = exact_fallback{"the cut of the " + std::to_string(result.core_k) + "-core (" +
                                         std::to_string(result.core_vertices) + " vertices, " +
                                         std::to_string(result.core_edges) + " edges) needs " +
                                         size_text(result.cut_bytes_needed) + ", more than the memory budget of " +
                                         size_text(cut_memory_budget)};
        return result;
    }
    hand_out(0, k_max);
    if (asked_to_stop(should_stop, result)) return result;

    // 3. The core and the rounds.
    const auto begin = [&](exact_phase phase, int64_t round) {
        if (began) began(exact_step{phase, round});
    };
    begin(exact_phase::core, 0);
    auto clock = clock_type::now();
    dense_core core;
    try {
        core = extract_core(graph, peel.core_number, result.core_k);
    } catch (const step_abandoned&) {
        // The peeling's set and point stand.
        result.stopped_by = *asked_inside;
        result.reduce_seconds = seconds_since(clock);
        return result;
    }
    result.reduce_seconds = seconds_since(clock);
    // The density is stored first because hand_out reads it. A proof skips the stop check, so a
    // late stop cannot displace it; without a proof, a stop returns false, and otherwise the next
    // cut is announced.
    const round_observer after_round = [&](const exact_round& round) {
        result.density = round.density;
        hand_out(round.round, round.proved ? to_double(round.density) : k_max);
        if (round.proved || asked_to_stop(should_stop, result)) return round.proved;
        begin(exact_phase::cut, round.round + 1);
        return true;
    };
    begin(exact_phase::cut, 1);
    exact_outcome outcome = prove_densest(std::move(core), result.set, result.set_edges, after_round);
    // Covers a stop inside a round; one asked for between rounds was already recorded by
    // after_round.
    if (!outcome.proved && asked_inside) result.stopped_by = *asked_inside;
    result.proved = outcome.proved;
    // result.set still holds the peeling's set here, so the comparison must come before the move
    // below. A peeled set that the cuts merely confirm is credited to the peeling.
    result.found_by = outcome.set == result.set ? set_source::peeling : set_source::minimum_cut;
    result.density = outcome.density;
    result.set = std::move(outcome.set);
    result.set_edges = outcome.set_edges;
    result.rounds = outcome.rounds;
    if (outcome.rounds > 0) {  // else the core of step 2 is the last one
        result.core_k = outcome.core_k;
        result.core_vertices = outcome.core_vertices;
        result.core_edges = outcome.core_edges;
    }
    // Added to the extraction's time, not put in its place.
    result.reduce_seconds += outcome.reduce_seconds;
    result.cut_seconds = outcome.cut_seconds;
    if (result.proved) result.stopped_by = stop_reason::optimal;
    return result;
}
