// The runs of region_runs.h.
#include "region_runs.h"

#include <omp.h>

#include <chrono>
#include <optional>

#include "memory_limit.h"
#include "parallel_peeling.h"
#include "region_check.h"
#include "step_poll.h"
#include "thread_choice.h"
#include "weighted_decomposition.h"
#include "weighted_top_densest.h"

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// What the runs share: the threads and the stop check (also at the safe
// points inside the steps). `prove` runs the rounds, given the figures (for
// the peeling's seconds), a check to call between levels or sets, the
// run's start and the stop check itself (for the certified runs).
template <typename Rounds>
region_run_figures run_rounds(const simple_graph& graph, const solve_settings& settings, Rounds&& prove) {
    const auto start = clock_type::now();
    const auto limit_start = settings.limit_from.value_or(start);
    region_run_figures figures;
    choose_threads(settings.threads, solver_kind::fista_parallel, edge_count(graph));
    figures.threads = omp_get_max_threads();
    const stop_check should_stop = [&]() -> std::optional<stop_reason> {
        if (settings.stop_requested && settings.stop_requested()) return stop_reason::interrupt;
        if (settings.time_limit > 0.0 && seconds_since(limit_start) >= settings.time_limit)
            return stop_reason::time_limit;
        return std::nullopt;
    };
    std::optional<stop_reason> asked;
    {
        const step_poll_scope polls(stop_poll(should_stop, asked));
        // Between the levels too, so that a run of many small ones stops.
        const auto go_on = [&] {
            if (asked) return false;
            asked = should_stop();
            return !asked;
        };
        try {
            prove(figures, go_on, start, should_stop);
        } catch (const step_abandoned&) {
            // Given up inside the peeling: nothing is proved.
        }
    }
    if (asked) figures.stopped_by = *asked;
    figures.seconds = seconds_since(start);
    return figures;
}

// The graph's peeling on the run's threads, its seconds in `figures`.
peeling_outcome peel_graph(const simple_graph& graph, region_run_figures& figures, clock_type::time_point start) {
    parallel_peeling_settings peeling;
    peeling.threads = figures.threads;
    peeling_outcome peel = peel_in_parallel(graph, peeling).peel;
    figures.peel_seconds = seconds_since(start);
    return peel;
}

// The certified gap for a level or set whose cut does not fit the budget
// (or, with only the certified gap asked, for every top set), as the
// single set falls back to it.
region_limits limits_for(const solve_settings& settings, const stop_check& should_stop, bool gap_only) {
    region_limits limits;
    limits.cut_memory_budget =
        settings.cut_memory_budget != 0 ? settings.cut_memory_budget : available_memory_bytes();
    limits.gap_only = gap_only;
    limits.certified = [&settings, should_stop](const simple_graph& graph) {
        certified_result run = certified_run(graph, settings.solver, settings.iterations, settings.gap, {}, should_stop);
        return bounded_set{std::move(run.best_set), run.last.upper};
    };
    return limits;
}

}  // namespace

decomposition_result decompose_graph(const simple_graph& graph, const graph_weights& weights,
                                     const solve_settings& settings, int64_t most_levels,
                                     const level_progress& progress) {
    decomposition_result out;
    out.found.level_of.assign(static_cast<size_t>(vertex_count(graph)), 0);
    out.run = run_rounds(graph, settings, [&](region_run_figures& figures, const auto& go_on, auto start,
                                              const stop_check& should_stop) {
        const level_observer after_level = [&](const density_level& level) {
            if (progress) progress(level, seconds_since(start));
            return go_on();
        };
        // With weights the first level peels by weighted degree itself.
        out.found = weighted(weights) ? weighted_decompose(graph, weights, most_levels, after_level)
                                      : decompose(graph, peel_graph(graph, figures, start), most_levels, after_level,
                                                  limits_for(settings, should_stop, false));
    });
    const std::string problem = decomposition_problem(graph, weights, out.found);
    if (!problem.empty()) throw solve_fault("internal error: the decomposition does not recount: " + problem);
    return out;
}

top_sets_result find_top_sets(const simple_graph& graph, const graph_weights& weights, const solve_settings& settings,
                              int64_t count, const set_progress& progress) {
    top_sets_result out;
    out.run = run_rounds(graph, settings, [&](region_run_figures& figures, const auto& go_on, auto start,
                                              const stop_check& should_stop) {
        const set_observer after_set = [&](const dense_set& set) {
            if (progress) progress(set, seconds_since(start));
            return go_on();
        };
        // With weights each round peels the graph left itself
        // (weighted_top_densest.h), so there is no peeling of its own.
        out.found = weighted(weights) ? weighted_top_densest_sets(graph, weights, count, after_set)
                                      : top_densest_sets(graph, peel_graph(graph, figures, start), count, after_set,
                                                         limits_for(settings, should_stop, !settings.exact));
    });
    const std::string problem = top_sets_problem(graph, weights, out.found);
    if (!problem.empty()) throw solve_fault("internal error: the top sets do not recount: " + problem);
    return out;
}
