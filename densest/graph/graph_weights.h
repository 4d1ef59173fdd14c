// Edge and vertex weights of a simple graph, kept exactly. Every weight is a
// whole number of units of 1 / scale, one denominator for the whole graph
// (1 for integer weights, 1000 for weights written with up to three
// decimals), so that sums and comparisons of weights need no rounding.
//
// The weighted density of a vertex set S is (w(E(S)) + a(S)) / |S|: the
// weights of the edges with both ends in S and the vertex weights of S.
// With no weights at all it is the edge count over the vertex count.
//
// The limit below bounds the units of the whole graph (every edge once,
// every vertex weight once), so the weight of any set fits in 62 bits and
// the cross products that compare two densities fit in 128.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct graph_weights {
    uint64_t scale = 1;  // units per 1
    // One entry per entry of the graph's neighbour array (both entries of
    // an edge hold its weight), in units. At most one of the two is filled:
    // the narrow one when every edge weight fits 32 bits. Both empty: every
    // edge weighs 1, that is `scale` units.
    std::vector<uint32_t> edge_narrow;
    std::vector<uint64_t> edge_wide;
    // One per vertex, in units; empty: every vertex weighs 0.
    std::vector<uint64_t> vertex;
};

// The most units a whole graph may weigh.
constexpr uint64_t max_total_weight_units = (uint64_t{1} << 62) - 1;

inline bool has_edge_weights(const graph_weights& w) { return !w.edge_narrow.empty() || !w.edge_wide.empty(); }
inline bool has_vertex_weights(const graph_weights& w) { return !w.vertex.empty(); }
inline bool weighted(const graph_weights& w) { return has_edge_weights(w) || has_vertex_weights(w) || w.scale != 1; }

// The weight of neighbour entry `entry`, in units.
inline uint64_t edge_weight(const graph_weights& w, size_t entry) {
    if (!w.edge_narrow.empty()) return w.edge_narrow[entry];
    if (!w.edge_wide.empty()) return w.edge_wide[entry];
    return w.scale;
}

// The weight of vertex u, in units.
inline uint64_t vertex_weight(const graph_weights& w, size_t u) { return w.vertex.empty() ? 0 : w.vertex[u]; }

// A weighted density in the graph's own terms: (units / scale) / vertices
// as one reduced fraction. Its denominator, scale times the vertices, can
// pass 64 bits, so both parts are 128-bit (__extension__ keeps -Wpedantic
// quiet about the type).
__extension__ typedef unsigned __int128 weight_wide;
struct weight_fraction {
    weight_wide num = 0;
    weight_wide den = 1;
};

inline weight_wide wide_gcd(weight_wide a, weight_wide b) {
    while (b != 0) {
        const weight_wide r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// `units` over `vertices` (>= 1) vertices, at `scale` units per 1.
inline weight_fraction weighted_density_fraction(uint64_t units, int64_t vertices, uint64_t scale) {
    const weight_wide num = units;
    const weight_wide den = static_cast<weight_wide>(scale) * static_cast<uint64_t>(vertices);
    const weight_wide g = wide_gcd(num, den);
    return g > 1 ? weight_fraction{num / g, den / g} : weight_fraction{num, den};
}

// Decimal digits.
inline std::string decimal_text(weight_wide value) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    } while (value != 0);
    return digits;
}
