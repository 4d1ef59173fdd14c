// The certified gap on a weighted graph (graph_weights.h), with bounds in
// exact integers: Frank-Wolfe on the splits of the edge weights, written
// here for weights (the three solver programs' steps are not touched).
//
// Every edge e = {u, w} splits its weight w(e) between its ends; a
// vertex's load is its own weight plus its parts. For any split and any
// set T, w(E(T)) + a(T) is at most the loads over T, so the largest load
// bounds the optimum density. Frank-Wolfe minimises the sum of the squared
// loads: each iteration moves a step 2 / (k + 2) of every edge towards
// giving all of it to its end of smaller load; the loads tend to the
// densest-subgraph decomposition's levels, so the largest tends to the
// optimum.
// - Upper bound: the split rounded to a grid of 1/g units (each part to
//   the nearest point, the other end taking the rest) is a split too, so
//   its largest load, an integer number of grid points, bounds the optimum
//   exactly: no rounding error to allow for. g is the largest power of two
//   up to 2^32 with g times the total weight below 2^62, so the grid is
//   fine enough that rounding costs no more than a few parts in 2^32.
// - Lower bound: the vertices sorted by load, largest first (ties to the
//   smaller id); the densest prefix, its weight summed in integers.
// The run stops at the first iteration (the start's included) whose gap
// (upper - lower) / upper is at most the target, at the iteration limit, or
// when the stop check says so (also asked at safe points inside an
// iteration; a stop there keeps the iterations before). Bounds that meet
// exactly prove the optimum. One thread.
#pragma once

#include <cstdint>

#include "certified_run.h"
#include "density_fraction.h"
#include "graph_weights.h"
#include "simple_graph.h"

struct weighted_certified_result {
    certified_result run;     // the set (ascending) and the points, in the input's terms
    uint64_t set_units = 0;   // the set's w(E(S)) + a(S)
    density_fraction density;  // set_units / |set|, reduced
    uint64_t grid = 1;         // g: grid points per unit
    uint64_t upper_points = 0;  // the smallest largest load of a rounded split, in grid points
    bool bounds_meet = false;   // density == upper_points / grid exactly: the optimum
};

// `graph` has n >= 1 vertices; `weights` fit it (total_weight_units).
weighted_certified_result weighted_certified_run(const simple_graph& graph, const graph_weights& weights,
                                                 int64_t iterations, double gap_target, const point_observer& observe,
                                                 const stop_check& should_stop = {});
