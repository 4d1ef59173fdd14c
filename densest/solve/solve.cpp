// The steps of solve.h.
#include "solve.h"

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

#include "memory_limit.h"
#include "optimality.h"
#include "thread_choice.h"
#include "weighted_certified_run.h"
#include "weighted_core.h"
#include "weighted_exact_run.h"

namespace {

using clock_type = std::chrono::steady_clock;

// Answers one request for a densest set: it tries the exact mode if asked, uses the certified gap
// when that mode was not asked for or fell back, and then counts the set again from the graph.
// Both paths end in the same run record, so the recount treats them alike, and a mismatch throws
// solve_fault instead of returning an answer. The weighted overload follows the same course in
// integer units and passes graphs without weights to the unweighted one.
double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// A stop asked by the caller, or the time limit counted from `limit_start`.
stop_check stop_check_for(const solve_settings& settings, clock_type::time_point limit_start) {
    // The settings are captured by reference and must outlive the check. A caller's request is
    // tested before the clock, so it wins when both apply; a time limit of 0 or less means none.
    return [&settings, limit_start]() -> std::optional<stop_reason> {
        if (settings.stop_requested && settings.stop_requested()) return stop_reason::interrupt;
        if (settings.time_limit > 0.0 && seconds_since(limit_start) >= settings.time_limit)
            return stop_reason::time_limit;
        return std::nullopt;
    };
}

// The exact mode's result as a run's: the rounds are its iterations.
certified_result as_certified(exact_run_result& exact) {
    certified_result run;
    run.last = exact.last;
    run.stopped_by = exact.stopped_by;
    // The set is moved out, so from here on it is read from the run and not from the exact result.
    run.best_set = std::move(exact.set);
    run.found_by = exact.found_by;
    // A set from the cuts is dated to the last round, whichever round first reached it. One left
    // by a stop in the peeling gets 0 too, as no round was made.
    run.found_at = exact.found_by == set_source::peeling ? 0 : exact.rounds;
    // The exact mode's upper bound stays at the largest core number until the proof, so the
    // proving round is the only one that lowers it.
    run.upper_improved_at = exact.proved ? exact.rounds : 0;
    return run;
}

// The edges of the graph with both ends in the set; the density they give
// must be the one reported.
int64_t recount_set(const simple_graph& graph, const certified_result& run) {
    const int64_t edges = edges_within(graph, run.best_set);
    // The 1 only keeps the division defined for an empty set, which the test below rejects anyway.
    const double size = static_cast<double>(std::max<size_t>(run.best_set.size(), 1));
    const double recounted = static_cast<double>(edges) / size;
    // The comparison has no tolerance: equal fractions divide to the same double, so 6/4 and its
    // reduced form 3/2 both give 1.5.
    if (run.best_set.empty() || recounted != run.last.lower) {
        char message[256];
        // Seventeen significant digits tell any two different doubles apart, so a mismatch in the
        // last bit still shows.
        std::snprintf(message, sizeof message,
                      "internal error: the set found has %zu vertices and %lld edges, density %.17g, but the "
                      "reported density is %.17g",
                      run.best_set.size(), static_cast<long long>(edges), recounted, run.last.lower);
        throw solve_fault(message);
    }
    return edges;
}

}  // namespace

// The exact result is kept after a fallback as well, so its presence alone does not mean that the
// answer came from it.
bool exact_reported(const solve_result& result) { return result.exact && !result.exact->fallback; }

solve_result solve(const simple_graph& graph, const solve_settings& settings, const solve_observer& observer) {
    const auto start = clock_type::now();
    // limit_from moves only the start of the time limit; the reported seconds still count from
    // this call.
    const auto limit_start = settings.limit_from.value_or(start);
    solve_result out;
    // This comes before the exact mode, which takes its thread count from omp_get_max_threads().
    out.threads = choose_threads(settings.threads, settings.solver, edge_count(graph));
    const stop_check should_stop = stop_check_for(settings, limit_start);
    if (settings.exact) {
        const uint64_t budget =
            settings.cut_memory_budget != 0 ? settings.cut_memory_budget : available_memory_bytes();
        out.exact = exact_run(graph, budget, observer.point, should_stop, observer.step_began);
        // The observer learns of the fallback before the certified run starts handing out its
        // points.
        if (out.exact->fallback) {
            if (observer.fell_back) observer.fell_back(*out.exact->fallback);
        } else {
            out.run = as_certified(*out.exact);
            out.rounds = out.exact->rounds;
            // The exact mode's threads peel the graph.
            out.threads = omp_get_max_threads();
        }
    }
    // An exact run that was stopped early still counts as reported, so its unproved set is
    // returned and no certified run follows. After a fallback the same stop check is used, so time
    // spent in the exact attempt counts against the limit.
    if (!exact_reported(out)) {
        out.run = certified_run(graph, settings.solver, settings.iterations, settings.gap, observer.point,
                                should_stop);
        out.iterations = out.run.last.iteration;
    }
    // Taken before the recount, whose time is left out.
    out.seconds = seconds_since(start);

    out.set_edges = recount_set(graph, out.run);
    if (exact_reported(out) && out.set_edges != out.exact->set_edges)
        throw solve_fault("internal error: the set proved optimal recounts to " + std::to_string(out.set_edges) +
                          " edges, not " + std::to_string(out.exact->set_edges));
    // The certified run carries its density only as a double, so the fraction is rebuilt from the
    // recounted edges and the set's size.
    out.density = exact_reported(out) ? out.exact->density
                                      : reduced(out.set_edges, static_cast<int64_t>(out.run.best_set.size()));
    // Without a cut's proof the upper bound must equal the fraction exactly. With 6 edges on 4
    // vertices a bound of 1.5 does; a density of 7/3 can never pass this way, as no double equals
    // it.
    out.optimal = optimum_proved(exact_reported(out) && out.exact->proved, out.density, out.run.last.upper);
    return out;
}

solve_result solve(const simple_graph& graph, const graph_weights& weights, const solve_settings& settings,
                   const solve_observer& observer) {
    if (!weighted(weights)) return solve(graph, settings, observer);
    const uint64_t total = total_weight_units(graph, weights);
    const auto start = clock_type::now();
    const auto limit_start = settings.limit_from.value_or(start);
    const stop_check should_stop = stop_check_for(settings, limit_start);
    solve_result out;
    out.weighted = true;
    out.total_units = total;
    out.scale = weights.scale;
    // The threshold cores of the weighted peeling use the threads; the
    // heap, the flow and the weighted solver run on one.
    choose_threads(settings.threads, solver_kind::fista_parallel, edge_count(graph));
    out.threads = omp_get_max_threads();
    if (settings.exact) {
        const uint64_t budget =
            settings.cut_memory_budget != 0 ? settings.cut_memory_budget : available_memory_bytes();
        // The weighted exact mode takes no step observer, so step_began is not called on this
        // path.
        out.exact = weighted_exact_run(graph, weights, budget, observer.point, should_stop);
        if (out.exact->fallback) {
            if (observer.fell_back) observer.fell_back(*out.exact->fallback);
        } else {
            out.run = as_certified(*out.exact);
            out.rounds = out.exact->rounds;
        }
    }
    // The certified gap: weighted Frank-Wolfe, whatever solver is asked
    // for (the solvers' steps bound unweighted densities only).
    uint64_t reported_units = 0;
    density_fraction reported;
    bool gap_proved = false;
    // Whichever path ran, its units and fraction are gathered here so that one recount below can
    // check both.
    if (exact_reported(out)) {
        reported_units = out.exact->set_units;
        reported = out.exact->density;
    } else {
        weighted_certified_result gap = weighted_certified_run(graph, weights, settings.iterations, settings.gap,
                                                               observer.point, should_stop);
        out.run = std::move(gap.run);
        out.iterations = out.run.last.iteration;
        out.threads = 1;
        reported_units = gap.set_units;
        reported = gap.density;
        gap_proved = gap.bounds_meet;
    }
    out.seconds = seconds_since(start);

    // The recount: the set's weight and edges from the graph itself.
    const std::vector<int32_t>& set = out.run.best_set;
    // The size divides the units below, so an empty set has to be refused first.
    if (set.empty()) throw solve_fault("internal error: the weighted run reported an empty set");
    const set_measure measured = measure_within(graph, weights, set);
    out.set_edges = measured.edges;
    out.set_units = measured.units;
    // The weighted path fills in the exact result's edge count from the recount; the unweighted
    // path compares the two instead.
    if (out.exact) out.exact->set_edges = out.set_edges;
    const int64_t size = static_cast<int64_t>(set.size());
    // Reduced so that it can be compared term by term: 10 units on 4 vertices become 5/2.
    const density_fraction recounted = reduced(static_cast<int64_t>(out.set_units), size);
    out.weighted_density = weighted_density_fraction(out.set_units, size, weights.scale);
    // The units, the fraction and the double handed out as the lower bound must all agree;
    // matching densities alone would let 10 units on 4 vertices pass for 5 on 2.
    if (out.set_units != reported_units || recounted.num != reported.num || recounted.den != reported.den ||
        weighted_density_value(out.weighted_density) != out.run.last.lower)
        throw solve_fault("internal error: the set found has " + std::to_string(size) + " vertices of weight " +
                          std::to_string(out.set_units) + " units, but the reported weight is " +
                          std::to_string(reported_units) + " units (density " + std::to_string(reported.num) + "/" +
                          std::to_string(reported.den) + ")");
    out.density = recounted;
    // Proved by the minimum cut, or by bounds that meet in integers.
    out.optimal = exact_reported(out) ? out.exact->proved : gap_proved;
    return out;
}
