// The rounds of exact_search.h.
#include "exact_search.h"

#include <chrono>
#include <utility>

#include "density_certificate.h"
#include "density_cut.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The split restricted to the edges of the vertices that stayed: the
// subgraph keeps the vertex order and the list order, so its edges are the
// surviving edges in their old order.
std::vector<int32_t> surviving_holdings(const simple_graph& graph, const std::vector<int32_t>& edge_of,
                                        const std::vector<char>& kept, const std::vector<int32_t>& holding) {
    std::vector<int32_t> out;
    const int64_t n = vertex_count(graph);
    for (int64_t u = 0; u < n; ++u) {
        if (kept[static_cast<size_t>(u)] == 0) continue;
        for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a) {
            const int32_t w = graph.neighbours[static_cast<size_t>(a)];
            // An edge stands in both endpoints' lists; w > u takes it once, from its smaller end.
            // With edges 0-1, 0-2 and 1-2 and vertex 0 cut, only the value of 1-2 is kept.
            if (w > u && kept[static_cast<size_t>(w)] != 0)
                out.push_back(holding[static_cast<size_t>(edge_of[static_cast<size_t>(a)])]);
        }
    }
    return out;
}

}  // namespace

// Each pass prunes, cuts at rho and either raises rho to the density of the side found or returns
// that side. The start density must be reached by some set within the core, or the first cut may
// find an empty side and throw.
exact_outcome prove_densest(dense_core core, density_fraction start, const std::vector<double>& shares) {
    exact_outcome out;
    density_fraction rho = reduced(start.num, start.den);
    auto clock = std::chrono::steady_clock::now();
    std::vector<int32_t> holding;
    // Shares are used only when there is one per edge of the core as passed in; otherwise the
    // first round starts from the even split.
    const bool warm = !shares.empty() && static_cast<int64_t>(shares.size()) == edge_count(core.graph);
    if (warm) holding = holdings_from_shares(shares, rho.den);
    // The denominator that holding is currently scaled to; it must change together with holding.
    int64_t holding_q = rho.den;
    std::vector<int32_t> edge_of = edge_ids(core.graph);
    for (;;) {
        // 2. Prune to the ceil(rho)-core.
        clock = std::chrono::steady_clock::now();
        if (core_order_for(rho) > core.k) {
            std::vector<char> kept;
            dense_core smaller = shrink_core(core, core_order_for(rho), &kept);
            // This reads the old graph and old edge ids, so it has to run before core and edge_of
            // are replaced.
            if (!holding.empty()) holding = surviving_holdings(core.graph, edge_of, kept, holding);
            core = std::move(smaller);
            edge_of = edge_ids(core.graph);
        }
        if (holding.empty()) {
            holding = even_holdings(core.graph, rho.den);
            holding_q = rho.den;
        } else if (holding_q != rho.den) {
            holding = rescaled_holdings(holding, holding_q, rho.den);
            holding_q = rho.den;
        }
        out.reduce_seconds += seconds_since(clock);

        // 3. Cut and check.
        clock = std::chrono::steady_clock::now();
        density_cut cut = cut_at(core.graph, edge_of, rho.num, rho.den, std::move(holding));
        // The check comes before the side or the excess is used, so an unverified cut never
        // changes rho or the result.
        const std::string problem = certificate_problem(core.graph, edge_of, cut);
        ++out.rounds;
        out.cut_seconds += seconds_since(clock);
        if (!problem.empty()) throw certificate_fault("density test at " + std::to_string(rho.num) + "/" +
                                                      std::to_string(rho.den) + ": " + problem);
        if (cut.side.empty())
            throw certificate_fault("no set of the start density " + std::to_string(rho.num) + "/" +
                                    std::to_string(rho.den) + " in the core");

        // 4. A denser set, or the proof.
        const int64_t side_edges = edges_within(core.graph, cut.side);
        // The split was moved into the cut; taking it back lets the next round start from it.
        holding = std::move(cut.holding);
        if (cut.excess > 0) {
            // A side of 6 vertices and 14 edges gives 14/6 = 7/3, so the next round prunes to the
            // 3-core and rescales the split to denominator 3.
            rho = reduced(side_edges, static_cast<int64_t>(cut.side.size()));
            continue;
        }
        out.density = rho;
        out.set.reserve(cut.side.size());
        // The side numbers vertices of the pruned core, so each is mapped back through original.
        for (const int32_t u : cut.side) out.set.push_back(core.original[static_cast<size_t>(u)]);
        out.set_edges = side_edges;
        out.core_k = core.k;
        out.core_vertices = vertex_count(core.graph);
        out.core_edges = edge_count(core.graph);
        return out;
    }
}
