// brute_force.h: every vertex set as a bit mask, its edges counted from
// the neighbour masks.
#include "brute_force.h"

#include <numeric>
#include <stdexcept>

namespace brute_force {

answer densest(int n, const std::vector<std::pair<int, int>>& edges) {
    if (n > 20) throw std::invalid_argument("brute force: too many vertices");
    std::vector<uint32_t> adjacent(static_cast<size_t>(n), 0);
    for (const auto& [u, w] : edges) {
        adjacent[static_cast<size_t>(u)] |= 1u << w;
        adjacent[static_cast<size_t>(w)] |= 1u << u;
    }
    int64_t best_edges = 0;
    int64_t best_size = 1;
    uint32_t union_of_best = 0;
    for (uint32_t set = 1; set < (1u << n); ++set) {
        int64_t arcs = 0;
        for (int u = 0; u < n; ++u)
            if ((set >> u) & 1u) arcs += __builtin_popcount(adjacent[static_cast<size_t>(u)] & set);
        const int64_t inside = arcs / 2;
        const int64_t size = __builtin_popcount(set);
        if (union_of_best == 0 || inside * best_size > best_edges * size) {
            best_edges = inside;
            best_size = size;
            union_of_best = set;
        } else if (inside * best_size == best_edges * size) {
            union_of_best |= set;
        }
    }
    answer result;
    const int64_t common = std::gcd(best_edges, best_size);
    result.edges = best_edges / common;
    result.vertices = best_size / common;
    for (int u = 0; u < n; ++u)
        if ((union_of_best >> u) & 1u) result.largest.push_back(u);
    return result;
}

}  // namespace brute_force
