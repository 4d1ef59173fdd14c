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

weighted_outcome largest_weighted_densest(const simple_graph& graph, const graph_weights& weights,
                                          const std::vector<char>& alive) {
    const induced_subgraph part = induce(graph, alive);
    const graph_weights part_weights = induced_weights(graph, weights, alive, part);
    weighted_outcome found =
        prove_from_peeling(part.graph, part_weights, peel_min_weighted_degree(part.graph, part_weights));
    for (int32_t& u : found.set) u = part.original[static_cast<size_t>(u)];
    return found;
}

top_sets weighted_top_densest_sets(const simple_graph& graph, const graph_weights& weights, int64_t count,
                                   const set_observer& after_set) {
    top_sets out;
    std::vector<char> alive(static_cast<size_t>(vertex_count(graph)), 1);
    uint64_t units_left = total_weight_units(graph, weights);
    while (static_cast<int64_t>(out.sets.size()) < count) {
        if (units_left == 0) {
            out.no_edges_left = true;
            break;
        }
        weighted_outcome found;
        try {
            step_poll_point();
            found = largest_weighted_densest(graph, weights, alive);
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
