// brute_force.h: every vertex set as a bit mask; the weight of a set is
// that of the set without its lowest vertex v plus a(v) and v's edges into
// the rest, so each set costs one pass over v's neighbours.
#include "brute_force.h"

#include <numeric>
#include <stdexcept>

namespace brute_force {

namespace {

// Units may come close to 2^62, and a set size of up to 20 multiplies them past 64 bits, so the
// density comparisons below are made in 128 bits. The __extension__ mark lets pedantic builds
// accept the non-standard type.
__extension__ typedef unsigned __int128 wide;

}  // namespace

// Densities are compared as exact fractions, never as floating point. Take a triangle 0-1-2 with
// vertex 3 hanging on 2, all weights 1: set 0b0111 takes the lead with 3/3, then 0b1111 has 4
// units on 4 vertices, and 4 * 3 == 3 * 4 joins it to the union. The answer is 1/1 with all four
// vertices.
weighted_answer densest_weighted(int n, const std::vector<weighted_edge>& edges, const std::vector<uint64_t>& vertex) {
    if (n > 20) throw std::invalid_argument("brute force: too many vertices");
    // weight_to[u][w]: the weight of edge {u, w}, 0 when there is none.
    std::vector<std::vector<uint64_t>> weight_to(static_cast<size_t>(n), std::vector<uint64_t>(static_cast<size_t>(n)));
    // Both directions are filled because either end may be the lowest vertex of a set. Edges
    // listed twice add up.
    for (const weighted_edge& e : edges) {
        weight_to[static_cast<size_t>(e.u)][static_cast<size_t>(e.w)] += e.weight;
        weight_to[static_cast<size_t>(e.w)][static_cast<size_t>(e.u)] += e.weight;
    }
    // units[0] = 0 is the base of the recurrence. The table has 2^n entries, about a million for n
    // = 20, which is why n is bounded.
    std::vector<uint64_t> units(size_t{1} << n, 0);
    uint64_t best_units = 0;
    int64_t best_size = 1;
    // Zero also means that no set has been seen yet, since every set tried is non-empty.
    uint32_t union_of_best = 0;
    // Ascending order matters: rest is smaller than set, so units[rest] is already final when it
    // is read.
    for (uint32_t set = 1; set < (1u << n); ++set) {
        const int v = __builtin_ctz(set);
        // Clears the lowest set bit: 0b1100 gives v = 2 and rest = 0b1000.
        const uint32_t rest = set & (set - 1);
        uint64_t inside = units[rest] + (vertex.empty() ? 0 : vertex[static_cast<size_t>(v)]);
        for (uint32_t others = rest; others != 0; others &= others - 1)
            inside += weight_to[static_cast<size_t>(v)][static_cast<size_t>(__builtin_ctz(others))];
        units[set] = inside;
        const int64_t size = __builtin_popcount(set);
        // inside / size > best_units / best_size, multiplied crosswise. Both sizes are positive,
        // so the direction of the comparison holds.
        const wide here = static_cast<wide>(inside) * static_cast<uint64_t>(best_size);
        const wide best = static_cast<wide>(best_units) * static_cast<uint64_t>(size);
        // The first set is taken even at weight 0, so a graph without any weight answers 0/1 with
        // all its vertices.
        if (union_of_best == 0 || here > best) {
            best_units = inside;
            best_size = size;
            union_of_best = set;
        } else if (here == best) {
            // The union of two densest sets is itself densest, so joining the masks gives the
            // largest one. best_units and best_size stay those of the first such set, as only
            // their ratio counts.
            union_of_best |= set;
        }
    }
    weighted_answer result;
    // best_size is at least 1, so the divisor is never 0. For an optimum of 0 the gcd is best_size
    // itself, which reduces the fraction to 0/1.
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

namespace {

// Bit w of adjacent[u] is set when u and w share an edge, so an edge listed twice counts once
// here, unlike in the weighted functions.
std::vector<uint32_t> neighbour_masks(int n, const std::vector<std::pair<int, int>>& edges) {
    if (n > 16) throw std::invalid_argument("brute force: too many vertices");
    std::vector<uint32_t> adjacent(static_cast<size_t>(n), 0);
    for (const auto& [u, w] : edges) {
        adjacent[static_cast<size_t>(u)] |= 1u << w;
        adjacent[static_cast<size_t>(w)] |= 1u << u;
    }
    return adjacent;
}

// Each edge inside the set is met from both of its ends, hence the halving: a triangle gives 2 + 2
// + 2 = 6 arcs, 3 edges.
int64_t edges_in(const std::vector<uint32_t>& adjacent, uint32_t set) {
    int64_t arcs = 0;
    for (size_t u = 0; u < adjacent.size(); ++u)
        if ((set >> u) & 1u) arcs += __builtin_popcount(adjacent[u] & set);
    return arcs / 2;
}

// The edge count comes from the caller because decomposition passes the edges added, which include
// those to earlier levels, not just those inside the set.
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
    // For n = 0 this is 0 and equals b, so the loop is skipped and no level is returned.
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
            // Counts the edges inside x together with those between x and b.
            const int64_t added = edges_in(adjacent, b | x) - edges_b;
            const int64_t size = __builtin_popcount(x);
            const int64_t best_size = __builtin_popcount(best);
            const int64_t lhs = added * (best == 0 ? 1 : best_size);
            const int64_t rhs = best_added * size;
            // At equal density the larger set wins, and any new best clears the tie, which only
            // concerns the set it replaced.
            if (best == 0 || lhs > rhs || (lhs == rhs && size > best_size)) {
                best = x;
                best_added = added;
                tie = false;
            } else if (lhs == rhs && size == best_size) {
                tie = true;
            }
        }
        // Two different largest sets would have a union that is larger and just as dense, so a tie
        // here contradicts the theory and means the counting is wrong.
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
    // An empty left has no edges either, so this test also ends the loop once all vertices are
    // used.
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
        // A second pass is needed because the best density is only known after the first has seen
        // every set.
        uint32_t best = 0;
        for (uint32_t x = 1; x <= all; ++x)
            if ((x & ~left) == 0 && edges_in(adjacent, x) * best_size == best_edges * __builtin_popcount(x)) best |= x;
        // The union can hold more edges than the set that set the record: for two separate
        // triangles best_edges is 3 until this recount makes it 6.
        best_edges = edges_in(adjacent, best);
        sets.push_back(level_of_mask(best, best_edges, n));
        left &= ~best;
    }
    return sets;
}

std::vector<weighted_set> top_densest_weighted(int n, const std::vector<weighted_edge>& edges,
                                               const std::vector<uint64_t>& vertex, int k) {
    if (n > 16) throw std::invalid_argument("brute force: too many vertices");
    // Sums a set from scratch by walking the full edge list, so it shares no shortcut with the
    // recurrence in densest_weighted.
    const auto measure = [&](uint32_t set) {
        weighted_set out;
        for (int u = 0; u < n; ++u)
            if ((set >> u) & 1u) {
                out.members.push_back(u);
                if (!vertex.empty()) out.units += vertex[static_cast<size_t>(u)];
            }
        for (const weighted_edge& e : edges)
            if (((set >> e.u) & 1u) && ((set >> e.w) & 1u)) {
                out.units += e.weight;
                ++out.edges;
            }
        return out;
    };
    const uint32_t all = (1u << n) - 1;
    std::vector<weighted_set> sets;
    uint32_t left = all;
    // Vertices left over without any weight form no set, whereas decomposition_weighted still puts
    // them in a level.
    while (static_cast<int>(sets.size()) < k && left != 0 && measure(left).units > 0) {
        // The best density first, then the union of the sets that have it.
        uint64_t best_units = 0;
        int64_t best_size = 0;
        for (uint32_t x = 1; x <= all; ++x) {
            if ((x & ~left) != 0) continue;
            const uint64_t inside = measure(x).units;
            const int64_t size = __builtin_popcount(x);
            if (best_size == 0 || static_cast<wide>(inside) * static_cast<uint64_t>(best_size) >
                                      static_cast<wide>(best_units) * static_cast<uint64_t>(size)) {
                best_units = inside;
                best_size = size;
            }
        }
        uint32_t best = 0;
        for (uint32_t x = 1; x <= all; ++x)
            if ((x & ~left) == 0 && static_cast<wide>(measure(x).units) * static_cast<uint64_t>(best_size) ==
                                        static_cast<wide>(best_units) * static_cast<uint64_t>(__builtin_popcount(x)))
                best |= x;
        sets.push_back(measure(best));
        left &= ~best;
    }
    return sets;
}

std::vector<weighted_set> decomposition_weighted(int n, const std::vector<weighted_edge>& edges,
                                                 const std::vector<uint64_t>& vertex) {
    // The tables have 2^n entries and every entry walks all edges, so the bound is tighter here.
    if (n > 12) throw std::invalid_argument("brute force: too many vertices");
    // units[set]: W(set); edges_of[set]: |E(set)|.
    std::vector<uint64_t> units(size_t{1} << n, 0);
    std::vector<int64_t> edges_of(size_t{1} << n, 0);
    for (uint32_t set = 1; set < (1u << n); ++set) {
        for (int u = 0; u < n; ++u)
            if (((set >> u) & 1u) && !vertex.empty()) units[set] += vertex[static_cast<size_t>(u)];
        for (const weighted_edge& e : edges)
            if (((set >> e.u) & 1u) && ((set >> e.w) & 1u)) {
                units[set] += e.weight;
                ++edges_of[set];
            }
    }
    const uint32_t all = (1u << n) - 1;
    std::vector<weighted_set> levels;
    uint32_t placed = 0;
    while (placed != all) {
        uint64_t best_units = 0;
        int64_t best_size = 0;
        for (uint32_t x = 1; x <= all; ++x) {
            if ((x & placed) != 0) continue;
            // Adding vertices never lowers the weight, so this unsigned difference cannot wrap.
            const uint64_t added = units[placed | x] - units[placed];
            const int64_t size = __builtin_popcount(x);
            if (best_size == 0 || static_cast<wide>(added) * static_cast<uint64_t>(best_size) >
                                      static_cast<wide>(best_units) * static_cast<uint64_t>(size)) {
                best_units = added;
                best_size = size;
            }
        }
        uint32_t best = 0;
        for (uint32_t x = 1; x <= all; ++x)
            if ((x & placed) == 0 &&
                static_cast<wide>(units[placed | x] - units[placed]) * static_cast<uint64_t>(best_size) ==
                    static_cast<wide>(best_units) * static_cast<uint64_t>(__builtin_popcount(x)))
                best |= x;
        weighted_set level;
        level.units = units[placed | best] - units[placed];
        level.edges = edges_of[placed | best] - edges_of[placed];
        // Checks the union against the record by cross-multiplication before it is accepted as a
        // level.
        if (static_cast<wide>(level.units) * static_cast<uint64_t>(best_size) !=
            static_cast<wide>(best_units) * static_cast<uint64_t>(__builtin_popcount(best)))
            throw std::logic_error("brute force: the union of the best sets is not as dense");
        for (int u = 0; u < n; ++u)
            if ((best >> u) & 1u) level.members.push_back(u);
        levels.push_back(std::move(level));
        // best is never empty while a vertex is unplaced, so each round makes progress and the
        // loop ends.
        placed |= best;
    }
    return levels;
}

}  // namespace brute_force
