// Weighted cores as induced subgraphs with their weights: a threshold on
// the weighted core numbers, as for plain cores (dense_core.cpp).
#include "weighted_core.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// Loops over at least this many list entries run on the threads.
constexpr int64_t parallel_entries = int64_t{1} << 20;

// The entries' weights of the kept vertices' lists to kept neighbours, in
// the order `induce` writes them: each list on its own, at the offsets of
// the subgraph's lists (`sub`).
template <class Entry>
std::vector<Entry> kept_entries(const simple_graph& graph, const std::vector<Entry>& entry_weight,
                                const std::vector<char>& keep, const induced_subgraph& sub) {
    // Sized before the loop so that the threads write to places that already exist and nothing is
    // reallocated under them.
    std::vector<Entry> out(sub.graph.neighbours.size());
    const int64_t kept = static_cast<int64_t>(sub.original.size());
    const int64_t* offsets = graph.offsets.data();
    const int32_t* nb = graph.neighbours.data();
    const char* in = keep.data();
    const Entry* from = entry_weight.data();
    Entry* to = out.data();
    const int64_t* sub_offsets = sub.graph.offsets.data();
    const int32_t* original = sub.original.data();
#pragma omp parallel for schedule(dynamic, 256) if (static_cast<int64_t>(out.size()) >= parallel_entries)
    // Each list is written only to its own range of `out`, from sub_offsets[i] on, so the threads
    // need no lock. `keep` must be the flags `sub` was induced with: other flags would give lists
    // of other lengths and write into a neighbouring range.
    for (int64_t i = 0; i < kept; ++i) {
        const int32_t u = original[i];
        int64_t at = sub_offsets[i];
        // Scanning in the old order keeps weights and neighbours paired. A list 2, 5, 7 with
        // weights 4, 9, 1 and vertex 5 dropped writes 4 and 1 at the first two places of its
        // range.
        for (int64_t a = offsets[u]; a < offsets[u + 1]; ++a)
            if (in[nb[a]] != 0) to[at++] = from[a];
    }
    return out;
}

}  // namespace

// A kind of weight that is absent stays absent: an empty array is left empty, so an unweighted
// part of the graph is unweighted in the subgraph too.
graph_weights induced_weights(const simple_graph& graph, const graph_weights& weights, const std::vector<char>& keep,
                              const induced_subgraph& sub) {
    graph_weights out;
    out.scale = weights.scale;
    if (!weights.edge_narrow.empty()) out.edge_narrow = kept_entries(graph, weights.edge_narrow, keep, sub);
    if (!weights.edge_wide.empty()) out.edge_wide = kept_entries(graph, weights.edge_wide, keep, sub);
    // Following `original` puts the vertex weights in the subgraph's numbering: entry i belongs to
    // sub.original[i].
    if (!weights.vertex.empty())
        for (const int32_t u : sub.original) out.vertex.push_back(weights.vertex[static_cast<size_t>(u)]);
    return out;
}

// The core numbers are carried over, not recomputed, so a later, higher threshold can be applied
// to the result without another peeling.
weighted_core extract_weighted_core(const simple_graph& graph, const graph_weights& weights,
                                    const std::vector<uint64_t>& core_number, uint64_t k) {
    std::vector<char> keep(core_number.size());
    for (size_t u = 0; u < keep.size(); ++u) keep[u] = core_number[u] >= k;
    induced_subgraph sub = induce(graph, keep);
    weighted_core core;
    core.k = k;
    // This has to come before the moves below, since it reads the offsets and the vertex list of
    // `sub`.
    core.weights = induced_weights(graph, weights, keep, sub);
    core.graph = std::move(sub.graph);
    core.original = std::move(sub.original);
    core.core_number.reserve(core.original.size());
    // Renumbered like the weights: core_number[i] is that of the vertex original[i].
    for (const int32_t u : core.original) core.core_number.push_back(core_number[static_cast<size_t>(u)]);
    return core;
}

// Meant for a k at or above the core's own: a lower one brings back no vertex that was left out
// earlier, yet would be recorded as the result's k.
weighted_core shrink_weighted_core(const weighted_core& core, uint64_t k, std::vector<char>* kept) {
    weighted_core smaller = extract_weighted_core(core.graph, core.weights, core.core_number, k);
    // The extraction numbers vertices within `core`, so its ids are mapped once more to reach the
    // outer graph's. If core.original is 3, 8, 11 and the last two stay, 1, 2 becomes 8, 11.
    for (int32_t& u : smaller.original) u = core.original[static_cast<size_t>(u)];
    if (kept != nullptr) {
        // The flags are per vertex of the larger core and use the extraction's own test, so the
        // set flags, in order, match the smaller core's vertices.
        kept->assign(core.core_number.size(), 0);
        for (size_t u = 0; u < kept->size(); ++u) (*kept)[u] = core.core_number[u] >= k;
    }
    return smaller;
}

// Members must be distinct, as a repeated one would have its own weight and its list counted
// again. A triangle with edge weights 2, 3, 4 and vertex weights of 1 sums to 18 over 6 entries,
// giving 18 / 2 + 3 = 12 units and 3 edges.
set_measure measure_within(const simple_graph& graph, const graph_weights& weights,
                           const std::vector<int32_t>& members) {
    std::vector<char> member(static_cast<size_t>(vertex_count(graph)), 0);
    for (const int32_t u : members) member[static_cast<size_t>(u)] = 1;
    uint64_t twice_weight = 0;
    int64_t arcs = 0;
    uint64_t own = 0;
    for (const int32_t u : members) {
        own += vertex_weight(weights, static_cast<size_t>(u));
        for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a)
            if (member[static_cast<size_t>(graph.neighbours[static_cast<size_t>(a)])] != 0) {
                twice_weight += edge_weight(weights, static_cast<size_t>(a));
                ++arcs;
            }
    }
    return set_measure{twice_weight / 2 + own, arcs / 2};
}

// Gives the size a core would have without building it, by the same test as the extraction, so a
// caller can learn it before any memory goes to the subgraph.
core_size weighted_core_size(const simple_graph& graph, const std::vector<uint64_t>& core_number, uint64_t k) {
    int64_t vertices = 0;
    int64_t arcs = 0;
    const int64_t n = vertex_count(graph);
    const uint64_t* number = core_number.data();
    const int64_t* offsets = graph.offsets.data();
    const int32_t* nb = graph.neighbours.data();
#pragma omp parallel for if (offsets[n] >= parallel_entries) schedule(dynamic, 1024) reduction(+ : vertices, arcs)
    for (int64_t u = 0; u < n; ++u) {
        if (number[u] < k) continue;
        ++vertices;
        // The comparison adds 1 for a neighbour inside the core and 0 otherwise; an inner edge is
        // met from both ends, hence the halving below.
        for (int64_t a = offsets[u]; a < offsets[u + 1]; ++a) arcs += number[nb[a]] >= k;
    }
    return core_size{vertices, arcs / 2};
}

// Checks the weights' shape before summing, and throws std::invalid_argument for whatever does not
// fit.
uint64_t total_weight_units(const simple_graph& graph, const graph_weights& weights) {
    const size_t entries = graph.neighbours.size();
    const size_t n = static_cast<size_t>(vertex_count(graph));
    if (weights.scale == 0) throw std::invalid_argument("weights: the scale (units per 1) is 0");
    if (!weights.edge_narrow.empty() && !weights.edge_wide.empty())
        throw std::invalid_argument("weights: both narrow and wide edge weights are given");
    // At most one of the two arrays is filled at this point, so the sum is that one's size; 0
    // means unweighted edges and is accepted.
    const size_t edge_entries = weights.edge_narrow.size() + weights.edge_wide.size();
    if (edge_entries != 0 && edge_entries != entries)
        throw std::invalid_argument("weights: " + std::to_string(edge_entries) + " edge weights for " +
                                    std::to_string(entries) + " list entries");
    if (!weights.vertex.empty() && weights.vertex.size() != n)
        throw std::invalid_argument("weights: " + std::to_string(weights.vertex.size()) + " vertex weights for " +
                                    std::to_string(n) + " vertices");
    // Each edge is in two lists: twice its weight, summed in 128 bits.
    // 32-bit weights on the threads, in 64-bit sums of 2^31 entries at a
    // time (below 2^63 each).
    weight_wide twice = 0;
    if (!weights.edge_narrow.empty()) {
        const uint32_t* w = weights.edge_narrow.data();
        for (size_t from = 0; from < entries; from += size_t{1} << 31) {
            // The last piece may be shorter: 5 * 2^30 entries are taken as two pieces of 2^31 and
            // one of 2^30.
            const size_t to = std::min(entries, from + (size_t{1} << 31));
            uint64_t sum = 0;
#pragma omp parallel for if (static_cast<int64_t>(to - from) >= parallel_entries) schedule(static) reduction(+ : sum)
            for (size_t a = from; a < to; ++a) sum += w[a];
            twice += sum;
        }
    } else if (!weights.edge_wide.empty()) {
        // These weights are 64-bit, so two of them could already overflow a 64-bit sum; each goes
        // straight into the wide one.
        for (const uint64_t w : weights.edge_wide) twice += w;
    } else {
        // An unweighted edge weighs 1, which is `scale` units. With a scale of 1000, three edges
        // have 6 entries: 6000 here, 3000 once halved. The cast comes first so that the product is
        // 128-bit.
        twice = static_cast<weight_wide>(weights.scale) * entries;
    }
    // Only the edges are halved; vertex weights occur once and are added afterwards.
    weight_wide total = twice / 2;
    for (const uint64_t a : weights.vertex) total += a;
    // Compared while still 128-bit, since narrowing first could wrap a total that is too large
    // into one that seems to fit.
    if (total > max_total_weight_units) {
        throw std::invalid_argument("the weights total " + decimal_text(total) + " units (of 1/" +
                                    std::to_string(weights.scale) +
                                    "), more than 2^62 - 1, the most an exact cut can take; a smaller scale "
                                    "(fewer decimals) or smaller weights fit");
    }
    return static_cast<uint64_t>(total);
}
