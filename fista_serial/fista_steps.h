// The steps both FISTA programs compose: the set-up, the momentum step, the
// evaluations of one iteration and the run loop. A program supplies only
// its iteration core (and the starting-loads pass, which the parallel
// program threads).
//
// One iteration of fista_run, in these steps (the cores number theirs the
// same way):
//   1. read the clock;
//   2. gradient step: the loads of y, then z = y - step * load for every arc;
//   3. momentum: t_next and the extrapolation coefficients c1, c2;
//   4. projection of each edge's pair of z onto the weights in [0, 1] that
//      sum to 1, and extrapolation to the new y;
//   5. saving the iterate: x_prev = x;
//   6. read the clock again: the reported time covers steps 2 to 5;
//   7. the report block: the error of the loads of y (its lines written at
//      once), then both evaluations of those loads scaled by k = i, then
//      their norm (the rest of the block written);
//   8. t = t_next.
#pragma once

#include <cstdint>
#include <vector>

#include "graph.h"
#include "huge_page_allocator.h"
#include "prefetch.h"
#include "run_options.h"
#include "utilities.h"

// The per-arc state, one record per arc id, so that the arc and its partner
// (ids 2e and 2e + 1) share one 64-byte cache line.
struct arc_record {
    double x;       // current iterate, in [0, 1] after each projection
    double x_prev;  // the iterate before this iteration's projection
    double y;       // extrapolated point where the gradient is taken
    double z;       // gradient step from y, before the projection
};
using arc_records = std::vector<arc_record, huge_page_allocator<arc_record>>;

struct fista_state {
    arc_records arcs;            // 2m records, indexed by arc id
    std::vector<double> loads;   // n loads of y (scaled by k in place by fista_evaluate)
    std::vector<double> x_out;   // x copied out for the peeling evaluation
    double learning_rate = 0.0;
    double step = 0.0;           // learning_rate + learning_rate
    double t = 1.0;              // momentum sequence
    double best_density = 0.0;
    double best_sorting_density = 0.0;
};

struct fista_momentum {
    double t_next;
    double c1;  // (t - 1) / t_next
    double c2;  // t / t_next
};

// The projection of one arc weight onto [0, 1]; a NaN stays NaN.
inline double clamp_unit(double w) { return w < 0.0 ? 0.0 : (w > 1.0 ? 1.0 : w); }

// t_next = (sqrt(4 t^2 + 1) + 1) / 2 and the two extrapolation coefficients.
fista_momentum next_momentum(double t);

// The gradient step for vertices [first_vertex, last_vertex): loads[u] is
// the sum of y over u's list in list order, from 0, then z = y - loads[u] *
// step for each of u's arcs. The arcs of one list are scattered, so their
// records are fetched ahead. Writes only loads[u] and u's own arcs.
inline void gradient_step_vertices(const adjacency_list& graph, fista_state& state, int64_t first_vertex,
                                   int64_t last_vertex) {
    const list_entry* entries = graph.entries.data();
    const int64_t* offsets = graph.offsets.data();
    const int64_t total = static_cast<int64_t>(graph.entries.size());
    arc_record* arcs = state.arcs.data();
    double* loads = state.loads.data();
    const double step = state.step;
    for (int64_t u = first_vertex; u < last_vertex; ++u) {
        const int64_t first = offsets[u];
        const int64_t last = offsets[u + 1];
        double sum = 0.0;
        for (int64_t e = first; e < last; ++e) {
            if (e + prefetch_distance < total) prefetch_for_write(&arcs[entries[e + prefetch_distance].second]);
            sum += arcs[entries[e].second].y;
        }
        loads[u] = sum;
        for (int64_t e = first; e < last; ++e) {
            arc_record& r = arcs[entries[e].second];
            r.z = r.y - sum * step;
        }
    }
}

// loads[u] = sum of y over u's list, in list order, starting from 0.
using initial_loads_function = void (*)(const adjacency_list& graph, fista_state& state);
// Steps 2 to 5 of one iteration; returns the momentum it used.
using iteration_core_function = fista_momentum (*)(const adjacency_list& graph, fista_state& state);

// A program's iteration core and the starting-loads pass that goes with it.
struct fista_core {
    initial_loads_function initial_loads;
    iteration_core_function iterate;
};

// The starting loads of vertices [first_vertex, last_vertex); writes only
// their loads.
void initial_loads_vertices(const adjacency_list& graph, fista_state& state, int64_t first_vertex,
                            int64_t last_vertex);
void serial_initial_loads(const adjacency_list& graph, fista_state& state);

// 0.9 over the size of the longest list.
double fista_learning_rate(const adjacency_list& graph, int64_t n);
// Takes the greedy start, computes its loads and evaluates it once;
// everything is allocated here, before any iteration. Prints nothing.
fista_state fista_prepare(const adjacency_list& graph, double learning_rate, initial_loads_function initial_loads);
// Prints the learning-rate line, then fista_prepare.
fista_state fista_setup(const adjacency_list& graph, initial_loads_function initial_loads);

// Copies the current iterate x into state.x_out (arc-id order).
void fista_copy_x(fista_state& state);

struct fista_evaluation {
    bool peeled = false;  // whether the peeling ran this iteration
    double peel = 0.0;    // its density
    double sweep = 0.0;   // the sorted sweep's density
};

// The evaluations after iteration i: scales the loads of y by k = i in
// place, runs the peeling when k is a multiple of density_period and the
// sweep always, and raises the two best densities. A record, when given,
// learns where its evaluation found its best density.
fista_evaluation fista_evaluate(const adjacency_list& graph, fista_state& state, int64_t i, int density_period,
                                peeling_record* peel_record, peeling_record* sweep_record);

// Set-up, then the iterations of the steps above, each with its report block.
void fista_run(const graph_input& input, const run_options& options, const fista_core& core);
