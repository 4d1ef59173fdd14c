// Helpers of weighted_support.h.
#include "weighted_support.h"

#include <utility>

#include "exact_support.h"

namespace exact_test {

// Walks the adjacency lists in order and appends one weight per entry, so weight a belongs to
// `neighbours[a]`. An edge is met from both ends and `edge_units` is called both times, so it must
// return the same value for the same pair; drawing from a random stream inside it would weight the
// two ends apart. The length of `vertex_units` is not checked here, which the tests of ill-fitting
// weights use.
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
            // The smaller endpoint goes first from either end: the entry of 0 in the list of 2
            // asks for `edge_units(0, 2)`, as does the entry of 2 in the list of 0.
            const uint64_t units = u < w ? edge_units(static_cast<int>(u), w) : edge_units(w, static_cast<int>(u));
            entries.push_back(units);
            fits = fits && units <= UINT32_MAX;
        }
    // Exactly one of the two arrays is assigned. A single weight above 4294967295 sends them all
    // to the wide one, since the narrow one would cut it off.
    if (fits && narrow_when_fitting)
        out.weights.edge_narrow.assign(entries.begin(), entries.end());
    else
        out.weights.edge_wide = std::move(entries);
    // Moved last, because the loop above still reads the offsets and neighbours.
    out.graph = std::move(graph);
    return out;
}

// Works on units throughout, so the answer's density is still to be divided by the scale.
brute_force::weighted_answer brute_force_weighted(const weighted_graph& g) {
    return brute_force::densest_weighted(static_cast<int>(vertex_count(g.graph)), weighted_edges_of(g),
                                         g.weights.vertex);
}

// Gives 1 for k = 0 and fits 64 bits up to k = 19.
uint64_t power_of_ten(int k) {
    uint64_t p = 1;
    for (int i = 0; i < k; ++i) p *= 10;
    return p;
}

std::vector<weighting> weightings() {
    using stream = test_support::random_stream;
    std::vector<weighting> rows = {
        {"integers_1_to_1000", 1, [](stream& r) { return 1 + r.below(1000); }, {}, false},
        {"integers_stored_wide", 1, [](stream& r) { return 1 + r.below(1000); }, {}, true},
        {"few_distinct_integers", 1, [](stream& r) { return 1 + r.below(3); }, {}, false},
        {"vertex_weights_only", 1, [](stream&) { return uint64_t{1}; }, [](stream& r) { return r.below(12); }, false},
        {"edge_and_vertex_weights", 1, [](stream& r) { return 1 + r.below(50); },
         [](stream& r) { return r.below(4) == 0 ? 0 : r.below(120); }, false},
        {"zero_edges_among_others", 1, [](stream& r) { return r.below(3) == 0 ? 0 : 1 + r.below(9); }, {}, false},
        {"every_edge_zero_some_vertices", 1, [](stream&) { return uint64_t{0}; },
         [](stream& r) { return r.below(3) == 0 ? r.below(5) : 0; }, false},
        {"all_zero", 1, [](stream&) { return uint64_t{0}; }, [](stream&) { return uint64_t{0}; }, false},
        {"large_units_wide", 1, [](stream& r) { return (uint64_t{1} << 40) + r.below(uint64_t{1} << 40); }, {}, true},
    };
    // At k = 1 the scale is 10 and edges draw 1 to 999 units, that is 0.1 to 99.9. Even k also get
    // vertex weights below 5; odd k leave the function empty, which means none.
    for (int k = 1; k <= 6; ++k) {
        // Decimals with k digits after the point, from 0.0..01 to 99.9..9.
        const uint64_t scale = power_of_ten(k);
        // The lambdas capture `scale` by value because they outlive this loop. The null name tells
        // callers to name the row by its scale.
        rows.push_back({nullptr, scale, [scale](stream& r) { return 1 + r.below(100 * scale - 1); },
                        k % 2 == 0 ? std::function<uint64_t(stream&)>([scale](stream& r) { return r.below(5 * scale); })
                                   : std::function<uint64_t(stream&)>(),
                        false});
    }
    return rows;
}

// Repeats exactly for the same arguments: the weights come from a stream of their own, seeded from
// `seed`, with the vertex draws first and the edge draws after them.
weighted_graph random_weighted(uint64_t seed, int n, double background, int dense, double planted, const weighting& w) {
    test_support::random_stream random{seed * 7919 + 17};
    simple_graph g = random_graph(seed, n, background, dense, planted);
    std::vector<uint64_t> vertex;
    if (w.vertex)
        for (int u = 0; u < n; ++u) vertex.push_back(w.vertex(random));
    // One draw per edge, in the order of the pairs.
    std::vector<std::vector<uint64_t>> units(static_cast<size_t>(n), std::vector<uint64_t>(static_cast<size_t>(n)));
    // Pairs without an edge draw too, so which edges the graph has does not shift the weights of
    // later pairs. The table also lets `with_weights` ask for a pair twice and get one answer.
    for (int u = 0; u < n; ++u)
        for (int v = u + 1; v < n; ++v) units[static_cast<size_t>(u)][static_cast<size_t>(v)] = w.edge(random);
    return with_weights(
        std::move(g), w.scale, [&](int u, int v) { return units[static_cast<size_t>(u)][static_cast<size_t>(v)]; },
        std::move(vertex), !w.wide);
}

// An edge stands in both endpoints' lists; keeping the entry whose neighbour is larger takes it
// once. Edges of weight zero are kept.
std::vector<brute_force::weighted_edge> weighted_edges_of(const weighted_graph& g) {
    std::vector<brute_force::weighted_edge> edges;
    for (int64_t u = 0; u < vertex_count(g.graph); ++u)
        for (int64_t a = g.graph.offsets[static_cast<size_t>(u)]; a < g.graph.offsets[static_cast<size_t>(u) + 1]; ++a)
            if (g.graph.neighbours[static_cast<size_t>(a)] > u)
                edges.push_back({static_cast<int>(u), g.graph.neighbours[static_cast<size_t>(a)],
                                 edge_weight(g.weights, static_cast<size_t>(a))});
    return edges;
}

}  // namespace exact_test
