// The density decomposition of a graph: nested sets B1 < B2 < ... < Bk = V,
// B1 the largest densest set and each next level B_i+1 = B_i + X for the X
// that maximises the density of what it adds,
//     (|E(B_i + X)| - |E(B_i)|) / |X|,
// the largest such X. The levels' densities strictly decrease, and each
// vertex gets one exact number: the density of its level.
//
// The levels are the maximisers of one parametric problem: for a density
// lambda, let S(lambda) be the largest set maximising |E(T)| - lambda |T|
// (the side of the density test at lambda, density_cut.h). S(lambda) only
// grows as lambda falls, the levels are the distinct S(lambda), and the
// level densities are the lambdas where S(lambda) changes. So the levels are
// found by divide and conquer on lambda (density_decomposition.cpp), each
// by a density test whose result passes the certificate check
// (density_certificate.h); a failed check throws certificate_fault.
//
// Densities are exact fractions, and the graph comes as the density test
// takes it, so that weights (graph_weights.h) enter later as the test's
// fixed loads and parts, with no other change here.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "density_fraction.h"
#include "min_degree_peeling.h"
#include "region_fallback.h"
#include "simple_graph.h"

struct density_level {
    density_fraction density;  // units / vertices, reduced
    int64_t vertices = 0;      // vertices added at this level
    int64_t edges = 0;         // edges added: both ends in B_i, not both in B_i-1
    // The weight added, W(B_i) - W(B_i-1) with W = w(E) + a, in units
    // (graph_weights.h); unweighted: the edges added.
    uint64_t units = 0;
    // By a minimum cut. Otherwise the test that would find it did not fit
    // the memory budget (region_fallback.h): the vertices are what was left
    // to place, the density what they add (a lower bound on the level's)
    // and `upper` bounds the level's density; no level follows it.
    bool proved = true;
    double upper = 0.0;  // not proved: the certified bound (unused when proved)
};

// Told of each level as it is proved (levels come densest first); returning
// false ends the decomposition there.
using level_observer = std::function<bool(const density_level&)>;

struct decomposition {
    std::vector<density_level> levels;  // the densest levels, in order: all of them when `complete`
    std::vector<int32_t> level_of;      // per vertex: its level (1 is the densest), 0 when not proved
    bool complete = false;              // every vertex has its level, every level proved
    int64_t cuts = 0;                   // density tests made
};

// `peel` is the graph's peeling (its core numbers and first set); at most
// `most_levels` levels (0: all). A stop at a safe point (step_poll.h) ends
// it with the levels proved before.
decomposition decompose(const simple_graph& graph, const peeling_outcome& peel, int64_t most_levels = 0,
                        const level_observer& after_level = {}, const region_limits& limits = {});
