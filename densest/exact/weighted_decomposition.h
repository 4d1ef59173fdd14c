// The density decomposition of a weighted graph (graph_weights.h): the
// levels of density_decomposition.h with W(T) = w(E(T)) + a(T) in place of
// |E(T)|, each level's density (W(B_i) - W(B_i-1)) / |B_i - B_i-1| in
// units, reduced.
//
// The same divide and conquer on the density (density_decomposition.cpp
// says why it finds the levels): W is supermodular for weights >= 0, as |E|
// is, so the largest maximiser S(l) of W(T) - l |T| only grows as l falls,
// and between a proved A and a known C = S(l_C) one weighted density test
// at l_m = (W(C) - W(A)) / |C - A| either shows C - A is the next level or
// splits the interval at S(l_m). The test runs on C - A alone, with A
// contracted: every vertex x of C - A carries as its own load its weight
// a(x) plus the weights of its edges to A (the weighted cut's fixed loads,
// weighted_cut.h), so that for T between A and C,
// W(T) - W(A) = w(E(T - A)) + the loads over T - A, and the test's largest
// maximiser is S(l_m) - A exactly. Each test passes the weighted
// certificate check (weighted_certificate.h) before it is used; a failed
// check throws certificate_fault.
//
// Level 1 is the single weighted set, proved by the weighted search
// (weighted_search.h) from the weighted core of its peeling, a peeling
// whose core numbers are all exact. Below it, the unweighted run's
// reductions, each exact with weights (the .cpp and degree_settling.h say
// why): the weighted core numbers decide vertices of C - A before each
// test (out below l_m, in from 2 l_m, the ins contracted like A), then
// their weighted degrees settle more, and the levels are probed at half
// the last level's density, so that each test runs on what is left
// undecided of C - A.
#pragma once

#include <cstdint>

#include "density_decomposition.h"
#include "graph_weights.h"
#include "simple_graph.h"

// `weights` fits `graph` within max_total_weight_units; at most
// `most_levels` levels (0: all). A stop at a safe point (step_poll.h) ends
// it with the levels proved before.
decomposition weighted_decompose(const simple_graph& graph, const graph_weights& weights, int64_t most_levels = 0,
                                 const level_observer& after_level = {});
