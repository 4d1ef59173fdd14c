// The rounds of weighted_top_densest.h.
#include "weighted_top_densest.h"

#include <utility>
#include <vector>

#include "step_poll.h"
#include "weighted_core.h"
#include "weighted_peeling.h"
#include "weighted_search.h"

weighted_outcome prove_from_peeling(const simple_graph& graph, const graph_weights& weights,
                                    const weighted_peeling_outcome& peel) {
    const uint64_t k = weighted_core_order_for(peel.best, peel.pruned_below);
    return prove_weighted_densest(extract_weighted_core(graph, weights, peel.core_number, k), peel.best_set,
                                  peel.best_units, k);
}

weighted_outcome weighted_densest_left(const simple_graph& graph, const graph_weights& weights,
                                      const weighted_peeling_outcome& peel, const std::vector<char>& alive,
                                      uint64_t k) {
    std::vector<char> keep(alive.size());
    for (;;) {
        // A core number below pruned_below is only known to be below it.
        for (size_t u = 0; u < keep.size(); ++u) {
            const uint64_t c = peel.core_number[u];
            keep[u] = alive[u] != 0 && (c >= peel.pruned_below ? c >= k : k < peel.pruned_below);
        }
        const induced_subgraph part = induce(graph, keep);
        const graph_weights part_weights = induced_weights(graph, weights, keep, part);
        const weighted_peeling_outcome part_peel = peel_min_weighted_degree(part.graph, part_weights);
        const uint64_t needed = static_cast<uint64_t>(ceiling(part_peel.best));
        if (needed < k && k > 0) {
            // The part may miss a densest set: widen it to what its
            // peeling needs, or by half when it weighs nothing (an empty
            // part must not bring in the whole graph left).
            k = part_peel.best_units > 0 ? needed : k / 2;
            continue;
        }
        weighted_outcome found = prove_from_peeling(part.graph, part_weights, part_peel);
        for (int32_t& u : found.set) u = part.original[static_cast<size_t>(u)];
        return found;
    }
}

top_sets weighted_top_densest_sets(const simple_graph& graph, const graph_weights& weights, int64_t count,
                                   const set_observer& after_set) {
    top_sets out;
    std::vector<char> alive(static_cast<size_t>(vertex_count(graph)), 1);
    uint64_t units_left = total_weight_units(graph, weights);
    weighted_peeling_outcome peel;
    while (static_cast<int64_t>(out.sets.size()) < count) {
        if (units_left == 0) {
            out.no_edges_left = true;
            break;
        }
        weighted_outcome found;
        try {
            step_poll_point();
            if (out.sets.empty()) {
                // Every core number exact, for the parts of the rounds
                // after (a bound would take in every vertex below it).
                weighted_peeling_settings every_core;
                every_core.threshold_cores = false;
                peel = peel_min_weighted_degree(graph, weights, every_core);
                found = prove_from_peeling(graph, weights, peel);
            } else {
                found = weighted_densest_left(graph, weights, peel, alive,
                                              static_cast<uint64_t>(ceiling(out.sets.back().density)));
            }
        } catch (const step_abandoned&) {
            break;  // given up before a test: the sets before stand
        }
        out.cuts += found.rounds;
        if (!found.proved) break;
        // The set goes with its own weight and the weight of every edge it
        // had to the graph left.
        const set_measure inside = measure_within(graph, weights, found.set);
        for (const int32_t u : found.set) alive[static_cast<size_t>(u)] = 0;
        uint64_t leaving = 0;
        for (const int32_t u : found.set)
            for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a)
                if (alive[static_cast<size_t>(graph.neighbours[static_cast<size_t>(a)])] != 0)
                    leaving += edge_weight(weights, static_cast<size_t>(a));
        units_left -= inside.units + leaving;
        out.sets.push_back({std::move(found.set), inside.edges, found.set_units, found.density});
        if (after_set && !after_set(out.sets.back())) break;
    }
    return out;
}
