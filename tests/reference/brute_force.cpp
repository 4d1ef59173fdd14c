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

namespace {

std::vector<uint32_t> neighbour_masks(int n, const std::vector<std::pair<int, int>>& edges) {
    if (n > 16) throw std::invalid_argument("brute force: too many vertices");
    std::vector<uint32_t> adjacent(static_cast<size_t>(n), 0);
    for (const auto& [u, w] : edges) {
        adjacent[static_cast<size_t>(u)] |= 1u << w;
        adjacent[static_cast<size_t>(w)] |= 1u << u;
    }
    return adjacent;
}

int64_t edges_in(const std::vector<uint32_t>& adjacent, uint32_t set) {
    int64_t arcs = 0;
    for (size_t u = 0; u < adjacent.size(); ++u)
        if ((set >> u) & 1u) arcs += __builtin_popcount(adjacent[u] & set);
    return arcs / 2;
}

level level_of_mask(uint32_t set, int64_t edges, int n) {
    level out;
    out.edges = edges;
    out.vertices = __builtin_popcount(set);
    for (int u = 0; u < n; ++u)
        if ((set >> u) & 1u) out.members.push_back(u);
    return out;
}

}  // namespace

std::vector<level> decomposition(int n, const std::vector<std::pair<int, int>>& edges) {
    const std::vector<uint32_t> adjacent = neighbour_masks(n, edges);
    const uint32_t all = (1u << n) - 1;
    std::vector<level> levels;
    uint32_t b = 0;
    while (b != all) {
        const int64_t edges_b = edges_in(adjacent, b);
        uint32_t best = 0;
        int64_t best_added = 0;
        bool tie = false;
        for (uint32_t x = 1; x <= all; ++x) {
            if ((x & b) != 0) continue;
            const int64_t added = edges_in(adjacent, b | x) - edges_b;
            const int64_t size = __builtin_popcount(x);
            const int64_t best_size = __builtin_popcount(best);
            const int64_t lhs = added * (best == 0 ? 1 : best_size);
            const int64_t rhs = best_added * size;
            if (best == 0 || lhs > rhs || (lhs == rhs && size > best_size)) {
                best = x;
                best_added = added;
                tie = false;
            } else if (lhs == rhs && size == best_size) {
                tie = true;
            }
        }
        if (tie) throw std::logic_error("brute force: two largest sets of the best added density");
        levels.push_back(level_of_mask(best, best_added, n));
        b |= best;
    }
    return levels;
}

std::vector<level> top_densest(int n, const std::vector<std::pair<int, int>>& edges, int k) {
    const std::vector<uint32_t> adjacent = neighbour_masks(n, edges);
    const uint32_t all = (1u << n) - 1;
    std::vector<level> sets;
    uint32_t left = all;
    while (static_cast<int>(sets.size()) < k && edges_in(adjacent, left) > 0) {
        // The best density first, then the union of the sets that have it.
        int64_t best_edges = 0;
        int64_t best_size = 0;
        for (uint32_t x = 1; x <= all; ++x) {
            if ((x & ~left) != 0) continue;
            const int64_t inside = edges_in(adjacent, x);
            const int64_t size = __builtin_popcount(x);
            if (best_size == 0 || inside * best_size > best_edges * size) {
                best_edges = inside;
                best_size = size;
            }
        }
        uint32_t best = 0;
        for (uint32_t x = 1; x <= all; ++x)
            if ((x & ~left) == 0 && edges_in(adjacent, x) * best_size == best_edges * __builtin_popcount(x)) best |= x;
        best_edges = edges_in(adjacent, best);
        sets.push_back(level_of_mask(best, best_edges, n));
        left &= ~best;
    }
    return sets;
}

}  // namespace brute_force
