// The solvers of `densest`: the FISTA and Frank-Wolfe steps of the three
// programs (FISTA with densest's own learning rate, below), with a
// certified interval around the optimum density after every iteration.
//
// Lower bound: the best density found by the roundings (load-guided peeling
// and sorted sweep), which is the density of an actual vertex set.
// Upper bound: for any assignment of each edge's two arc weights, both in
// [0, 1] and summing to 1, every vertex set S has
// sum over S of the loads >= |E(S)|, so the largest load is at least the
// optimum density. The bound is taken from feasible points only: the
// projected FISTA iterate x (never the extrapolated y), and for Frank-Wolfe
// both the current x and the average of x0..xi.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "graph.h"

struct simple_graph;

enum class solver_kind { fista, fista_parallel, frankwolfe };

// Why a run ended: the gap target was met, the iteration limit was reached,
// the caller asked it to stop (a signal, a time limit), or (the exact mode)
// the optimum was proved.
enum class stop_reason { gap, iterations, interrupt, time_limit, optimal };

struct certified_point {
    int64_t iteration = 0;  // 0 after the set-up
    double seconds = 0.0;   // since the set-up began (the solvers' lists included)
    double lower = 0.0;     // best density found
    double upper = 0.0;     // smallest upper bound so far
    double gap = 0.0;       // (upper - lower) / upper, 0 when upper is 0
};

// Where a run's set came from.
enum class set_source { whole_graph, peeling, sweep, minimum_cut };

// "whole graph", "peeling", "sweep" or "minimum cut".
const char* set_source_name(set_source source);

struct certified_result {
    certified_point last;
    stop_reason stopped_by = stop_reason::iterations;
    std::vector<int32_t> best_set;  // the vertices of the lower bound's set, ascending
    set_source found_by = set_source::whole_graph;  // whole_graph, peeling or sweep
    int64_t found_at = 0;           // the iteration of that evaluation
    int64_t upper_improved_at = 0;  // the last iteration that lowered the upper bound
};

using point_observer = std::function<void(const certified_point&)>;
// Asked after every point: nothing means "go on"; a reason (interrupt or
// time_limit) ends the run there, with that reason.
using stop_check = std::function<std::optional<stop_reason>()>;

// Runs up to `iterations` iterations of the solver and stops after the
// first point (the set-up's included) whose gap is at most `gap_target`,
// or whose stop check says so. The stop check is also asked at the safe
// points inside the set-up and the iterations (step_poll.h), and a stop
// there ends the run with the best set of the steps before (the whole
// graph, with half the largest degree as the upper bound, before the first
// evaluation), handed out as a last point when it is not the last one
// already. Every point is handed to `observe`. The graph must be simple
// and n >= 1.
certified_result certified_run(const adjacency_list& graph, int64_t n, int64_t m, solver_kind solver,
                               int64_t iterations, double gap_target, const point_observer& observe,
                               const stop_check& should_stop = {});

// A poll for step_poll_scope: asks `should_stop` and, when it says stop,
// notes the reason in `asked` and gives the step up (throws step_abandoned); never inside an OpenMP parallel region, even
// one on a single thread (omp_get_level() > 0). Empty when `should_stop` is.
std::function<void()> stop_poll(const stop_check& should_stop, std::optional<stop_reason>& asked);

// The same on the compact simple graph: the solvers' lists (32 bytes an
// edge) are built first, as part of the set-up.
certified_result certified_run(const simple_graph& graph, solver_kind solver, int64_t iterations, double gap_target,
                               const point_observer& observe, const stop_check& should_stop = {});

// The upper bound a set of nonnegative arc weights certifies: the largest
// load divided by the smallest pair sum x[2e] + x[2e+1] (which is 1 up to
// rounding for a feasible point), widened so that it stays above the
// optimum despite the rounding of sums of up to `terms` weights each.
// Infinite when the weights hold a NaN or a pair sums to 0.
double certified_upper_bound(double max_load, double min_pair, int64_t terms);

// densest's FISTA learning rate, one for which the method converges on
// every graph: a step moves an edge's weight by rate / 2 times its
// gradient, and FISTA needs at most 1 / (2 lambda) there, with lambda the
// largest eigenvalue of the graph's Laplacian. Merris's bound gives
// lambda <= max over u of deg(u) + (the mean degree of u's neighbours),
// which is never above Anderson and Morley's max over edges of
// deg(u) + deg(w) and much closer on graphs whose hubs meet small vertices,
// so 1 over it is safe. The three solver programs keep
// 0.9 / (largest degree), which is too long whenever lambda > 1.11 times
// the largest degree (for every graph whose largest degree is below 9, as
// lambda >= D + 1), and then oscillates. Infinite without edges.
double converging_learning_rate(const adjacency_list& graph);

// (upper - lower) / upper, and 0 when upper is 0 (a graph without edges).
double relative_gap(double lower, double upper);
