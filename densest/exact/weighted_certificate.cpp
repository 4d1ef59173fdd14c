// The checks of weighted_certificate.h, written plainly and apart from the
// flow: per-edge weights read from both ends, loads recomputed in 128 bits,
// the side searched as in the unweighted check (certificate_steps.h), and
// a recount of the side.
#include "weighted_certificate.h"

#include "density_fraction.h"
#include "certificate_steps.h"
#include "weighted_core.h"

namespace {

// Decimal text of a 128-bit integer (a corrupted part may be negative).
std::string wide_text(wide_int value) {
    // Adding 1 before negating keeps even the lowest 128-bit value from overflowing: -5 becomes
    // -(-4) = 4, then 4 + 1 = 5 once unsigned, and prints as "-5".
    return value < 0 ? "-" + decimal_text(static_cast<weight_wide>(-(value + 1)) + 1)
                     : decimal_text(static_cast<weight_wide>(value));
}

}  // namespace

// The steps run in a fixed order and the first failure is returned, because each step indexes or
// sums with what the earlier ones have established. Of `cut`, the split and p and q are the input;
// its loads, excess and side are only compared with values worked out here.
template <class L>
std::string weighted_certificate_problem(const simple_graph& graph, const graph_weights& weights,
                                         const std::vector<int32_t>& edge_of, const weighted_cut<L>& cut) {
    const int64_t n = vertex_count(graph);
    const int64_t m = edge_count(graph);
    // Widening p and q here makes each product below a 128-bit one, whatever load type L the cut
    // was computed in.
    const wide_int p = cut.p;
    const wide_int q = cut.q;
    const size_t entries = graph.neighbours.size();
    // The sizes come first since the loops below index these arrays without bounds checks. Edge
    // weights are per list entry, so twice per edge, while the split has one value per edge.
    if (static_cast<int64_t>(cut.holding.size()) != m || static_cast<int64_t>(cut.load.size()) != n ||
        edge_of.size() != entries || (has_edge_weights(weights) && weights.edge_narrow.size() + weights.edge_wide.size() != entries) ||
        (!weights.vertex.empty() && static_cast<int64_t>(weights.vertex.size()) != n))
        return "the split, the loads or the weights do not fit the graph";

    // 1. Edge ids, and one weight per edge.
    std::vector<int32_t> low;
    std::vector<int32_t> high;
    // The two ends of edge e are in low[e] and high[e] afterwards. The ids must pass before the
    // loops below use them as indices into the per-edge arrays.
    const std::string ids = edge_id_problem(graph, edge_of, low, high);
    if (!ids.empty()) return ids;
    std::vector<uint64_t> weight(static_cast<size_t>(m), 0);
    for (int64_t u = 0; u < n; ++u)
        for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a) {
            const int32_t e = edge_of[static_cast<size_t>(a)];
            const uint64_t w = edge_weight(weights, static_cast<size_t>(a));
            // The entry in the lower end's list sets the edge's weight; the pass after this one
            // compares both entries with it, so that later steps can use a single weight per edge.
            if (u < graph.neighbours[static_cast<size_t>(a)])
                weight[static_cast<size_t>(e)] = w;
        }
    for (int64_t u = 0; u < n; ++u)
        for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a) {
            const int32_t e = edge_of[static_cast<size_t>(a)];
            if (edge_weight(weights, static_cast<size_t>(a)) != weight[static_cast<size_t>(e)])
                return "the two ends of edge " + std::to_string(e) + " carry different weights";
        }

    // 2. Capacities, loads and the flow value X.
    for (int64_t e = 0; e < m; ++e) {
        const wide_int h = cut.holding[static_cast<size_t>(e)];
        // With q = 3 and w(e) = 5 the part may be anything from 0 to 15. Both limits matter: the
        // other end gets the rest, which would be negative for a part above 15.
        if (h < 0 || h > q * weight[static_cast<size_t>(e)])
            return "edge " + std::to_string(e) + " holds " + wide_text(h) + " outside [0, q w(e)]";
    }
    std::vector<wide_int> load(static_cast<size_t>(n), 0);
    // A vertex starts with q times its own weight, before its edges' parts are added.
    for (int64_t u = 0; u < n; ++u) load[static_cast<size_t>(u)] = q * vertex_weight(weights, static_cast<size_t>(u));
    for (int64_t e = 0; e < m; ++e) {
        const wide_int h = cut.holding[static_cast<size_t>(e)];
        // The holding is the lower end's part and the higher end gets the remainder. With q = 3,
        // w(e) = 5 and h = 4 the ends get 4 and 11, so each edge hands out exactly q w(e).
        load[static_cast<size_t>(low[static_cast<size_t>(e)])] += h;
        load[static_cast<size_t>(high[static_cast<size_t>(e)])] += q * weight[static_cast<size_t>(e)] - h;
    }
    wide_int excess = 0;
    for (int64_t u = 0; u < n; ++u) {
        if (load[static_cast<size_t>(u)] != static_cast<wide_int>(cut.load[static_cast<size_t>(u)]))
            return "the load of vertex " + std::to_string(u) + " is not its own part plus its edges' parts";
        // A load equal to p adds nothing here and does not count as below p in the search either.
        // For p = 10 and loads 14, 10 and 7 the excess is 4, and only the vertex with 7 is one to
        // search back from.
        if (load[static_cast<size_t>(u)] > p) excess += load[static_cast<size_t>(u)] - p;
    }
    if (excess != static_cast<wide_int>(cut.excess)) return "the excess is not the sum of the loads above p";

    // 3. The side: the vertices that reach no vertex below p through edges
    //    they hold part of (searched backwards from those vertices).
    const std::vector<int32_t> side = unreaching_side(
        graph, [&](int64_t u) { return load[static_cast<size_t>(u)] < p; },
        [&](int32_t u, int64_t a, int32_t w) {
            // True when u holds a positive part of its edge to w: the holding itself if u is the
            // lower end, otherwise the rest. An edge held wholly by one end therefore counts for
            // that end only.
            const int32_t e = edge_of[static_cast<size_t>(a)];
            const wide_int h = cut.holding[static_cast<size_t>(e)];
            return (u < w ? h : q * weight[static_cast<size_t>(e)] - h) > 0;
        });
    // The vectors are compared element by element, so the reported side must also list its
    // vertices in the order the search returns them.
    if (side != cut.side) return "the side is not the set of vertices that reach no vertex below p";

    // 4. The cut meets the flow.
    const wide_int value = q * units_within(graph, weights, side) - p * static_cast<int64_t>(side.size());
    // An empty side is worth 0, so it passes only when no load is above p.
    if (value != excess) return "the side's q W(S) - p |S| differs from the excess";
    return "";
}

// The template's body is in this file alone, so other files can link only to the load types
// instantiated here; a further type needs its own line.
template std::string weighted_certificate_problem(const simple_graph&, const graph_weights&,
                                                  const std::vector<int32_t>&, const weighted_cut<int64_t>&);
template std::string weighted_certificate_problem(const simple_graph&, const graph_weights&,
                                                  const std::vector<int32_t>&, const weighted_cut<wide_int>&);
