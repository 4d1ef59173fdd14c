// Helpers of weighted_support.h.
#include "weighted_support.h"

#include <utility>

namespace exact_test {

weighted_graph with_weights(simple_graph graph, uint64_t scale, const std::function<uint64_t(int, int)>& edge_units,
                            std::vector<uint64_t> vertex_units, bool narrow_when_fitting) {
    weighted_graph out;
    out.weights.scale = scale;
    out.weights.vertex = std::move(vertex_units);
    std::vector<uint64_t> entries;
    bool fits = true;
    for (int64_t u = 0; u < vertex_count(graph); ++u)
        for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a) {
            const int w = graph.neighbours[static_cast<size_t>(a)];
            const uint64_t units = u < w ? edge_units(static_cast<int>(u), w) : edge_units(w, static_cast<int>(u));
            entries.push_back(units);
            fits = fits && units <= UINT32_MAX;
        }
    if (fits && narrow_when_fitting)
        out.weights.edge_narrow.assign(entries.begin(), entries.end());
    else
        out.weights.edge_wide = std::move(entries);
    out.graph = std::move(graph);
    return out;
}

brute_force::weighted_answer brute_force_weighted(const weighted_graph& g) {
    std::vector<brute_force::weighted_edge> edges;
    for (int64_t u = 0; u < vertex_count(g.graph); ++u)
        for (int64_t a = g.graph.offsets[static_cast<size_t>(u)]; a < g.graph.offsets[static_cast<size_t>(u) + 1]; ++a) {
            const int w = g.graph.neighbours[static_cast<size_t>(a)];
            if (w > u) edges.push_back({static_cast<int>(u), w, edge_weight(g.weights, static_cast<size_t>(a))});
        }
    return brute_force::densest_weighted(static_cast<int>(vertex_count(g.graph)), edges, g.weights.vertex);
}

}  // namespace exact_test
