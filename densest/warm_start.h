// A fractional split of the core's edges from FISTA, to start the density
// test's flow near its end: the optimal assignment of the convex problem
// gives every vertex of the densest set a load equal to the optimum, so a
// few iterations leave little load for the flow to move.
#pragma once

#include <cstdint>
#include <vector>

#include "graph.h"

// A learning rate for which FISTA converges on every graph: the step moves
// an edge's weight by rate / 2 times its gradient, and needs at most
// 1 / (2 lambda) with lambda the largest eigenvalue of the graph's Laplacian;
// lambda <= max over edges {u, w} of deg(u) + deg(w) (Anderson and Morley),
// so rate = 1 / that maximum is safe. (0.9 / largest degree is too long
// whenever lambda > 1.11 times the largest degree.) Infinite without edges.
double converging_learning_rate(const adjacency_list& lists);

// Runs `iterations` FISTA iterations (parallel core when `parallel`) from the
// greedy start on `lists`, whose arc 2e must sit at edge e's smaller
// endpoint (adjacency_list_from), and returns each edge's share x[2e].
std::vector<double> fista_shares(const adjacency_list& lists, int64_t iterations, bool parallel);
