// Minimum-degree peeling with a bucket queue (the scheme of Batagelj and
// Zaversnik, with the true degrees kept, so that the order is an exact
// minimum-degree order and the remainders' edge counts are exact).
//
// `order` holds the vertices; positions before i are removed, the rest are
// sorted by current degree, and start[k] is the first position from i on
// whose degree is at least k. A vertex whose degree drops from k to k - 1
// swaps with the first vertex of degree k and start[k] moves up by one. The
// smallest degree can fall by at most one per removal, so start[d - 1] and
// start[d] are reset when a vertex of degree d leaves, and every start[k]
// that is used later is exact.
#include "min_degree_peeling.h"

#include <algorithm>

#include "step_poll.h"

peeling_outcome peel_min_degree(const simple_graph& graph) {
    const int64_t n = vertex_count(graph);
    peeling_outcome out;
    out.core_number.assign(static_cast<size_t>(n), 0);
    if (n == 0) {
        out.core_vertices = {0};
        out.core_edges = {0};
        return out;
    }

    // 1. Sort the vertices by degree (counting sort, ids ascending within a degree).
    std::vector<int32_t> deg(static_cast<size_t>(n));
    int32_t largest = 0;
    for (int64_t u = 0; u < n; ++u) {
        deg[static_cast<size_t>(u)] = static_cast<int32_t>(degree(graph, u));
        largest = std::max(largest, deg[static_cast<size_t>(u)]);
    }
    std::vector<int32_t> start(static_cast<size_t>(largest) + 2, 0);
    for (const int32_t d : deg) ++start[static_cast<size_t>(d) + 1];
    for (size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
    std::vector<int32_t> order(static_cast<size_t>(n));
    std::vector<int32_t> position(static_cast<size_t>(n));
    {
        std::vector<int32_t> cursor(start.begin(), start.end() - 1);
        for (int64_t u = 0; u < n; ++u) {
            const int32_t at = cursor[static_cast<size_t>(deg[static_cast<size_t>(u)])]++;
            order[static_cast<size_t>(at)] = static_cast<int32_t>(u);
            position[static_cast<size_t>(u)] = at;
        }
    }

    // 2. Remove the vertex at position i, for i = 0 .. n - 1, after noting the
    //    remainder's density (positions i .. n - 1, `edges_left` edges).
    int64_t edges_left = edge_count(graph);
    int64_t best_edges = edges_left;
    int64_t best_removed = 0;
    int32_t level = 0;
    out.core_vertices.push_back(n);
    out.core_edges.push_back(edges_left);
    const int64_t* offsets = graph.offsets.data();
    const int32_t* nb = graph.neighbours.data();
    step_poll_counter polls;
    for (int64_t i = 0; i < n; ++i) {
        polls.tick();
        const int64_t left = n - i;
        if (static_cast<wide_int>(edges_left) * (n - best_removed) > static_cast<wide_int>(best_edges) * left) {
            best_edges = edges_left;
            best_removed = i;
        }
        const int32_t v = order[static_cast<size_t>(i)];
        const int32_t d = deg[static_cast<size_t>(v)];
        for (; level < d; ++level) {
            out.core_vertices.push_back(left);
            out.core_edges.push_back(edges_left);
        }
        out.core_number[static_cast<size_t>(v)] = level;
        start[static_cast<size_t>(d)] = static_cast<int32_t>(i + 1);
        if (d > 0) start[static_cast<size_t>(d) - 1] = static_cast<int32_t>(i + 1);
        const int64_t end = offsets[v + 1];
        for (int64_t a = offsets[v]; a < end; ++a) {
            const int32_t w = nb[a];
            const int32_t pw = position[static_cast<size_t>(w)];
            if (pw <= i) continue;  // removed already
            const int32_t dw = deg[static_cast<size_t>(w)];
            const int32_t first = start[static_cast<size_t>(dw)];
            const int32_t x = order[static_cast<size_t>(first)];
            order[static_cast<size_t>(first)] = w;
            order[static_cast<size_t>(pw)] = x;
            position[static_cast<size_t>(w)] = first;
            position[static_cast<size_t>(x)] = pw;
            ++start[static_cast<size_t>(dw)];
            --deg[static_cast<size_t>(w)];
        }
        edges_left -= d;
    }

    out.max_core = level;
    out.best_edges = best_edges;
    out.best_set.assign(order.begin() + best_removed, order.end());
    std::sort(out.best_set.begin(), out.best_set.end());
    out.best = reduced(best_edges, n - best_removed);
    return out;
}
