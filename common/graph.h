// The graph every program reads and every solver walks: one list per vertex
// of (neighbour, arc id) entries, kept in input order.
//
// The lists are stored back to back in one flat array (entries of vertex u
// occupy [offsets[u], offsets[u + 1])), which is the same per-vertex list of
// entries in input order, without a separate heap block per vertex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "huge_page_allocator.h"

// (neighbour vertex, arc id)
using list_entry = std::pair<int32_t, int32_t>;

// Both arrays are read at random by every pass, so they live on huge pages.
struct adjacency_list {
    std::vector<int64_t, huge_page_allocator<int64_t>> offsets;        // n + 1 entries, offsets[0] == 0
    std::vector<list_entry, huge_page_allocator<list_entry>> entries;  // 2m entries, grouped by vertex
};

// A vertex's list as a range usable in range-for.
struct list_view {
    const list_entry* first;
    const list_entry* last;
    const list_entry* begin() const { return first; }
    const list_entry* end() const { return last; }
    int64_t size() const { return last - first; }
};

inline int64_t vertex_count(const adjacency_list& graph) {
    return graph.offsets.empty() ? 0 : static_cast<int64_t>(graph.offsets.size()) - 1;
}

// The lists hold two entries per edge.
inline int64_t edge_count(const adjacency_list& graph) { return static_cast<int64_t>(graph.entries.size()) / 2; }

inline list_view list_of(const adjacency_list& graph, int64_t u) {
    const list_entry* base = graph.entries.data();
    return {base + graph.offsets[static_cast<size_t>(u)], base + graph.offsets[static_cast<size_t>(u) + 1]};
}

// The number of entries in u's list; a self-loop counts twice.
inline int64_t degree(const adjacency_list& graph, int64_t u) {
    return graph.offsets[static_cast<size_t>(u) + 1] - graph.offsets[static_cast<size_t>(u)];
}

// Arcs 2e and 2e + 1 belong to edge e; each is the other's partner.
inline int32_t partner_arc(int32_t a) { return a ^ 1; }

// Builds the lists from the endpoints of edges 0..m-1, given as
// endpoints[2e] = u, endpoints[2e + 1] = v, all inside [0, n).
adjacency_list build_adjacency_list(int64_t n, const std::vector<int32_t>& endpoints);

// The reference loads of the run: n entries, 0 unless the input supplies them.
extern std::vector<double> b_star;
