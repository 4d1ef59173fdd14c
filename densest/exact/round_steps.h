// Small steps the rounds of the exact searches share, unweighted
// (exact_search.cpp) and weighted (weighted_search.cpp).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "density_fraction.h"
#include "simple_graph.h"

namespace round_steps {

inline double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline std::string fraction_text(const density_fraction& f) {
    return std::to_string(f.num) + "/" + std::to_string(f.den);
}

// The split restricted to the edges of the vertices that stayed: the
// subgraph keeps the vertex order and the list order, so its edges are the
// surviving edges in their old order.
template <class Part>
std::vector<Part> surviving(const simple_graph& graph, const std::vector<int32_t>& edge_of,
                            const std::vector<char>& kept, const std::vector<Part>& holding) {
    std::vector<Part> out;
    const int64_t n = vertex_count(graph);
    for (int64_t u = 0; u < n; ++u) {
        if (kept[static_cast<size_t>(u)] == 0) continue;
        for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a) {
            const int32_t w = graph.neighbours[static_cast<size_t>(a)];
            if (w > u && kept[static_cast<size_t>(w)] != 0)
                out.push_back(holding[static_cast<size_t>(edge_of[static_cast<size_t>(a)])]);
        }
    }
    return out;
}

}  // namespace round_steps
