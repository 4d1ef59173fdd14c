// The top dense sets of a graph: the largest densest set, then the largest
// densest set of the graph left once its vertices (and their edges) are
// removed, and so on; each proved as the single set is (exact_search.h).
//
// Each round after the first reuses the whole graph's core numbers: the
// graph left is a subgraph, so its core numbers are at most the whole
// graph's, and its k-core lies among the vertices left whose number is at
// least k. Each round's peelings tighten these bounds for the rounds after
// (top_densest.cpp says why they stay bounds). A round looks only there,
// for k the ceiling of the density of the round before, peels that part,
// and widens it (to k = ceil(the peeling's density), or to half of k when
// that is below a quarter of k, so that a part of a few vertices does not
// bring in the whole graph) until the peeling's density d has
// ceil(d) >= k: then every densest set of the graph left lies in its
// ceil(d)-core, which is inside the part looked at.
//
// A round whose cut does not fit the memory budget, or every round when
// only the certified gap is asked (region_fallback.h), takes the certified
// run's set on the graph left instead: the set carries its bounds, and the
// rounds go on on the graph left without it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "density_fraction.h"
#include "min_degree_peeling.h"
#include "region_fallback.h"
#include "simple_graph.h"

struct dense_set {
    std::vector<int32_t> members;  // ascending
    int64_t edges = 0;             // with both ends in the set
    uint64_t units = 0;            // w(E(S)) + a(S) in units (graph_weights.h); unweighted: the edges
    density_fraction density;      // units / vertices, reduced
    // By a minimum cut: the largest densest set of its round. Otherwise
    // found by the certified gap, and `upper` bounds the round's optimum.
    bool proved = true;
    double upper = 0.0;  // not proved: the certified bound (unused when proved)
};

// Told of each set as it is proved; returning false ends the rounds there.
using set_observer = std::function<bool(const dense_set&)>;

struct top_sets {
    std::vector<dense_set> sets;  // in order, disjoint
    // The rounds ended because the graph left has no edge (with weights:
    // weighs nothing, so that every set left has density 0).
    bool no_edges_left = false;
    int64_t cuts = 0;             // density tests made
};

// At most `count` sets; `peel` is the graph's peeling. A stop at a safe
// point (step_poll.h) ends the rounds with the sets proved before.
top_sets top_densest_sets(const simple_graph& graph, const peeling_outcome& peel, int64_t count,
                          const set_observer& after_set = {}, const region_limits& limits = {});
