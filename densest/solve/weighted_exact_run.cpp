// The steps of weighted_exact_run.h.
#include "weighted_exact_run.h"

#include <algorithm>
#include <chrono>
#include <numeric>
#include <optional>
#include <string>
#include <utility>

#include "step_poll.h"
#include "weighted_core.h"
#include "weighted_peeling.h"
#include "weighted_search.h"

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// A bound that needs no peeling: a set's weight is at most the sum of its vertices' weighted
// degrees, own weights included, so its density cannot exceed the largest of them.
uint64_t largest_weighted_degree(const simple_graph& graph, const graph_weights& weights) {
    uint64_t largest = 0;
    for (int64_t u = 0; u < vertex_count(graph); ++u) {
        uint64_t d = vertex_weight(weights, static_cast<size_t>(u));
        for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a)
            d += edge_weight(weights, static_cast<size_t>(a));
        largest = std::max(largest, d);
    }
    return largest;
}

}  // namespace

double weighted_density_value(const weight_fraction& f) {
    return static_cast<double>(f.num) / static_cast<double>(f.den);
}

exact_run_result weighted_exact_run(const simple_graph& graph, const graph_weights& weights,
                                    uint64_t cut_memory_budget, const point_observer& observe,
                                    const stop_check& should_stop) {
    exact_run_result result;
    const auto start = clock_type::now();
    const auto in_units = [&](uint64_t units) {
        return weighted_density_value(weighted_density_fraction(units, 1, weights.scale));
    };
    // No upper bound: the density is proved, and is its own.
    const auto hand_out = [&](int64_t iteration, std::optional<double> upper) {
        result.last.iteration = iteration;
        result.last.seconds = seconds_since(start);
        // The reduced fraction of units gives the same shown fraction as
        // the set's units over its size.
        result.last.lower = weighted_density_value(weighted_density_fraction(
            static_cast<uint64_t>(result.density.num), result.density.den, weights.scale));
        // Without an upper bound the lower one serves for both, which makes the gap zero.
        result.last.upper = upper.value_or(result.last.lower);
        result.last.gap = relative_gap(result.last.lower, result.last.upper);
        if (observe) observe(result.last);
    };
    const auto asked_to_stop = [&] {
        if (!should_stop) return false;
        const std::optional<stop_reason> asked = should_stop();
        // Besides answering, this records the reason in the result, so callers can return at once.
        if (asked) result.stopped_by = *asked;
        return asked.has_value();
    };
    std::optional<stop_reason> asked_inside;
    const step_poll_scope polls(stop_poll(should_stop, asked_inside));

    // 1. The peeling; given up part way, the whole graph is the set.
    weighted_peeling_outcome peel;
    try {
        peel = peel_min_weighted_degree(graph, weights);
    } catch (const step_abandoned&) {
        result.stopped_by = *asked_inside;
        result.set.resize(static_cast<size_t>(vertex_count(graph)));
        std::iota(result.set.begin(), result.set.end(), 0);
        result.set_units = total_weight_units(graph, weights);
        result.set_edges = edge_count(graph);
        result.density = reduced(static_cast<int64_t>(result.set_units), vertex_count(graph));
        result.found_by = set_source::whole_graph;
        result.peel_seconds = seconds_since(start);
        hand_out(0, in_units(largest_weighted_degree(graph, weights)));
        return result;
    }
    result.peel_seconds = seconds_since(start);
    // Just the set is moved out; peel.core_number is still needed to size and extract the core.
    result.set = std::move(peel.best_set);
    result.set_units = peel.best_units;
    result.density = peel.best;
    // In a densest set each vertex has a weighted degree of at least the density, or removing it
    // would give a denser set. So the highest core value bounds the optimum; it stays the upper
    // bound until a round proves the density.
    const double upper = in_units(peel.max_core);

    // 2. The memory the cut of the core needs.
    const uint64_t k = weighted_core_order_for(result.density, peel.pruned_below);
    // The core is measured before it is built, so that one too large for the budget costs no
    // memory for its extraction.
    const core_size size = weighted_core_size(graph, peel.core_number, k);
    result.core_k = static_cast<int64_t>(k);
    result.core_vertices = size.vertices;
    result.core_edges = size.edges;
    result.cut_bytes_needed = weighted_cut_memory_bytes(size.vertices, size.edges);
    // This return comes before the first point is handed out, so the observer hears nothing from a
    // run that falls back. The result keeps the peeling's set and the sizes of the core that did
    // not fit; a need equal to the budget still goes ahead.
    if (result.cut_bytes_needed > cut_memory_budget) {
        result.fallback = exact_fallback{"the cut of the weighted core of " + std::to_string(k) + " units (" +
                                         std::to_string(size.vertices) + " vertices, " +
                                         std::to_string(size.edges) + " edges) needs " +
                                         std::to_string(result.cut_bytes_needed) +
                                         " bytes, more than the memory budget of " +
                                         std::to_string(cut_memory_budget)};
        return result;
    }
    hand_out(0, upper);
    if (asked_to_stop()) return result;

    // 3. The core and the rounds.
    auto clock = clock_type::now();
    weighted_core core = extract_weighted_core(graph, weights, peel.core_number, k);
    result.reduce_seconds = seconds_since(clock);
    const round_observer after_round = [&](const exact_round& round) {
        // hand_out reads result.density, so the round's density has to be stored first. result.set
        // keeps the peeling's set until the rounds are over.
        result.density = round.density;
        hand_out(round.round, round.proved ? std::nullopt : std::optional<double>(upper));
        // A proved round ends the matter without asking for a stop, so a late request cannot put
        // its reason on a finished proof. Otherwise false tells the search to stop.
        return round.proved || !asked_to_stop();
    };
    weighted_outcome outcome =
        prove_weighted_densest(std::move(core), result.set, result.set_units, k, after_round);
    // A stop between rounds was already recorded by asked_to_stop; this covers one noticed inside
    // a step.
    if (!outcome.proved && asked_inside) result.stopped_by = *asked_inside;
    result.proved = outcome.proved;
    // The comparison needs both sets, so it must come before outcome.set is moved into the result.
    // An unchanged set is credited to the peeling even if a cut proved it.
    result.found_by = outcome.set == result.set ? set_source::peeling : set_source::minimum_cut;
    result.density = outcome.density;
    result.set = std::move(outcome.set);
    result.set_units = outcome.set_units;
    result.rounds = outcome.rounds;
    // With no round run, the figures of the core measured before extraction stand.
    if (outcome.rounds > 0) {
        result.core_k = static_cast<int64_t>(outcome.core_k);
        result.core_vertices = outcome.core_vertices;
        result.core_edges = outcome.core_edges;
    }
    // Added to, not assigned, because the time of the first extraction is already in it.
    result.reduce_seconds += outcome.reduce_seconds;
    result.cut_seconds = outcome.cut_seconds;
    if (result.proved) result.stopped_by = stop_reason::optimal;
    return result;
}
