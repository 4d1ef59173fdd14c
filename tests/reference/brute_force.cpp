// brute_force.h: every vertex set as a bit mask; the weight of a set is
// that of the set without its lowest vertex v plus a(v) and v's edges into
// the rest, so each set costs one pass over v's neighbours.
#include "brute_force.h"

#include <numeric>
#include <stdexcept>

namespace brute_force {

namespace {

__extension__ typedef unsigned __int128 wide;

}  // namespace

weighted_answer densest_weighted(int n, const std::vector<weighted_edge>& edges, const std::vector<uint64_t>& vertex) {
    if (n > 20) throw std::invalid_argument("brute force: too many vertices");
    // weight_to[u][w]: the weight of edge {u, w}, 0 when there is none.
    std::vector<std::vector<uint64_t>> weight_to(static_cast<size_t>(n), std::vector<uint64_t>(static_cast<size_t>(n)));
    for (const weighted_edge& e : edges) {
        weight_to[static_cast<size_t>(e.u)][static_cast<size_t>(e.w)] += e.weight;
        weight_to[static_cast<size_t>(e.w)][static_cast<size_t>(e.u)] += e.weight;
    }
    std::vector<uint64_t> units(size_t{1} << n, 0);
    uint64_t best_units = 0;
    int64_t best_size = 1;
    uint32_t union_of_best = 0;
    for (uint32_t set = 1; set < (1u << n); ++set) {
        const int v = __builtin_ctz(set);
        const uint32_t rest = set & (set - 1);
        uint64_t inside = units[rest] + (vertex.empty() ? 0 : vertex[static_cast<size_t>(v)]);
        for (uint32_t others = rest; others != 0; others &= others - 1)
            inside += weight_to[static_cast<size_t>(v)][static_cast<size_t>(__builtin_ctz(others))];
        units[set] = inside;
        const int64_t size = __builtin_popcount(set);
        const wide here = static_cast<wide>(inside) * static_cast<uint64_t>(best_size);
        const wide best = static_cast<wide>(best_units) * static_cast<uint64_t>(size);
        if (union_of_best == 0 || here > best) {
            best_units = inside;
            best_size = size;
            union_of_best = set;
        } else if (here == best) {
            union_of_best |= set;
        }
    }
    weighted_answer result;
    const uint64_t common = std::gcd(best_units, static_cast<uint64_t>(best_size));
    result.units = best_units / common;
    result.vertices = best_size / static_cast<int64_t>(common);
    for (int u = 0; u < n; ++u)
        if ((union_of_best >> u) & 1u) result.largest.push_back(u);
    return result;
}

answer densest(int n, const std::vector<std::pair<int, int>>& edges) {
    std::vector<weighted_edge> unit;
    unit.reserve(edges.size());
    for (const auto& [u, w] : edges) unit.push_back({u, w, 1});
    weighted_answer found = densest_weighted(n, unit, {});
    answer result;
    result.edges = static_cast<int64_t>(found.units);
    result.vertices = found.vertices;
    result.largest = std::move(found.largest);
    return result;
}

}  // namespace brute_force
