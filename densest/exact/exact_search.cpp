// The rounds of exact_search.h.
#include "exact_search.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "density_certificate.h"
#include "density_cut.h"
#include "step_poll.h"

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
            if (w > u && kept[static_cast<size_t>(w)] != 0)
                out.push_back(holding[static_cast<size_t>(edge_of[static_cast<size_t>(a)])]);
        }
    }
    return out;
}

std::string fraction_text(const density_fraction& f) { return std::to_string(f.num) + "/" + std::to_string(f.den); }

// Steps 2 to 4 until a round proves the optimum or the observer ends the
// search; the rounds start from `holding` (at scale `holding_q`, or empty).
void search_rounds(dense_core& core, exact_outcome& out, std::vector<int32_t>& holding, int64_t& holding_q,
                   std::chrono::steady_clock::time_point& clock, const round_observer& after_round) {
    density_fraction& rho = out.density;
    std::vector<int32_t> edge_of = edge_ids(core.graph);
    for (;;) {
        // 2. Prune to the ceil(rho)-core.
        step_poll_point();
        if (core_order_for(rho) > core.k) {
            std::vector<char> kept;
            dense_core smaller = shrink_core(core, core_order_for(rho), &kept);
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
        step_poll_point();

        // 3. Cut and check.
        clock = std::chrono::steady_clock::now();
        density_cut cut = cut_at(core.graph, edge_of, rho.num, rho.den, std::move(holding));
        const std::string problem = certificate_problem(core.graph, edge_of, cut);
        ++out.rounds;
        out.core_k = core.k;
        out.core_vertices = vertex_count(core.graph);
        out.core_edges = edge_count(core.graph);
        out.cut_seconds += seconds_since(clock);
        if (!problem.empty()) throw certificate_fault("density test at " + fraction_text(rho) + ": " + problem);
        if (cut.side.empty())
            throw certificate_fault("no set of the start density " + fraction_text(rho) + " in the core");

        // 4. A denser set, or the proof; either way the side is the set.
        out.set_edges = edges_within(core.graph, cut.side);
        out.set.clear();
        for (const int32_t u : cut.side) out.set.push_back(core.original[static_cast<size_t>(u)]);
        rho = reduced(out.set_edges, static_cast<int64_t>(out.set.size()));
        out.proved = cut.excess == 0;
        holding = std::move(cut.holding);
        const exact_round round{out.rounds, rho, out.proved};
        const bool go_on = !after_round || after_round(round);
        if (out.proved || !go_on) return;
        clock = std::chrono::steady_clock::now();
    }
}

}  // namespace

uint64_t cut_memory_bytes(int64_t core_vertices, int64_t core_edges) {
    // Per edge: two list entries and two edge ids (16 bytes), the split (4),
    // the check's endpoints and marks (9), and while a core is pruned its
    // successor's lists, ids and split (20). Per vertex: offsets, ids, core
    // numbers and loads (24), the flow's labels, arcs and queues (24), the
    // check's loads and marks (14), and the successor's share (16).
    return static_cast<uint64_t>(core_edges) * 49 + static_cast<uint64_t>(core_vertices) * 78 + (uint64_t{1} << 20);
}

exact_outcome prove_densest(dense_core core, std::vector<int32_t> start_set, int64_t start_edges,
                            const round_observer& after_round, const std::vector<double>& shares) {
    exact_outcome out;
    out.set = std::move(start_set);
    out.set_edges = start_edges;
    out.density = reduced(start_edges, std::max<int64_t>(static_cast<int64_t>(out.set.size()), 1));
    density_fraction& rho = out.density;
    std::vector<int32_t> holding;
    const bool warm = !shares.empty() && static_cast<int64_t>(shares.size()) == edge_count(core.graph);
    if (warm) holding = holdings_from_shares(shares, rho.den);
    int64_t holding_q = rho.den;
    auto clock = std::chrono::steady_clock::now();
    try {
        search_rounds(core, out, holding, holding_q, clock, after_round);
    } catch (const step_abandoned&) {
        // A round given up part way proves nothing: the set stays the last
        // round's (or the start set).
        out.proved = false;
    }
    return out;
}


