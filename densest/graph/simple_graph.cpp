// Building the compact simple graph, its subgraphs and its edge numbering.
//
// The whole graph's lists come out ascending in one of two ways: on one
// thread, by walking the vertices in ascending order and appending each to
// the lists of its neighbours (a transpose, O(m), the faster way alone);
// on a large graph, by copying and sorting each list, in parallel. A
// subgraph's lists are the kept entries of the graph's, renumbered in the
// same order, one list per vertex (in parallel when they are long).
#include "simple_graph.h"

#include <omp.h>

#include <algorithm>
#include <stdexcept>

#include "step_poll.h"

namespace {

// Below this many list entries, threads cost more than they save.
constexpr int64_t parallel_entries = int64_t{4} << 20;

}  // namespace

simple_graph simple_graph_from(const adjacency_list& lists) {
    simple_graph graph;
    const int64_t n = vertex_count(lists);
    graph.offsets.assign(lists.offsets.begin(), lists.offsets.end());
    if (graph.offsets.empty()) graph.offsets.push_back(0);
    const int64_t total = static_cast<int64_t>(lists.entries.size());
    graph.neighbours.resize(static_cast<size_t>(total));
    const list_entry* entries = lists.entries.data();
    int32_t* out = graph.neighbours.data();
    const int64_t* offsets = graph.offsets.data();
    if (total < parallel_entries || omp_get_max_threads() == 1) {
        std::vector<int64_t> cursor(graph.offsets.begin(), graph.offsets.end() - 1);
        for (int64_t u = 0; u < n; ++u)
            for (int64_t a = offsets[u]; a < offsets[u + 1]; ++a)
                out[cursor[static_cast<size_t>(entries[a].first)]++] = static_cast<int32_t>(u);
        return graph;
    }
    // Lists vary wildly in length (hubs), so vertices are dealt out in
    // small chunks.
#pragma omp parallel for schedule(dynamic, 4096)
    for (int64_t u = 0; u < n; ++u) {
        for (int64_t a = offsets[u]; a < offsets[u + 1]; ++a) out[a] = entries[a].first;
        std::sort(out + offsets[u], out + offsets[u + 1]);
    }
    return graph;
}

std::vector<int32_t> edge_ids(const simple_graph& graph) {
    const int64_t n = vertex_count(graph);
    const int32_t* nb = graph.neighbours.data();
    std::vector<int32_t> edge_of(graph.neighbours.size());
    // The entries of w's list below w come first (the list is ascending) and
    // are met in ascending order of their vertex, so one cursor per list
    // finds the partner entry of every pair.
    std::vector<int64_t> lower_cursor(graph.offsets.begin(), graph.offsets.end() - 1);
    int64_t next = 0;
    step_poll_counter polls;
    for (int64_t u = 0; u < n; ++u) {
        polls.tick();
        for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a) {
            const int32_t w = nb[a];
            if (w <= u) continue;
            const int64_t partner = lower_cursor[static_cast<size_t>(w)]++;
            if (nb[partner] != u) throw std::invalid_argument("edge_ids: the lists are not ascending and simple");
            edge_of[static_cast<size_t>(a)] = static_cast<int32_t>(next);
            edge_of[static_cast<size_t>(partner)] = static_cast<int32_t>(next);
            ++next;
        }
    }
    return edge_of;
}

adjacency_list adjacency_list_from(const simple_graph& graph) {
    const int64_t n = vertex_count(graph);
    const std::vector<int32_t> edge_of = edge_ids(graph);
    adjacency_list lists;
    lists.offsets.assign(graph.offsets.begin(), graph.offsets.end());
    lists.entries.resize(graph.neighbours.size());
    step_poll_counter polls;
    for (int64_t u = 0; u < n; ++u, polls.tick())
        for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a) {
            const int32_t w = graph.neighbours[static_cast<size_t>(a)];
            lists.entries[static_cast<size_t>(a)] = {w, 2 * edge_of[static_cast<size_t>(a)] + (w < u ? 1 : 0)};
        }
    return lists;
}

induced_subgraph induce(const simple_graph& graph, const std::vector<char>& keep) {
    const int64_t n = vertex_count(graph);
    induced_subgraph sub;
    std::vector<int32_t> map(static_cast<size_t>(n), -1);
    // The kept vertices as bits as well: the lists of a dense core's
    // vertices are long and mostly lead out of it, and one bit a vertex
    // stays in the cache where 4 bytes a vertex would miss at every entry.
    std::vector<uint64_t> kept_bits(static_cast<size_t>(n + 63) / 64, 0);
    int64_t work = 0;  // the entries of the kept vertices' lists
    for (int64_t u = 0; u < n; ++u)
        if (keep[static_cast<size_t>(u)] != 0) {
            map[static_cast<size_t>(u)] = static_cast<int32_t>(sub.original.size());
            sub.original.push_back(static_cast<int32_t>(u));
            kept_bits[static_cast<size_t>(u) >> 6] |= uint64_t{1} << (u & 63);
            work += degree(graph, u);
        }
    // The renumbering keeps the order, so each list filtered through it
    // stays ascending: every list is built on its own, in parallel.
    const int64_t kept = static_cast<int64_t>(sub.original.size());
    const int32_t* original = sub.original.data();
    const int32_t* renumbered = map.data();
    const uint64_t* bits = kept_bits.data();
    const auto is_kept = [bits](int32_t w) { return (bits[static_cast<uint32_t>(w) >> 6] >> (w & 63)) & 1u; };
    const int64_t* offsets = graph.offsets.data();
    const int32_t* nb = graph.neighbours.data();
    std::vector<int64_t>& sub_offsets = sub.graph.offsets;
    sub_offsets.assign(static_cast<size_t>(kept) + 1, 0);
    const bool parallel = work >= parallel_entries;
#pragma omp parallel for schedule(dynamic, 256) if (parallel)
    for (int64_t i = 0; i < kept; ++i) {
        const int32_t u = original[i];
        int64_t d = 0;
        for (int64_t a = offsets[u]; a < offsets[u + 1]; ++a) d += static_cast<int64_t>(is_kept(nb[a]));
        sub_offsets[static_cast<size_t>(i) + 1] = d;
    }
    for (int64_t i = 0; i < kept; ++i) sub_offsets[static_cast<size_t>(i) + 1] += sub_offsets[static_cast<size_t>(i)];
    sub.graph.neighbours.resize(static_cast<size_t>(sub_offsets.back()));
    int32_t* out = sub.graph.neighbours.data();
#pragma omp parallel for schedule(dynamic, 256) if (parallel)
    for (int64_t i = 0; i < kept; ++i) {
        const int32_t u = original[i];
        int64_t at = sub_offsets[static_cast<size_t>(i)];
        for (int64_t a = offsets[u]; a < offsets[u + 1]; ++a)
            if (is_kept(nb[a])) out[at++] = renumbered[nb[a]];
    }
    return sub;
}

int64_t edges_within(const simple_graph& graph, const std::vector<int32_t>& members) {
    std::vector<char> member(static_cast<size_t>(vertex_count(graph)), 0);
    for (const int32_t u : members) member[static_cast<size_t>(u)] = 1;
    int64_t arcs = 0;
    for (const int32_t u : members)
        for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a)
            arcs += member[static_cast<size_t>(graph.neighbours[static_cast<size_t>(a)])];
    return arcs / 2;
}
