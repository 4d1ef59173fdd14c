// Core numbers over the ranks, the first lower bound from the sizes of
// every k-core, and the core that can hold a denser set, gathered on rank 0.
//
// The peeling goes level by level, in rounds all ranks take together: at
// level k every rank removes its vertices of degree at most k (they have
// core number k) and sends one decrement to the owner of each neighbour;
// the owners apply them, and the vertices brought down to k are removed in
// the next round; the level ends in the first round in which no rank
// removed a vertex, and the next level is the smallest degree left on any
// rank. Degrees sit in bins (as in Batagelj and Zaversnik's peeling), so a
// round costs its own removals and decrements, never a pass over the
// vertices. A round's decrements are bounded, so no round's buffers grow
// with the graph: a rank with more removals carries them to the next round.
//
// The edges a round removes are counted where its decrements arrive: an
// edge to a vertex still there is removed now; an edge between two
// vertices removed in the same round arrives at both ends, and counts half
// at each. The k-core of each level is then what was left before it, and
// the sums over the ranks give every k-core's vertices and edges.
#pragma once

#include <cstdint>
#include <vector>

#include "density_fraction.h"
#include "rank_graph.h"

struct rank_peeling {
    std::vector<int32_t> core_number;  // per owned vertex
    // Per level, the same on every rank: its k and, summed over the ranks,
    // the vertices and edges it removed.
    std::vector<int64_t> level_k, level_vertices, level_edges;
    int64_t rounds = 0;
    uint64_t bytes_sent = 0;             // by this rank, in all rounds
    uint64_t most_bytes_in_a_round = 0;  // by this rank
};

rank_peeling peel_ranks(const rank_context& context, const rank_graph& graph);

// What the levels certify: the densest k-core (its density is the first
// lower bound), the largest core number (an upper bound on every density),
// and the core that must hold every densest set.
struct first_bound {
    density_fraction lower;  // reduced
    int64_t lower_k = 0;     // the k of the core with that density
    int64_t k_max = 0;
    int64_t core_k = 0;  // ceil(lower)
    int64_t core_vertices = 0;
    int64_t core_edges = 0;
};
first_bound bound_of(int64_t n, int64_t m, const rank_peeling& peeling);

// The edges of the k-core, as pairs (u, v) of global ids with u < v, on
// rank 0 (empty on the others); every rank calls it. Every rank is sent the
// core's vertices, and sends rank 0 the core's edges at its own vertices. A k-core with k >= 1
// is the set of these edges' ends; for k = 0 (a graph with no edges) its
// vertices are all of the graph's.
struct gathered_core {
    std::vector<uint32_t> pairs;
    uint64_t bytes_sent = 0;  // by this rank
};
gathered_core gather_core(const rank_context& context, const rank_graph& graph, const std::vector<int32_t>& core_number,
                          int64_t k);
