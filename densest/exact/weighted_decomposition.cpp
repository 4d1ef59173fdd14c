// Divide and conquer on the density for weighted_decomposition.h, for
// 64-bit or 128-bit parts of the test.
#include "weighted_decomposition.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "exact_search.h"
#include "round_steps.h"
#include "step_poll.h"
#include "weighted_certificate.h"
#include "weighted_core.h"
#include "weighted_cut.h"
#include "weighted_peeling.h"
#include "weighted_top_densest.h"

namespace {

struct interval {
    int64_t begin = 0;  // range of the vertex array: C - A
    int64_t end = 0;
    uint64_t units_c = 0;  // W(C)
};

using round_steps::fraction_text;

// The test's largest maximiser of q (w(E(T)) + loads(T)) - p |T| on `sub`,
// checked.
template <class L>
std::vector<int32_t> checked_side(const simple_graph& sub, const graph_weights& weights, int64_t p, int64_t q,
                                  const std::string& where) {
    const std::vector<int32_t> edge_of = edge_ids(sub);
    weighted_cut<L> cut =
        weighted_cut_at(sub, weights, edge_of, p, q, even_weighted_holdings<L>(sub, weights, edge_of, q));
    const std::string problem = weighted_certificate_problem(sub, weights, edge_of, cut);
    if (!problem.empty()) throw certificate_fault("weighted density test at " + where + ": " + problem);
    return std::move(cut.side);
}

// What a vertex of an interval's range is for the test at l_m.
enum class part : char { none, in, tested };

class divider {
public:
    divider(const simple_graph& graph, const graph_weights& weights, const weighted_peeling_outcome& peel,
            decomposition& out)
        : graph_(graph),
          weights_(weights),
          peel_(peel),
          out_(out),
          part_(static_cast<size_t>(vertex_count(graph)), part::none),
          in_range_(static_cast<size_t>(vertex_count(graph)), 0) {}

    // Levels below B1 (level 1 in out.level_of, of weight `top_units`).
    void run(uint64_t top_units, int64_t most_levels, const level_observer& after_level) {
        const int64_t n = vertex_count(graph_);
        units_a_ = top_units;
        for (int64_t u = 0; u < n; ++u)
            if (out_.level_of[static_cast<size_t>(u)] == 0) order_.push_back(static_cast<int32_t>(u));
        std::vector<interval> stack;
        // V is S(0), the largest maximiser of W (no weight is negative).
        if (!order_.empty())
            stack.push_back({0, static_cast<int64_t>(order_.size()), total_weight_units(graph_, weights_)});
        while (!stack.empty()) {
            if (most_levels > 0 && static_cast<int64_t>(out_.levels.size()) >= most_levels) return;
            step_poll_point();
            const interval at = stack.back();
            stack.pop_back();
            const int64_t chosen = split(at);
            if (chosen == at.end - at.begin) {
                if (after_level && !after_level(out_.levels.back())) return;
                continue;
            }
            // The upper interval first, so that A stays the levels proved.
            stack.push_back({at.begin + chosen, at.end, at.units_c});
            stack.push_back({at.begin, at.begin + chosen, chosen_units_});
        }
    }

private:
    // The test at l_m on C - A; |S(l_m) - A|. When that is all of C - A it
    // becomes the next level; otherwise the range is reordered with
    // S(l_m) - A first (both parts ascending) and chosen_units_ = W(S(l_m)).
    int64_t split(const interval& at) {
        const int64_t size = at.end - at.begin;
        // Units below 2^62 fit the fraction's parts; the denominator is a
        // vertex count.
        const density_fraction l_m = reduced(static_cast<int64_t>(at.units_c - units_a_), size);
        const weight_wide p = static_cast<uint64_t>(l_m.num);
        const weight_wide q = static_cast<uint64_t>(l_m.den);
        // Weighted core numbers decide some vertices (facts (b) and (c) of
        // density_decomposition.cpp, with weighted degrees plus own
        // weights): every vertex of S(l) has W-degree in S(l) plus own
        // weight at least l (else dropping it raises W - l |T|), so one of
        // weighted core number below l is out; and the weighted core K of
        // k >= 2 l is in, since adding K - T to any T adds at least
        // a(K - T) + (the W-degrees in K over K - T) / 2 >= k |K - T| / 2
        // (weights >= 0). A core number below the peeling's pruned_below
        // is reported as 0, a lower bound: it may only say "in" (never
        // here) or, when l >= pruned_below, "out".
        for (int64_t i = at.begin; i < at.end; ++i) {
            const int32_t u = order_[static_cast<size_t>(i)];
            const uint64_t c = peel_.core_number[static_cast<size_t>(u)];
            const bool exact = c >= peel_.pruned_below;
            part mark = part::tested;
            if ((exact ? c : peel_.pruned_below) * q < p)
                mark = part::none;
            else if (c * q >= 2 * p)
                mark = part::in;
            part_[static_cast<size_t>(u)] = mark;
            in_range_[static_cast<size_t>(u)] = mark == part::tested;
        }
        const induced_subgraph sub = induce(graph_, in_range_);
        graph_weights sub_weights = induced_weights(graph_, weights_, in_range_, sub);
        // A and the ins contracted: each tested vertex's load is its own
        // weight and its edges' to A and the ins (a vertex outside C has
        // level 0 and is not in range: left out).
        sub_weights.vertex.resize(sub.original.size(), 0);
        for (size_t i = 0; i < sub.original.size(); ++i) {
            const int32_t u = sub.original[i];
            for (int64_t a = graph_.offsets[static_cast<size_t>(u)]; a < graph_.offsets[static_cast<size_t>(u) + 1];
                 ++a) {
                const int32_t w = graph_.neighbours[static_cast<size_t>(a)];
                if (out_.level_of[static_cast<size_t>(w)] != 0 || part_[static_cast<size_t>(w)] == part::in)
                    sub_weights.vertex[i] += edge_weight(weights_, static_cast<size_t>(a));
            }
        }
        const std::string where = fraction_text(l_m) + " below level " + std::to_string(out_.levels.size());
        std::vector<int32_t> side;
        if (!sub.original.empty()) {
            const uint64_t total = total_weight_units(sub.graph, sub_weights);
            ++out_.cuts;
            side = fits_in_64_bits(total, l_m.den)
                       ? checked_side<int64_t>(sub.graph, sub_weights, l_m.num, l_m.den, where)
                       : checked_side<wide_int>(sub.graph, sub_weights, l_m.num, l_m.den, where);
        }
        // S(l_m) - A: the ins and the test's side.
        for (const int32_t i : side) part_[static_cast<size_t>(sub.original[static_cast<size_t>(i)])] = part::in;
        int64_t chosen = 0;
        for (int64_t i = at.begin; i < at.end; ++i) {
            const int32_t u = order_[static_cast<size_t>(i)];
            in_range_[static_cast<size_t>(u)] = 0;
            chosen += part_[static_cast<size_t>(u)] == part::in;
        }
        if (chosen == size) {
            for (int64_t i = at.begin; i < at.end; ++i) part_[static_cast<size_t>(order_[static_cast<size_t>(i)])] = part::none;
            // C - A is the next level: its edges to A and among it.
            const int32_t index = static_cast<int32_t>(out_.levels.size()) + 1;
            for (int64_t i = at.begin; i < at.end; ++i)
                out_.level_of[static_cast<size_t>(order_[static_cast<size_t>(i)])] = index;
            int64_t edges = 0;
            for (int64_t i = at.begin; i < at.end; ++i) {
                const int32_t u = order_[static_cast<size_t>(i)];
                for (int64_t a = graph_.offsets[static_cast<size_t>(u)];
                     a < graph_.offsets[static_cast<size_t>(u) + 1]; ++a) {
                    const int32_t level = out_.level_of[static_cast<size_t>(graph_.neighbours[static_cast<size_t>(a)])];
                    // Each edge within the level once, from both ends halved.
                    edges += level == index ? 1 : level != 0 ? 2 : 0;
                }
            }
            out_.levels.push_back({l_m, size, edges / 2, at.units_c - units_a_});
            units_a_ = at.units_c;
            return chosen;
        }
        // S(l_m) = A would make C a maximiser too (both are 0 at l_m).
        if (chosen == 0) throw certificate_fault("the weighted density test at " + where + " split no interval");
        // W(S(l_m)) - W(A): each chosen vertex's own weight and its edges'
        // to A, and the edges among the chosen, met from both ends (twice
        // the sum stays below 2^63: the total is below 2^62).
        uint64_t twice = 0;
        for (int64_t i = at.begin; i < at.end; ++i) {
            const int32_t u = order_[static_cast<size_t>(i)];
            if (part_[static_cast<size_t>(u)] != part::in) continue;
            twice += 2 * vertex_weight(weights_, static_cast<size_t>(u));
            for (int64_t a = graph_.offsets[static_cast<size_t>(u)]; a < graph_.offsets[static_cast<size_t>(u) + 1];
                 ++a) {
                const int32_t w = graph_.neighbours[static_cast<size_t>(a)];
                if (out_.level_of[static_cast<size_t>(w)] != 0)
                    twice += 2 * edge_weight(weights_, static_cast<size_t>(a));
                else if (part_[static_cast<size_t>(w)] == part::in)
                    twice += edge_weight(weights_, static_cast<size_t>(a));
            }
        }
        chosen_units_ = units_a_ + twice / 2;
        // Stable partition: S(l_m) - A first, both parts ascending.
        std::vector<int32_t> rest;
        int64_t write = at.begin;
        for (int64_t i = at.begin; i < at.end; ++i) {
            const int32_t u = order_[static_cast<size_t>(i)];
            if (part_[static_cast<size_t>(u)] == part::in)
                order_[static_cast<size_t>(write++)] = u;
            else
                rest.push_back(u);
            part_[static_cast<size_t>(u)] = part::none;
        }
        std::copy(rest.begin(), rest.end(), order_.begin() + write);
        return chosen;
    }

    const simple_graph& graph_;
    const graph_weights& weights_;
    const weighted_peeling_outcome& peel_;
    decomposition& out_;
    std::vector<part> part_;
    std::vector<char> in_range_;
    std::vector<int32_t> order_;
    uint64_t units_a_ = 0;  // W(A), A the union of the levels proved
    uint64_t chosen_units_ = 0;
};

}  // namespace

decomposition weighted_decompose(const simple_graph& graph, const graph_weights& weights, int64_t most_levels,
                                 const level_observer& after_level) {
    const int64_t n = vertex_count(graph);
    decomposition out;
    out.level_of.assign(static_cast<size_t>(n), 0);
    if (n == 0) {
        out.complete = true;
        return out;
    }
    // B1, the largest weighted-densest set, as the single set is proved.
    weighted_peeling_outcome peel;
    weighted_outcome top;
    try {
        peel = peel_min_weighted_degree(graph, weights);
        top = prove_from_peeling(graph, weights, peel);
    } catch (const step_abandoned&) {
        return out;  // given up before the first test: no level is proved
    }
    out.cuts += top.rounds;
    if (!top.proved) return out;
    for (const int32_t u : top.set) out.level_of[static_cast<size_t>(u)] = 1;
    out.levels.push_back(
        {top.density, static_cast<int64_t>(top.set.size()), edges_within(graph, top.set), top.set_units});
    if (after_level && !after_level(out.levels.back())) return out;
    try {
        divider(graph, weights, peel, out).run(top.set_units, most_levels, after_level);
    } catch (const step_abandoned&) {
        // A test given up part way proves nothing: the levels before stand.
    }
    int64_t placed = 0;
    for (const density_level& level : out.levels) placed += level.vertices;
    out.complete = placed == n;
    return out;
}
