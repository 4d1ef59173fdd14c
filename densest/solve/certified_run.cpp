// FISTA and Frank-Wolfe runs with a certified interval around the optimum
// and the vertex set behind the lower bound.
#include "certified_run.h"

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

#include "fista_steps.h"
#include "frankwolfe_steps.h"
#include "parallel_core.h"
#include "serial_core.h"
#include "simple_graph.h"
#include "step_poll.h"
#include "utilities.h"

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

struct assignment_measure {
    double max_load = 0.0;
    double min_pair = infinity;
    bool unusable = false;  // a weight is negative or NaN: no bound follows
};

// The loads of the arc weights x, summed over each list in list order from
// 0 as the solvers sum them, and the smallest pair sum of an edge. The
// bound holds for nonnegative weights only, so a negative one (as the
// extrapolated FISTA point has) makes the point unusable. Maximum and
// minimum do not depend on the order they are taken in, so the loops may be
// split among threads.
assignment_measure measure_assignment(const adjacency_list& graph, const std::vector<double>& x, bool parallel) {
    const int64_t n = vertex_count(graph);
    const int64_t edges = static_cast<int64_t>(x.size() / 2);
    const double* w = x.data();
    double max_load = 0.0;
    double min_pair = infinity;
    bool unusable = false;
#pragma omp parallel for if (parallel) schedule(static) reduction(max : max_load) reduction(|| : unusable)
    for (int64_t u = 0; u < n; ++u) {
        double sum = 0.0;
        for (const list_entry& entry : list_of(graph, u)) sum += w[entry.second];
        if (std::isnan(sum)) unusable = true;
        if (sum > max_load) max_load = sum;
    }
#pragma omp parallel for if (parallel) schedule(static) reduction(min : min_pair) reduction(|| : unusable)
    for (int64_t e = 0; e < edges; ++e) {
        if (!(w[2 * e] >= 0.0) || !(w[2 * e + 1] >= 0.0)) unusable = true;
        const double pair = w[2 * e] + w[2 * e + 1];
        if (pair < min_pair) min_pair = pair;
    }
    return {max_load, min_pair, unusable};
}

double bound_of(const assignment_measure& measure, double load_divisor, double min_pair, int64_t terms) {
    if (measure.unusable) return infinity;
    return certified_upper_bound(measure.max_load / load_divisor, min_pair, terms);
}

int64_t longest_list(const adjacency_list& graph, int64_t n) {
    int64_t longest = 0;
    for (int64_t u = 0; u < n; ++u) longest = std::max(longest, degree(graph, u));
    return longest;
}

// The best density so far and the record of the evaluation that found it;
// a record is swapped in, not copied, so keeping it costs nothing.
struct best_set {
    double density = -infinity;
    peeling_record record;
    set_source found_by = set_source::whole_graph;
    int64_t found_at = 0;

    void offer(double candidate, peeling_record& evaluation, set_source by, int64_t iteration) {
        if (!(candidate > density)) return;
        density = candidate;
        std::swap(record, evaluation);
        found_by = by;
        found_at = iteration;
    }

    std::vector<int32_t> vertices() const {
        std::vector<int32_t> set(record.order.begin() + static_cast<std::ptrdiff_t>(record.best_removed),
                                 record.order.end());
        std::sort(set.begin(), set.end());
        return set;
    }
};

// Hands out the points and decides when to stop.
struct point_keeper {
    std::chrono::steady_clock::time_point start;  // of the set-up, the solvers' lists included
    double gap_target;
    const point_observer& observe;
    const stop_check& should_stop;
    certified_point last;
    bool recorded = false;
    int64_t upper_improved_at = 0;
    stop_reason stopped_by = stop_reason::iterations;

    point_keeper(std::chrono::steady_clock::time_point began, double target, const point_observer& observer,
                 const stop_check& check)
        : start(began), gap_target(target), observe(observer), should_stop(check) {}

    void note(int64_t iteration, double lower, double upper) {
        if (!recorded || upper < last.upper) upper_improved_at = iteration;
        recorded = true;
        last.iteration = iteration;
        last.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        last.lower = lower;
        last.upper = upper;
        last.gap = relative_gap(lower, upper);
    }

    // True when the run should stop here; stopped_by then says why.
    bool record(int64_t iteration, double lower, double upper) {
        note(iteration, lower, upper);
        // The stop request is read before the point is handed out, so one
        // that comes after a point was shown takes effect at the next one.
        const std::optional<stop_reason> asked = should_stop ? should_stop() : std::nullopt;
        if (observe) observe(last);
        if (last.gap <= gap_target) {
            stopped_by = stop_reason::gap;
            return true;
        }
        if (asked) {
            stopped_by = *asked;
            return true;
        }
        return false;
    }
};

// A step given up part way (step_poll.h): what the steps before found, as
// a last point when it differs from the last one handed out. Before the
// first evaluation that is the whole graph, whose every set has a density of
// at most half the largest degree.
void stop_part_way(point_keeper& keeper, best_set& best, int64_t n, int64_t m, int64_t iteration, double upper,
                   int64_t longest, std::optional<stop_reason> asked) {
    if (best.density == -infinity) {
        peeling_record whole;
        whole.order.resize(static_cast<size_t>(n));
        std::iota(whole.order.begin(), whole.order.end(), 0);
        best.offer(static_cast<double>(m) / static_cast<double>(n), whole, set_source::whole_graph, 0);
    }
    upper = std::min(upper, static_cast<double>(longest) / 2.0);
    if (!keeper.recorded || best.density != keeper.last.lower || upper < keeper.last.upper) {
        keeper.note(iteration, best.density, upper);
        if (keeper.observe) keeper.observe(keeper.last);
    }
    keeper.stopped_by = *asked;  // set by the poll that gave the step up
}

certified_result finish(const point_keeper& keeper, const best_set& best) {
    certified_result result;
    result.last = keeper.last;
    result.stopped_by = keeper.stopped_by;
    result.best_set = best.vertices();
    result.found_by = best.found_by;
    result.found_at = best.found_at;
    result.upper_improved_at = keeper.upper_improved_at;
    return result;
}

// Runs `steps(keeper, best, longest, upper, iteration)` with the run's safe
// points installed (step_poll.h); a step given up at one ends the run as
// stop_part_way says, with `upper` and `iteration` as the steps left them.
template <class Steps>
certified_result run_with_stops(const adjacency_list& graph, int64_t n, int64_t m, double gap_target,
                                const point_observer& observe, const stop_check& should_stop,
                                std::chrono::steady_clock::time_point began, Steps&& steps) {
    point_keeper keeper(began, gap_target, observe, should_stop);
    best_set best;
    std::optional<stop_reason> asked;
    const step_poll_scope polls(stop_poll(should_stop, asked));
    const int64_t longest = longest_list(graph, n);
    double upper = infinity;
    int64_t i = 0;
    try {
        steps(keeper, best, longest, upper, i);
    } catch (const step_abandoned&) {
        stop_part_way(keeper, best, n, m, i, upper, longest, asked);
    }
    return finish(keeper, best);
}

certified_result run_fista(const adjacency_list& graph, int64_t n, int64_t m, bool parallel, int64_t iterations,
                           double gap_target, const point_observer& observe, const stop_check& should_stop,
                           std::chrono::steady_clock::time_point began) {
    return run_with_stops(
        graph, n, m, gap_target, observe, should_stop, began,
        [&](point_keeper& keeper, best_set& best, int64_t longest, double& upper, int64_t& i) {
            const iteration_core_function core = parallel ? parallel_iteration_core : serial_iteration_core;
            fista_state state = fista_prepare(graph, converging_learning_rate(graph),
                                              parallel ? parallel_initial_loads : serial_initial_loads);
            peeling_record peel;
            peeling_record sweep;
            // The set-up evaluation again, recorded this time: the loads of the
            // start at scale 1 (y is x there).
            best.offer(current_density_recorded(graph, state.loads, state.x_out, n, m, 1, peel), peel, set_source::peeling, 0);
            const assignment_measure start = measure_assignment(graph, state.x_out, parallel);
            upper = bound_of(start, 1.0, start.min_pair, longest);
            if (keeper.record(0, best.density, upper)) return;

            for (i = 1; i <= iterations; ++i) {
                const fista_momentum momentum = core(graph, state);
                // Every iteration peels (period 1), which copies x into x_out.
                const fista_evaluation evaluation = fista_evaluate(graph, state, i, 1, &peel, &sweep);
                best.offer(evaluation.peel, peel, set_source::peeling, i);
                best.offer(evaluation.sweep, sweep, set_source::sweep, i);
                const assignment_measure x = measure_assignment(graph, state.x_out, parallel);
                upper = std::min(upper, bound_of(x, 1.0, x.min_pair, longest));
                state.t = momentum.t_next;
                if (keeper.record(i, best.density, upper)) return;
            }
        });
}

certified_result run_frankwolfe(const adjacency_list& graph, int64_t n, int64_t m, int64_t iterations,
                                double gap_target, const point_observer& observe, const stop_check& should_stop,
                                std::chrono::steady_clock::time_point began) {
    return run_with_stops(
        graph, n, m, gap_target, observe, should_stop, began,
        [&](point_keeper& keeper, best_set& best, int64_t longest, double& upper, int64_t& i) {
            frankwolfe_state state = frankwolfe_setup(graph);
            // The solver's starting best density is the whole graph's.
            peeling_record whole;
            whole.order.resize(static_cast<size_t>(n));
            std::iota(whole.order.begin(), whole.order.end(), 0);
            best.offer(static_cast<double>(m) / static_cast<double>(n), whole, set_source::whole_graph, 0);
            peeling_record peel;
            peeling_record sweep;

            const assignment_measure start = measure_assignment(graph, state.x, false);
            // Every pair sum of the average of x0..xi is at least the smallest pair
            // sum of any of them.
            double min_pair_so_far = start.unusable ? std::numeric_limits<double>::quiet_NaN() : start.min_pair;
            upper = bound_of(start, 1.0, start.min_pair, longest);
            if (keeper.record(0, best.density, upper)) return;

            for (i = 1; i <= iterations; ++i) {
                frankwolfe_iteration_core(graph, state, i);
                const frankwolfe_evaluation evaluation = frankwolfe_evaluate(graph, state, i, &peel, &sweep);
                best.offer(evaluation.peel, peel, set_source::peeling, i);
                best.offer(evaluation.sweep, sweep, set_source::sweep, i);

                const assignment_measure x = measure_assignment(graph, state.x, false);
                upper = std::min(upper, bound_of(x, 1.0, x.min_pair, longest));
                min_pair_so_far =
                    x.unusable ? std::numeric_limits<double>::quiet_NaN() : std::min(min_pair_so_far, x.min_pair);

                // The average's loads are the load sum over i + 1, each the sum of
                // (i + 1) times a list's worth of weights.
                assignment_measure average;
                for (const double sum : state.load_sum) {
                    if (std::isnan(sum)) average.unusable = true;
                    if (sum > average.max_load) average.max_load = sum;
                }
                const double count = static_cast<double>(i + 1);
                upper = std::min(upper, bound_of(average, count, min_pair_so_far, (i + 1) * longest));
                if (keeper.record(i, best.density, upper)) return;
            }
        });
}

// The run of `solver`, its points' seconds counted from `began`.
certified_result run_solver(const adjacency_list& graph, int64_t n, int64_t m, solver_kind solver, int64_t iterations,
                            double gap_target, const point_observer& observe, const stop_check& should_stop,
                            std::chrono::steady_clock::time_point began) {
    switch (solver) {
        case solver_kind::fista:
            return run_fista(graph, n, m, false, iterations, gap_target, observe, should_stop, began);
        case solver_kind::fista_parallel:
            return run_fista(graph, n, m, true, iterations, gap_target, observe, should_stop, began);
        case solver_kind::frankwolfe:
            break;
    }
    return run_frankwolfe(graph, n, m, iterations, gap_target, observe, should_stop, began);
}

}  // namespace

certified_result certified_run(const simple_graph& graph, solver_kind solver, int64_t iterations, double gap_target,
                               const point_observer& observe, const stop_check& should_stop) {
    const auto began = std::chrono::steady_clock::now();
    const int64_t n = vertex_count(graph);
    const int64_t m = edge_count(graph);
    adjacency_list lists;
    {
        std::optional<stop_reason> asked;
        const step_poll_scope polls(stop_poll(should_stop, asked));
        try {
            lists = adjacency_list_from(graph);
        } catch (const step_abandoned&) {
            point_keeper keeper(began, gap_target, observe, should_stop);
            best_set best;
            int64_t longest = 0;
            for (int64_t u = 0; u < n; ++u) longest = std::max(longest, degree(graph, u));
            stop_part_way(keeper, best, n, m, 0, infinity, longest, asked);
            return finish(keeper, best);
        }
    }
    return run_solver(lists, n, m, solver, iterations, gap_target, observe, should_stop, began);
}

std::function<void()> stop_poll(const stop_check& should_stop, std::optional<stop_reason>& asked) {
    if (!should_stop) return {};
    return [&should_stop, &asked] {
        // Any parallel region, also one that runs on one thread (its body
        // is still a function no exception may leave).
        if (omp_get_level() != 0) return;
        const std::optional<stop_reason> reason = should_stop();
        if (!reason) return;
        asked = reason;
        throw step_abandoned{};
    };
}

double certified_upper_bound(double max_load, double min_pair, int64_t terms) {
    if (std::isnan(max_load) || !(min_pair > 0.0)) return infinity;
    // A sum of t nonnegative terms is off by at most about t units in the
    // last place, relative; the pair sum and the divisions add a few more.
    // 1 + k * 2^-52 is exact for k < 2^52, and the slack of 2(t + 8) units
    // of 2^-53 covers all of them.
    const double margin = 1.0 + static_cast<double>(terms + 8) * 0x1p-52;
    return (max_load / min_pair) * margin;
}

double converging_learning_rate(const adjacency_list& graph) {
    const int64_t n = vertex_count(graph);
    double widest = 0.0;
    for (int64_t u = 0; u < n; ++u) {
        const int64_t d = degree(graph, u);
        if (d == 0) continue;
        int64_t around = 0;  // the sum of the neighbours' degrees
        for (const list_entry& entry : list_of(graph, u)) around += degree(graph, entry.first);
        widest = std::max(widest, static_cast<double>(d) + static_cast<double>(around) / static_cast<double>(d));
    }
    // The division may round down by half a unit: a few units of slack keep
    // the bound above lambda.
    return widest == 0.0 ? infinity : 1.0 / (widest * (1.0 + 0x1p-50));
}

double relative_gap(double lower, double upper) {
    if (upper == 0.0) return 0.0;
    return (upper - lower) / upper;
}

certified_result certified_run(const adjacency_list& graph, int64_t n, int64_t m, solver_kind solver,
                               int64_t iterations, double gap_target, const point_observer& observe,
                               const stop_check& should_stop) {
    return run_solver(graph, n, m, solver, iterations, gap_target, observe, should_stop,
                      std::chrono::steady_clock::now());
}

const char* set_source_name(set_source source) {
    switch (source) {
        case set_source::whole_graph:
            return "whole graph";
        case set_source::peeling:
            return "peeling";
        case set_source::sweep:
            return "sweep";
        case set_source::minimum_cut:
            break;
    }
    return "minimum cut";
}
