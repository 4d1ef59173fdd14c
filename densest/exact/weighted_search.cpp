// The rounds of weighted_search.h, for 64-bit or 128-bit parts.
#include "weighted_search.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "round_steps.h"
#include "step_poll.h"
#include "weighted_certificate.h"
#include "weighted_cut.h"

namespace {

using round_steps::fraction_text;
using round_steps::seconds_since;
using round_steps::surviving;

template <class L>
void search_rounds(weighted_core& core, weighted_outcome& out, uint64_t at_least,
                   std::chrono::steady_clock::time_point& clock, const round_observer& after_round) {
    density_fraction& rho = out.density;
    std::vector<int32_t> edge_of = edge_ids(core.graph);
    std::vector<L> holding;
    int64_t holding_q = rho.den;
    for (;;) {
        // 2. Prune.
        step_poll_point();
        const uint64_t k = weighted_core_order_for(rho, at_least);
        if (k > core.k) {
            std::vector<char> kept;
            weighted_core smaller = shrink_weighted_core(core, k, &kept);
            if (!holding.empty()) holding = surviving(core.graph, edge_of, kept, holding);
            core = std::move(smaller);
            edge_of = edge_ids(core.graph);
        }
        if (holding.empty()) {
            holding = even_weighted_holdings<L>(core.graph, core.weights, edge_of, rho.den);
            holding_q = rho.den;
        } else if (holding_q != rho.den) {
            holding = rescaled_weighted_holdings(holding, holding_q, rho.den);
            holding_q = rho.den;
        }
        out.reduce_seconds += seconds_since(clock);
        step_poll_point();

        // 3. Cut and check.
        clock = std::chrono::steady_clock::now();
        weighted_cut<L> cut = weighted_cut_at(core.graph, core.weights, edge_of, rho.num, rho.den, std::move(holding));
        const std::string problem = weighted_certificate_problem(core.graph, core.weights, edge_of, cut);
        ++out.rounds;
        out.core_k = core.k;
        out.core_vertices = vertex_count(core.graph);
        out.core_edges = edge_count(core.graph);
        out.cut_seconds += seconds_since(clock);
        if (!problem.empty())
            throw certificate_fault("weighted density test at " + fraction_text(rho) + ": " + problem);
        if (cut.side.empty())
            throw certificate_fault("no set of the start density " + fraction_text(rho) + " in the weighted core");

        // 4. A denser set, or the proof; either way the side is the set.
        out.set_units = units_within(core.graph, core.weights, cut.side);
        out.set.clear();
        for (const int32_t u : cut.side) out.set.push_back(core.original[static_cast<size_t>(u)]);
        rho = reduced(static_cast<int64_t>(out.set_units), static_cast<int64_t>(out.set.size()));
        out.proved = cut.excess == 0;
        holding = std::move(cut.holding);
        const exact_round round{out.rounds, rho, out.proved};
        const bool go_on = !after_round || after_round(round);
        if (out.proved || !go_on) return;
        clock = std::chrono::steady_clock::now();
    }
}

}  // namespace

uint64_t weighted_cut_memory_bytes(int64_t core_vertices, int64_t core_edges) {
    // Per edge: two list entries, two edge ids and two entry weights of up
    // to 8 bytes (32), the split of up to 16, the check's endpoints, marks
    // and weights (17), and while a core is pruned its successor's lists,
    // ids, weights and split (48). Per vertex: the unweighted figure's 78,
    // wide loads (16 more, twice: the flow's and the check's), the vertex
    // weights and core numbers (16, twice).
    return static_cast<uint64_t>(core_edges) * 113 + static_cast<uint64_t>(core_vertices) * 142 +
           (uint64_t{1} << 20);
}

weighted_outcome prove_weighted_densest(weighted_core core, std::vector<int32_t> start_set, uint64_t start_units,
                                        uint64_t at_least, const round_observer& after_round, cut_width width) {
    weighted_outcome out;
    out.set = std::move(start_set);
    out.set_units = start_units;
    out.density = reduced(static_cast<int64_t>(start_units), std::max<int64_t>(static_cast<int64_t>(out.set.size()), 1));
    // Every denominator is a set size, at most the core's vertex count.
    const uint64_t total = total_weight_units(core.graph, core.weights);
    out.wide_parts = width == cut_width::wide || !fits_in_64_bits(total, std::max<int64_t>(vertex_count(core.graph), 1));
    auto clock = std::chrono::steady_clock::now();
    try {
        if (out.wide_parts)
            search_rounds<wide_int>(core, out, at_least, clock, after_round);
        else
            search_rounds<int64_t>(core, out, at_least, clock, after_round);
    } catch (const step_abandoned&) {
        out.proved = false;
    }
    return out;
}
