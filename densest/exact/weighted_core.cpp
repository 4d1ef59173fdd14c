// Weighted cores as induced subgraphs with their weights: a threshold on
// the weighted core numbers, as for plain cores (dense_core.cpp).
#include "weighted_core.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace {

// The entries' weights of the kept vertices' lists to kept neighbours, in
// the order `induce` writes them.
template <class Entry>
std::vector<Entry> kept_entries(const simple_graph& graph, const std::vector<Entry>& entry_weight,
                                const std::vector<char>& keep) {
    std::vector<Entry> out;
    const int64_t n = vertex_count(graph);
    for (int64_t u = 0; u < n; ++u) {
        if (keep[static_cast<size_t>(u)] == 0) continue;
        for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a)
            if (keep[static_cast<size_t>(graph.neighbours[static_cast<size_t>(a)])] != 0)
                out.push_back(entry_weight[static_cast<size_t>(a)]);
    }
    return out;
}

}  // namespace

graph_weights induced_weights(const simple_graph& graph, const graph_weights& weights, const std::vector<char>& keep) {
    graph_weights out;
    out.scale = weights.scale;
    if (!weights.edge_narrow.empty()) out.edge_narrow = kept_entries(graph, weights.edge_narrow, keep);
    if (!weights.edge_wide.empty()) out.edge_wide = kept_entries(graph, weights.edge_wide, keep);
    if (!weights.vertex.empty())
        for (size_t u = 0; u < keep.size(); ++u)
            if (keep[u] != 0) out.vertex.push_back(weights.vertex[u]);
    return out;
}

weighted_core extract_weighted_core(const simple_graph& graph, const graph_weights& weights,
                                    const std::vector<uint64_t>& core_number, uint64_t k) {
    std::vector<char> keep(core_number.size());
    for (size_t u = 0; u < keep.size(); ++u) keep[u] = core_number[u] >= k;
    induced_subgraph sub = induce(graph, keep);
    weighted_core core;
    core.k = k;
    core.weights = induced_weights(graph, weights, keep);
    core.graph = std::move(sub.graph);
    core.original = std::move(sub.original);
    core.core_number.reserve(core.original.size());
    for (const int32_t u : core.original) core.core_number.push_back(core_number[static_cast<size_t>(u)]);
    return core;
}

weighted_core shrink_weighted_core(const weighted_core& core, uint64_t k, std::vector<char>* kept) {
    weighted_core smaller = extract_weighted_core(core.graph, core.weights, core.core_number, k);
    for (int32_t& u : smaller.original) u = core.original[static_cast<size_t>(u)];
    if (kept != nullptr) {
        kept->assign(core.core_number.size(), 0);
        for (size_t u = 0; u < kept->size(); ++u) (*kept)[u] = core.core_number[u] >= k;
    }
    return smaller;
}

uint64_t units_within(const simple_graph& graph, const graph_weights& weights, const std::vector<int32_t>& members) {
    std::vector<char> member(static_cast<size_t>(vertex_count(graph)), 0);
    for (const int32_t u : members) member[static_cast<size_t>(u)] = 1;
    uint64_t twice_edges = 0;
    uint64_t own = 0;
    for (const int32_t u : members) {
        own += vertex_weight(weights, static_cast<size_t>(u));
        for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a)
            if (member[static_cast<size_t>(graph.neighbours[static_cast<size_t>(a)])] != 0)
                twice_edges += edge_weight(weights, static_cast<size_t>(a));
    }
    return twice_edges / 2 + own;
}

core_size weighted_core_size(const simple_graph& graph, const std::vector<uint64_t>& core_number, uint64_t k) {
    core_size size;
    int64_t arcs = 0;
    const int64_t n = vertex_count(graph);
    for (int64_t u = 0; u < n; ++u) {
        if (core_number[static_cast<size_t>(u)] < k) continue;
        ++size.vertices;
        for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a)
            arcs += core_number[static_cast<size_t>(graph.neighbours[static_cast<size_t>(a)])] >= k;
    }
    size.edges = arcs / 2;
    return size;
}

uint64_t total_weight_units(const simple_graph& graph, const graph_weights& weights) {
    const size_t entries = graph.neighbours.size();
    const size_t n = static_cast<size_t>(vertex_count(graph));
    if (weights.scale == 0) throw std::invalid_argument("weights: the scale (units per 1) is 0");
    if (!weights.edge_narrow.empty() && !weights.edge_wide.empty())
        throw std::invalid_argument("weights: both narrow and wide edge weights are given");
    const size_t edge_entries = weights.edge_narrow.size() + weights.edge_wide.size();
    if (edge_entries != 0 && edge_entries != entries)
        throw std::invalid_argument("weights: " + std::to_string(edge_entries) + " edge weights for " +
                                    std::to_string(entries) + " list entries");
    if (!weights.vertex.empty() && weights.vertex.size() != n)
        throw std::invalid_argument("weights: " + std::to_string(weights.vertex.size()) + " vertex weights for " +
                                    std::to_string(n) + " vertices");
    // Each edge is in two lists: twice its weight, summed in 128 bits.
    weight_wide twice = 0;
    if (!weights.edge_narrow.empty())
        for (const uint32_t w : weights.edge_narrow) twice += w;
    else if (!weights.edge_wide.empty())
        for (const uint64_t w : weights.edge_wide) twice += w;
    else
        twice = static_cast<weight_wide>(weights.scale) * entries;
    weight_wide total = twice / 2;
    for (const uint64_t a : weights.vertex) total += a;
    if (total > max_total_weight_units) {
        throw std::invalid_argument("the weights total " + decimal_text(total) + " units (of 1/" +
                                    std::to_string(weights.scale) +
                                    "), more than 2^62 - 1, the most an exact cut can take; a smaller scale "
                                    "(fewer decimals) or smaller weights fit");
    }
    return static_cast<uint64_t>(total);
}
