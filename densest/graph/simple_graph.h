// The compact simple graph the exact search works on: one flat array of
// 32-bit neighbour ids (each edge appears in the lists of both endpoints)
// and the 64-bit offsets of the lists. No self-loops, no repeated pairs, and
// every list ascending: the builders below guarantee it, and the density
// test relies on it to pair the two entries of an edge without a search.
//
// A plain struct of vectors, so that a reader can fill it directly.
#pragma once

#include <cstdint>
#include <vector>

#include "graph.h"

struct simple_graph {
    std::vector<int64_t> offsets;     // n + 1 entries, offsets[0] == 0
    std::vector<int32_t> neighbours;  // 2m entries, u's list in [offsets[u], offsets[u + 1])
};

inline int64_t vertex_count(const simple_graph& graph) {
    return graph.offsets.empty() ? 0 : static_cast<int64_t>(graph.offsets.size()) - 1;
}
inline int64_t edge_count(const simple_graph& graph) { return static_cast<int64_t>(graph.neighbours.size()) / 2; }
inline int64_t degree(const simple_graph& graph, int64_t u) {
    return graph.offsets[static_cast<size_t>(u) + 1] - graph.offsets[static_cast<size_t>(u)];
}

// The simple graph of the solvers' lists, which must already be simple (as
// `densest` makes every input). Lists come out ascending.
simple_graph simple_graph_from(const adjacency_list& lists);

// The edge numbering used on a simple graph: edge e is the e-th pair u < w
// met walking the vertices in order and each list in order; entry a of the
// neighbour array belongs to edge edge_of[a] (both entries of a pair get the
// same id). Each list's entries below its own vertex must be ascending (the
// pairing relies on it); std::invalid_argument is thrown when they are not.
std::vector<int32_t> edge_ids(const simple_graph& graph);

// The solvers' lists of a simple graph, in the same numbering: arc 2e sits
// in the list of edge e's smaller endpoint, arc 2e + 1 in the larger one's,
// so that a weight x[2e] is the share of the edge held by the smaller one.
adjacency_list adjacency_list_from(const simple_graph& graph);

// The subgraph induced by the vertices u with keep[u] != 0, renumbered in
// ascending order of their ids; original[i] is the id of vertex i in the
// graph it was taken from.
struct induced_subgraph {
    simple_graph graph;
    std::vector<int32_t> original;
};
induced_subgraph induce(const simple_graph& graph, const std::vector<char>& keep);

// The edges with both ends in `members` (ids of `graph`, no repeats).
int64_t edges_within(const simple_graph& graph, const std::vector<int32_t>& members);
