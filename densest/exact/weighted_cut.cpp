// The weighted density test of weighted_cut.h on the flow of split_flow.h,
// for 64-bit and 128-bit parts.
#include "weighted_cut.h"

#include <stdexcept>

#include "split_flow.h"
#include "weighted_core.h"

namespace {

// Parts of edges of capacity q w(e), one per edge id; the weight is read
// from the list entry, through `Weight` (narrow, wide, or the scale).
template <class L, class Weight>
struct weighted_split {
    using value = L;
    // Both pointers are borrowed: the arrays behind them must keep their place and size while the
    // flow runs, since a part is looked up by list entry through its edge id.
    const int32_t* edge_of;
    L* holding;
    L q;
    Weight weight_of;

    // What u holds of the edge at list entry a. Only the smaller endpoint's part is stored and the
    // other is the remainder, so the two always add up to q w(e): with q = 3, w(e) = 5 and h = 7,
    // the larger endpoint holds 8.
    L part(int64_t u, int64_t a, int32_t w) const {
        const L h = holding[edge_of[a]];
        return u < w ? h : q * static_cast<L>(weight_of(a)) - h;
    }
    // Moves delta from u to w by changing the one stored number, down when u is the smaller
    // endpoint and up otherwise. Nothing is checked here: delta must not exceed part(u, a, w), or
    // h leaves [0, q w(e)].
    void pass(int64_t u, int64_t a, int32_t w, L delta) {
        L& h = holding[edge_of[a]];
        h = u < w ? h - delta : h + delta;
    }
};

// `Weight` is a template parameter so that each storage form gets its own loop, with no choice of
// form per edge.
template <class L, class Weight>
void run_flow(const simple_graph& graph, const std::vector<int32_t>& edge_of, weighted_cut<L>& cut, Weight weight_of) {
    using split = weighted_split<L, Weight>;
    split_preflow<split, weighted_cut<L>> flow(graph, split{edge_of.data(), cut.holding.data(), cut.q, weight_of},
                                               cut);
    flow.run();
    // A path through n vertices has at most n - 1 steps, so n + 1 can't be mistaken for a real
    // distance.
    const int32_t unreachable = static_cast<int32_t>(vertex_count(graph) + 1);
    for (int64_t u = 0; u < vertex_count(graph); ++u) {
        // Only load strictly above p counts: with p = 10, loads of 12, 10 and 7 give an excess of
        // 2.
        if (cut.load[static_cast<size_t>(u)] > cut.p) cut.excess += cut.load[static_cast<size_t>(u)] - cut.p;
        if (flow.labels()[static_cast<size_t>(u)] == unreachable) cut.side.push_back(static_cast<int32_t>(u));
    }
}

}  // namespace

template <class L>
weighted_cut<L> weighted_cut_at(const simple_graph& graph, const graph_weights& weights,
                                const std::vector<int32_t>& edge_of, int64_t p, int64_t q, std::vector<L> holding) {
    const int64_t n = vertex_count(graph);
    // This comes before the width test, which converts q to unsigned and would read a negative q
    // as a huge factor.
    if (q < 1 || q > INT32_MAX || p < 0) throw std::invalid_argument("weighted density test: p or q out of range");
    if (static_cast<int64_t>(holding.size()) != edge_count(graph) || edge_of.size() != graph.neighbours.size())
        throw std::invalid_argument("weighted density test: the split does not fit the graph");
    // Throws when the weights do not fit the graph, so the weight lookups below stay in range.
    const uint64_t total = total_weight_units(graph, weights);
    // For 64-bit parts, a total of 2^40 passes with q = 2^22 (2^62) and is refused with q = 2^23
    // (2^63).
    if (sizeof(L) == 8 && !fits_in_64_bits(total, q))
        throw std::invalid_argument("weighted density test: 64 bits do not hold q times the total weight");
    weighted_cut<L> cut;
    cut.p = p;
    cut.q = q;
    cut.holding = std::move(holding);
    cut.load.assign(static_cast<size_t>(n), 0);
    // Loads are rebuilt from the split. Each edge is met from both ends, giving h to one and the
    // rest to the other, so they sum to q times the total: q = 2, one edge of weight 3 with h = 2,
    // and own weights 1 and 0 give loads 4 and 4.
    for (int64_t u = 0; u < n; ++u) {
        L load = static_cast<L>(q) * static_cast<L>(vertex_weight(weights, static_cast<size_t>(u)));
        for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a) {
            const L h = cut.holding[static_cast<size_t>(edge_of[static_cast<size_t>(a)])];
            const L capacity = static_cast<L>(q) * static_cast<L>(edge_weight(weights, static_cast<size_t>(a)));
            if (h < 0 || h > capacity)
                throw std::invalid_argument("weighted density test: a part of the split is outside [0, q w(e)]");
            load += u < graph.neighbours[static_cast<size_t>(a)] ? h : capacity - h;
        }
        cut.load[static_cast<size_t>(u)] = load;
    }
    // With neither array filled, every edge weighs `scale`; a graph without edges also ends there,
    // harmlessly.
    if (!weights.edge_narrow.empty()) {
        const uint32_t* w = weights.edge_narrow.data();
        run_flow(graph, edge_of, cut, [w](int64_t a) { return w[a]; });
    } else if (!weights.edge_wide.empty()) {
        const uint64_t* w = weights.edge_wide.data();
        run_flow(graph, edge_of, cut, [w](int64_t a) { return w[a]; });
    } else {
        const uint64_t scale = weights.scale;
        run_flow(graph, edge_of, cut, [scale](int64_t) { return scale; });
    }
    return cut;
}

template <class L>
std::vector<L> even_weighted_holdings(const simple_graph& graph, const graph_weights& weights,
                                      const std::vector<int32_t>& edge_of, int64_t q) {
    std::vector<L> holding(static_cast<size_t>(edge_count(graph)), 0);
    const int64_t n = vertex_count(graph);
    // The test below lets only the smaller endpoint write, so each edge is set once; q = 3 and
    // w(e) = 5 store 7 and leave 8. q w(e) must fit L, which is not checked here.
    for (int64_t u = 0; u < n; ++u)
        for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a)
            if (graph.neighbours[static_cast<size_t>(a)] > u)
                holding[static_cast<size_t>(edge_of[static_cast<size_t>(a)])] =
                    static_cast<L>(q) * static_cast<L>(edge_weight(weights, static_cast<size_t>(a))) / 2;
    return holding;
}

template <class L>
std::vector<L> rescaled_weighted_holdings(const std::vector<L>& holding, int64_t from_q, int64_t to_q) {
    // h <= from_q w(e), so h to_q / from_q <= to_q w(e), and rounding to the
    // nearest integer keeps it there. The products stay below 2^126.
    std::vector<L> out(holding.size());
    // Adding from_q before dividing by 2 from_q rounds to nearest, halves upward, for h >= 0: h =
    // 7 from q = 3 to q = 5 is (70 + 3) / 6 = 12, for 11.67. Widening comes first because the
    // product may pass 64 bits even when the result fits.
    for (size_t e = 0; e < holding.size(); ++e)
        out[e] = static_cast<L>((static_cast<wide_int>(holding[e]) * to_q * 2 + from_q) / (2 * from_q));
    return out;
}

// The template bodies live in this .cpp, so callers can link only against the widths instantiated
// here.
template weighted_cut<int64_t> weighted_cut_at(const simple_graph&, const graph_weights&, const std::vector<int32_t>&,
                                               int64_t, int64_t, std::vector<int64_t>);
template weighted_cut<wide_int> weighted_cut_at(const simple_graph&, const graph_weights&, const std::vector<int32_t>&,
                                                int64_t, int64_t, std::vector<wide_int>);
template std::vector<int64_t> even_weighted_holdings(const simple_graph&, const graph_weights&,
                                                     const std::vector<int32_t>&, int64_t);
template std::vector<wide_int> even_weighted_holdings(const simple_graph&, const graph_weights&,
                                                      const std::vector<int32_t>&, int64_t);
template std::vector<int64_t> rescaled_weighted_holdings(const std::vector<int64_t>&, int64_t, int64_t);
template std::vector<wide_int> rescaled_weighted_holdings(const std::vector<wide_int>&, int64_t, int64_t);
