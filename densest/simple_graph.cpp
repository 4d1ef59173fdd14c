// Building the compact simple graph, its subgraphs and its edge numbering.
//
// Every builder fills a list by walking the source vertices in ascending
// order and appending each one to the lists of its neighbours (a transpose),
// so every list comes out ascending without a sort.
#include "simple_graph.h"

#include <stdexcept>

namespace {

// Appends every u (ascending) to the list of each of its neighbours that
// `map` sends to a kept vertex (map[w] >= 0), as map[u]; `offsets` are the
// kept degrees' prefix sums.
template <class NeighboursOf>
std::vector<int32_t> transpose_into(const std::vector<int64_t>& offsets, int64_t source_vertices,
                                    const std::vector<int32_t>* map, NeighboursOf neighbours_of) {
    std::vector<int32_t> out(static_cast<size_t>(offsets.back()));
    std::vector<int64_t> cursor(offsets.begin(), offsets.end() - 1);
    for (int64_t u = 0; u < source_vertices; ++u) {
        const int32_t new_u = map == nullptr ? static_cast<int32_t>(u) : (*map)[static_cast<size_t>(u)];
        if (new_u < 0) continue;
        neighbours_of(u, [&](int32_t w) {
            const int32_t new_w = map == nullptr ? w : (*map)[static_cast<size_t>(w)];
            if (new_w >= 0) out[static_cast<size_t>(cursor[static_cast<size_t>(new_w)]++)] = new_u;
        });
    }
    return out;
}

}  // namespace

simple_graph simple_graph_from(const adjacency_list& lists) {
    simple_graph graph;
    const int64_t n = vertex_count(lists);
    graph.offsets.assign(lists.offsets.begin(), lists.offsets.end());
    if (graph.offsets.empty()) graph.offsets.push_back(0);
    graph.neighbours = transpose_into(graph.offsets, n, nullptr, [&](int64_t u, auto&& append) {
        for (const list_entry& entry : list_of(lists, u)) append(entry.first);
    });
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
    for (int64_t u = 0; u < n; ++u) {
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
    for (int64_t u = 0; u < n; ++u)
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
    for (int64_t u = 0; u < n; ++u)
        if (keep[static_cast<size_t>(u)] != 0) {
            map[static_cast<size_t>(u)] = static_cast<int32_t>(sub.original.size());
            sub.original.push_back(static_cast<int32_t>(u));
        }
    const size_t kept = sub.original.size();
    sub.graph.offsets.assign(kept + 1, 0);
    for (size_t i = 0; i < kept; ++i) {
        const int32_t u = sub.original[i];
        int64_t d = 0;
        for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a)
            d += map[static_cast<size_t>(graph.neighbours[static_cast<size_t>(a)])] >= 0;
        sub.graph.offsets[i + 1] = sub.graph.offsets[i] + d;
    }
    sub.graph.neighbours = transpose_into(sub.graph.offsets, n, &map, [&](int64_t u, auto&& append) {
        for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a)
            append(graph.neighbours[static_cast<size_t>(a)]);
    });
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
