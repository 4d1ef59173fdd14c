// The checks of density_certificate.h, written plainly and separately from
// the flow: per-edge endpoint bookkeeping, recomputed loads, a search with a
// std::vector as its queue (certificate_steps.h), and a recount of the
// side's edges.
#include "density_certificate.h"

#include <algorithm>

#include "density_fraction.h"
#include "certificate_steps.h"

namespace {

std::string vertex_text(int64_t u) { return "vertex " + std::to_string(u); }

}  // namespace

std::string certificate_problem(const simple_graph& graph, const std::vector<int32_t>& edge_of,
                                const density_cut& cut) {
    const int64_t n = vertex_count(graph);
    const int64_t m = edge_count(graph);
    const int64_t p = cut.p;
    const int64_t q = cut.q;
    if (static_cast<int64_t>(cut.holding.size()) != m || static_cast<int64_t>(cut.load.size()) != n ||
        edge_of.size() != graph.neighbours.size() || (!cut.fixed.empty() && static_cast<int64_t>(cut.fixed.size()) != n))
        return "the split or the loads do not fit the graph";
    const auto fixed_of = [&](int64_t u) -> int64_t { return cut.fixed.empty() ? 0 : cut.fixed[static_cast<size_t>(u)]; };

    // 1. Edge ids: each one names exactly one pair, met once from each end.
    std::vector<int32_t> low;
    std::vector<int32_t> high;
    const std::string ids = edge_id_problem(graph, edge_of, low, high);
    if (!ids.empty()) return ids;

    // 2. Capacities, loads and the flow value X.
    for (int64_t e = 0; e < m; ++e) {
        const int64_t h = cut.holding[static_cast<size_t>(e)];
        if (h < 0 || h > q) return "edge " + std::to_string(e) + " holds " + std::to_string(h) + " outside [0, q]";
    }
    std::vector<int64_t> load(static_cast<size_t>(n), 0);
    for (int64_t u = 0; u < n; ++u) load[static_cast<size_t>(u)] = fixed_of(u);
    for (int64_t e = 0; e < m; ++e) {
        load[static_cast<size_t>(low[static_cast<size_t>(e)])] += cut.holding[static_cast<size_t>(e)];
        load[static_cast<size_t>(high[static_cast<size_t>(e)])] += q - cut.holding[static_cast<size_t>(e)];
    }
    int64_t excess = 0;
    for (int64_t u = 0; u < n; ++u) {
        if (load[static_cast<size_t>(u)] != cut.load[static_cast<size_t>(u)])
            return "the load of " + vertex_text(u) + " is not the sum of its parts";
        excess += std::max<int64_t>(0, load[static_cast<size_t>(u)] - p);
    }
    if (excess != cut.excess) return "the excess is not the sum of the loads above p";

    // 3. The side: the vertices that reach no vertex below p through edges
    //    they hold part of (searched backwards from those vertices).
    const std::vector<int32_t> side = unreaching_side(
        graph, [&](int64_t u) { return load[static_cast<size_t>(u)] < p; },
        [&](int32_t u, int64_t a, int32_t w) {
            const int64_t h = cut.holding[static_cast<size_t>(edge_of[static_cast<size_t>(a)])];
            return (u < w ? h : q - h) > 0;
        });
    if (side != cut.side) return "the side is not the set of vertices that reach no vertex below p";

    // 4. The cut meets the flow.
    wide_int value = static_cast<wide_int>(q) * edges_within(graph, side) -
                     static_cast<wide_int>(p) * static_cast<int64_t>(side.size());
    for (const int32_t u : side) value += fixed_of(u);
    if (value != excess) return "the side's q |E(S)| - p |S| differs from the excess";
    return "";
}
