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
// A subgraph's lists are filtered in blocks of about this many entries of
// the graph's a thread (about ten milliseconds), with a safe point
// between blocks: more blocks would cost more in waiting at their ends
// (threads wait for the slowest, a hub's list or a thread the machine has
// put aside) than they gain.
constexpr int64_t block_entries = int64_t{4} << 20;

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
    int64_t work = 0;     // the entries of the kept vertices' lists
    int64_t longest = 0;  // of those lists
    step_poll_counter polls;
    for (int64_t u = 0; u < n; ++u, polls.tick())
        if (keep[static_cast<size_t>(u)] != 0) {
            map[static_cast<size_t>(u)] = static_cast<int32_t>(sub.original.size());
            sub.original.push_back(static_cast<int32_t>(u));
            kept_bits[static_cast<size_t>(u) >> 6] |= uint64_t{1} << (u & 63);
            work += degree(graph, u);
            longest = std::max(longest, degree(graph, u));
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
    const bool parallel = work >= parallel_entries;
    const int64_t threads = parallel ? omp_get_max_threads() : 1;

    // The lists are filtered in blocks with a safe point between them (none
    // can be inside a parallel region): block i is the kept vertices
    // block_start[i] .. block_start[i + 1] - 1. A block gives each thread
    // about block_entries entries, and at least four times the longest
    // list.
    const int64_t block_work = threads * std::max(block_entries, 4 * longest);
    std::vector<int64_t> block_start;
    block_start.reserve(static_cast<size_t>(work / block_work) + 2);
    block_start.push_back(0);
    for (int64_t i = 0, filled = 0; i < kept; ++i, polls.tick()) {
        filled += degree(graph, original[i]);
        if (filled >= block_work || i + 1 == kept) {
            block_start.push_back(i + 1);
            filled = 0;
        }
    }
    const size_t blocks = block_start.size() - 1;
    // A block's vertices in chunks of about an eighth of a thread's share:
    // a block of a few hubs is dealt out vertex by vertex.
    const auto chunk = [&](size_t b) {
        return static_cast<int>(std::max<int64_t>((block_start[b + 1] - block_start[b]) / (8 * threads), 1));
    };

    std::vector<int64_t>& sub_offsets = sub.graph.offsets;
    sub_offsets.assign(static_cast<size_t>(kept) + 1, 0);
    for (size_t b = 0; b < blocks; ++b) {
        step_poll_point();
#pragma omp parallel for schedule(dynamic, chunk(b)) if (parallel)
        for (int64_t i = block_start[b]; i < block_start[b + 1]; ++i) {
            const int32_t u = original[i];
            int64_t d = 0;
            for (int64_t a = offsets[u]; a < offsets[u + 1]; ++a) d += static_cast<int64_t>(is_kept(nb[a]));
            sub_offsets[static_cast<size_t>(i) + 1] = d;
        }
    }
    for (int64_t i = 0; i < kept; ++i, polls.tick())
        sub_offsets[static_cast<size_t>(i) + 1] += sub_offsets[static_cast<size_t>(i)];
    // Zeroed a block at a time too, within the room reserved at once.
    std::vector<int32_t>& neighbours = sub.graph.neighbours;
    neighbours.reserve(static_cast<size_t>(sub_offsets.back()));
    int32_t* out = neighbours.data();
    for (size_t b = 0; b < blocks; ++b) {
        step_poll_point();
        neighbours.resize(static_cast<size_t>(sub_offsets[static_cast<size_t>(block_start[b + 1])]));
#pragma omp parallel for schedule(dynamic, chunk(b)) if (parallel)
        for (int64_t i = block_start[b]; i < block_start[b + 1]; ++i) {
            const int32_t u = original[i];
            int64_t at = sub_offsets[static_cast<size_t>(i)];
            for (int64_t a = offsets[u]; a < offsets[u + 1]; ++a)
                if (is_kept(nb[a])) out[at++] = renumbered[nb[a]];
        }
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
