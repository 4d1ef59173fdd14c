// The density test of density_cut.h on the flow of split_flow.h, with
// parts held as 32-bit integers in [0, q].
#include "density_cut.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "density_fraction.h"
#include "split_flow.h"

namespace {

// Parts of edges of capacity q, one per edge id.
struct unit_split {
    using value = int64_t;
    // Indexed by list entry: both entries of an edge carry the same id, so either end finds the
    // same part.
    const int32_t* edge_of;
    // Not owned: this points into the result's own holding vector, so each pass changes the split
    // that is returned, and that vector must not be resized while the flow runs.
    int32_t* holding;
    int64_t q;

    // `a` must be an entry of u's list, with w the neighbour there. Only the smaller endpoint's
    // part is stored; the larger one's is derived, so the two add up to q.
    int64_t part(int64_t u, int64_t a, int32_t w) const {
        const int64_t h = holding[edge_of[a]];
        return u < w ? h : q - h;
    }
    // Moves delta units from u to w. Delta may be at most part(u, a, w), or h leaves [0, q]. With
    // q = 5 and h = 2, the larger end can pass its 3 units, which makes h = 5.
    void pass(int64_t u, int64_t a, int32_t w, int64_t delta) {
        int32_t& h = holding[edge_of[a]];
        h = static_cast<int32_t>(u < w ? h - delta : h + delta);
    }
};

}  // namespace

density_cut cut_at(const simple_graph& graph, const std::vector<int32_t>& edge_of, int64_t p, int64_t q,
                   std::vector<int32_t> holding) {
    return cut_at(graph, edge_of, p, q, std::move(holding), {});
}

density_cut cut_at(const simple_graph& graph, const std::vector<int32_t>& edge_of, int64_t p, int64_t q,
                   std::vector<int32_t> holding, std::vector<int64_t> fixed) {
    const int64_t n = vertex_count(graph);
    if (q < 1 || q > INT32_MAX || p < 0) throw std::invalid_argument("density test: p or q out of range");
    if (static_cast<int64_t>(holding.size()) != edge_count(graph) || edge_of.size() != graph.neighbours.size())
        throw std::invalid_argument("density test: the split does not fit the graph");
    if (!fixed.empty() && static_cast<int64_t>(fixed.size()) != n)
        throw std::invalid_argument("density test: the fixed loads do not fit the graph");
    // Parts below 2^62 plus a fixed load below 2^61 stay under 2^63, so the sums below fit.
    for (const int64_t c : fixed)
        if (c < 0 || c >= (int64_t{1} << 61)) throw std::invalid_argument("density test: a fixed load out of range");
    density_cut cut;
    cut.p = p;
    cut.q = q;
    cut.holding = std::move(holding);
    cut.load.assign(static_cast<size_t>(n), 0);
    cut.fixed = std::move(fixed);
    // The starting loads are summed from the split itself, and each part is checked on the way,
    // before the flow relies on it.
    for (int64_t u = 0; u < n; ++u) {
        int64_t load = cut.fixed.empty() ? 0 : cut.fixed[static_cast<size_t>(u)];
        for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a) {
            const int64_t h = cut.holding[static_cast<size_t>(edge_of[static_cast<size_t>(a)])];
            if (h < 0 || h > q) throw std::invalid_argument("density test: a part of the split is outside [0, q]");
            load += u < graph.neighbours[static_cast<size_t>(a)] ? h : q - h;
        }
        cut.load[static_cast<size_t>(u)] = load;
    }

    split_preflow<unit_split, density_cut> flow(graph, unit_split{edge_of.data(), cut.holding.data(), q}, cut);
    flow.run();

    // A vertex whose label ends at n + 1 goes to the side; the ascending loop keeps the side
    // sorted.
    const int32_t unreachable = static_cast<int32_t>(n + 1);
    for (int64_t u = 0; u < n; ++u) {
        if (cut.load[static_cast<size_t>(u)] > p) cut.excess += cut.load[static_cast<size_t>(u)] - p;
        if (flow.labels()[static_cast<size_t>(u)] == unreachable) cut.side.push_back(static_cast<int32_t>(u));
    }
    return cut;
}

std::vector<int32_t> even_holdings(const simple_graph& graph, int64_t q) {
    const int64_t n = vertex_count(graph);
    std::vector<int32_t> holding(static_cast<size_t>(edge_count(graph)), static_cast<int32_t>(q / 2));
    if (q % 2 == 0) return holding;
    size_t e = 0;  // edge ids in their walking order
    for (int64_t u = 0; u < n; ++u)
        for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a) {
            const int32_t w = graph.neighbours[static_cast<size_t>(a)];
            // Counts each edge once, from its smaller endpoint, so e steps through the ids in
            // order.
            if (w < u) continue;
            const int64_t du = degree(graph, u);
            const int64_t dw = degree(graph, w);
            // For q = 5 the smaller endpoint starts with 2 and the larger with 3; the increment
            // swaps that.
            if (du < dw || (du == dw && e % 2 == 0)) ++holding[e];
            ++e;
        }
    return holding;
}

std::vector<int32_t> holdings_from_shares(const std::vector<double>& shares, int64_t q) {
    std::vector<int32_t> holding(shares.size());
    const double scale = static_cast<double>(q);
    for (size_t e = 0; e < shares.size(); ++e) {
        // NaN is caught first because clamp would let it through to the rounding.
        const double share = std::isnan(shares[e]) ? 0.5 : std::clamp(shares[e], 0.0, 1.0);
        holding[e] = static_cast<int32_t>(std::min<int64_t>(q, std::llround(share * scale)));
    }
    return holding;
}

std::vector<int32_t> rescaled_holdings(const std::vector<int32_t>& holding, int64_t from_q, int64_t to_q) {
    std::vector<int32_t> out(holding.size());
    // Rounds to the nearest unit, halves upwards: 2 of 5 becomes (2 * 7 * 2 + 5) / 10 = 3 of 7. A
    // full part from_q becomes exactly to_q, so the range holds.
    for (size_t e = 0; e < holding.size(); ++e)
        out[e] = static_cast<int32_t>((static_cast<wide_int>(holding[e]) * to_q * 2 + from_q) /
                                      (2 * from_q));
    return out;
}
