// Divide and conquer on the density for weighted_decomposition.h, for
// 64-bit or 128-bit parts of the test, with the unweighted run's
// reductions: core numbers, degrees (degree_settling.h) and probes.
#include "weighted_decomposition.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "degree_settling.h"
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

// What a vertex is for the test at l (degree_settling.h).
using part = test_part;

class divider {
public:
    divider(const simple_graph& graph, const graph_weights& weights, const weighted_peeling_outcome& peel,
            decomposition& out)
        : graph_(graph),
          weights_(weights),
          peel_(peel),
          out_(out),
          part_(static_cast<size_t>(vertex_count(graph)), part::elsewhere),
          local_(static_cast<size_t>(vertex_count(graph)), -1) {}

    // Levels below B1 (level 1 in out.level_of, of weight `top_units`).
    void run(uint64_t top_units, int64_t most_levels, const level_observer& after_level) {
        const int64_t n = vertex_count(graph_);
        density_fraction probe = half_density(out_.levels.back().density);
        units_a_ = top_units;
        for (int64_t u = 0; u < n; ++u) {
            if (out_.level_of[static_cast<size_t>(u)] == 0)
                order_.push_back(static_cast<int32_t>(u));
            else
                part_[static_cast<size_t>(u)] = part::placed;
        }
        std::vector<interval> stack;
        // V is S(0), the largest maximiser of W (no weight is negative).
        if (!order_.empty())
            stack.push_back({0, static_cast<int64_t>(order_.size()), total_weight_units(graph_, weights_)});
        while (!stack.empty()) {
            if (most_levels > 0 && static_cast<int64_t>(out_.levels.size()) >= most_levels) return;
            step_poll_point();
            const interval at = stack.back();
            stack.pop_back();
            const int64_t chosen = split(at, probe);
            if (chosen < 0) {  // nothing as dense as the probe: probe lower
                probe = half_density(probe);
                stack.push_back(at);
                continue;
            }
            if (chosen == at.end - at.begin) {
                probe = half_density(out_.levels.back().density);
                if (after_level && !after_level(out_.levels.back())) return;
                continue;
            }
            // The upper interval first, so that A stays the levels proved.
            stack.push_back({at.begin + chosen, at.end, at.units_c});
            stack.push_back({at.begin, at.begin + chosen, chosen_units_});
        }
    }

private:
    // The test on C - A at l_m, or at `probe` when that is denser (as in
    // density_decomposition.cpp: S(probe) lies between A and C like any
    // S(l) for l between C's density and A's last level's, and a test at a
    // high l runs on few vertices); |S(l) - A| for the l tested. At l_m,
    // when that is all of C - A, it becomes the next level; a probe that
    // finds nothing beyond A returns -1 (no level lies between the probe
    // and the last level proved); otherwise the range is reordered with
    // S(l) - A first (both parts ascending) and chosen_units_ = W(S(l)).
    int64_t split(const interval& at, const density_fraction& probe) {
        const int64_t size = at.end - at.begin;
        // Units below 2^62 fit the fraction's parts; the denominator is a
        // vertex count.
        const density_fraction meeting = reduced(static_cast<int64_t>(at.units_c - units_a_), size);
        const bool probing = denser(probe, meeting);
        const density_fraction l_m = probing ? probe : meeting;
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
        std::vector<int32_t> tested;
        for (int64_t i = at.begin; i < at.end; ++i) {
            const int32_t u = order_[static_cast<size_t>(i)];
            const uint64_t c = peel_.core_number[static_cast<size_t>(u)];
            const bool exact = c >= peel_.pruned_below;
            part mark = part::tested;
            if ((exact ? c : peel_.pruned_below) * q < p)
                mark = part::out;
            else if (c * q >= 2 * p)
                mark = part::in;
            part_[static_cast<size_t>(u)] = mark;
            if (mark == part::tested) {
                local_[static_cast<size_t>(u)] = static_cast<int32_t>(tested.size());
                tested.push_back(u);
            }
        }
        // Then by weighted degrees (degree_settling.h); each vertex left
        // tested carries its own weight and its edges' to A and the ins as
        // its load: A and the ins contracted, so that for T in range
        // W(T) - W(A + ins) = w(E(T - A - ins)) + the loads over it.
        std::vector<uint64_t> loads = settle_by_degrees<uint64_t>(
            graph_, part_, tested, local_, p, q,
            [this](int64_t a) { return edge_weight(weights_, static_cast<size_t>(a)); },
            [this](int32_t u) { return vertex_weight(weights_, static_cast<size_t>(u)); });
        const std::string where = fraction_text(l_m) + " below level " + std::to_string(out_.levels.size());
        if (!tested.empty()) {
            simple_graph sub;
            graph_weights sub_weights = tested_subgraph(tested, sub);
            sub_weights.vertex = std::move(loads);
            const uint64_t total = total_weight_units(sub, sub_weights);
            ++out_.cuts;
            const std::vector<int32_t> side =
                fits_in_64_bits(total, l_m.den) ? checked_side<int64_t>(sub, sub_weights, l_m.num, l_m.den, where)
                                                : checked_side<wide_int>(sub, sub_weights, l_m.num, l_m.den, where);
            for (const int32_t i : side) part_[static_cast<size_t>(tested[static_cast<size_t>(i)])] = part::chosen;
        }
        // S(l) - A: the ins and the test's side.
        const auto is_chosen = [this](int32_t u) {
            const part mark = part_[static_cast<size_t>(u)];
            return mark == part::in || mark == part::chosen;
        };
        int64_t chosen = 0;
        for (int64_t i = at.begin; i < at.end; ++i) chosen += is_chosen(order_[static_cast<size_t>(i)]);
        if (probing && chosen == 0) {
            for (int64_t i = at.begin; i < at.end; ++i)
                part_[static_cast<size_t>(order_[static_cast<size_t>(i)])] = part::elsewhere;
            return -1;
        }
        if (chosen == size && !probing) {
            // C - A is the next level: its edges to A and among it.
            const int32_t index = static_cast<int32_t>(out_.levels.size()) + 1;
            int64_t twice = 0;
            for (int64_t i = at.begin; i < at.end; ++i) {
                const int32_t u = order_[static_cast<size_t>(i)];
                for (int64_t a = graph_.offsets[static_cast<size_t>(u)];
                     a < graph_.offsets[static_cast<size_t>(u) + 1]; ++a) {
                    const part mark = part_[static_cast<size_t>(graph_.neighbours[static_cast<size_t>(a)])];
                    // Each edge within the level once, from both ends halved.
                    twice += mark == part::placed ? 2 : mark != part::elsewhere ? 1 : 0;
                }
            }
            for (int64_t i = at.begin; i < at.end; ++i) {
                const int32_t u = order_[static_cast<size_t>(i)];
                out_.level_of[static_cast<size_t>(u)] = index;
                part_[static_cast<size_t>(u)] = part::placed;
            }
            out_.levels.push_back({l_m, size, twice / 2, at.units_c - units_a_});
            units_a_ = at.units_c;
            return chosen;
        }
        // At l_m, S(l_m) = A would make C a maximiser too (both are 0 at
        // l_m); a probe above l_m cannot hold all of C - A.
        if (chosen == 0 || chosen == size)
            throw certificate_fault("the weighted density test at " + where + " split no interval");
        // W(S(l)) - W(A): each chosen vertex's own weight and its edges' to
        // A, and the edges among the chosen, met from both ends (twice the
        // sum stays below 2^63: the total is below 2^62).
        uint64_t twice = 0;
        for (int64_t i = at.begin; i < at.end; ++i) {
            const int32_t u = order_[static_cast<size_t>(i)];
            if (!is_chosen(u)) continue;
            twice += 2 * vertex_weight(weights_, static_cast<size_t>(u));
            for (int64_t a = graph_.offsets[static_cast<size_t>(u)]; a < graph_.offsets[static_cast<size_t>(u) + 1];
                 ++a) {
                const int32_t w = graph_.neighbours[static_cast<size_t>(a)];
                if (part_[static_cast<size_t>(w)] == part::placed)
                    twice += 2 * edge_weight(weights_, static_cast<size_t>(a));
                else if (is_chosen(w))
                    twice += edge_weight(weights_, static_cast<size_t>(a));
            }
        }
        chosen_units_ = units_a_ + twice / 2;
        // S(l) - A first, both parts ascending.
        chosen_first(order_, at.begin, at.end, part_, scratch_, is_chosen);
        return chosen;
    }

    // The subgraph of the tested vertices (local_ ids, lists ascending as
    // `tested` is) into `sub`, and its edge weights in the graph's form.
    graph_weights tested_subgraph(const std::vector<int32_t>& tested, simple_graph& sub) const {
        graph_weights sub_weights;
        sub_weights.scale = weights_.scale;
        sub.offsets.reserve(tested.size() + 1);
        sub.offsets.push_back(0);
        for (const int32_t u : tested) {
            for (int64_t a = graph_.offsets[static_cast<size_t>(u)]; a < graph_.offsets[static_cast<size_t>(u) + 1];
                 ++a) {
                const int32_t w = graph_.neighbours[static_cast<size_t>(a)];
                if (part_[static_cast<size_t>(w)] != part::tested) continue;
                sub.neighbours.push_back(local_[static_cast<size_t>(w)]);
                if (!weights_.edge_narrow.empty()) sub_weights.edge_narrow.push_back(weights_.edge_narrow[static_cast<size_t>(a)]);
                if (!weights_.edge_wide.empty()) sub_weights.edge_wide.push_back(weights_.edge_wide[static_cast<size_t>(a)]);
            }
            sub.offsets.push_back(static_cast<int64_t>(sub.neighbours.size()));
        }
        return sub_weights;
    }

    const simple_graph& graph_;
    const graph_weights& weights_;
    const weighted_peeling_outcome& peel_;
    decomposition& out_;
    std::vector<part> part_;
    std::vector<int32_t> local_;
    std::vector<int32_t> order_;
    std::vector<int32_t> scratch_;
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
        // Every core number exact: the tests below B1 go down to density
        // 0, and an exact number decides vertices a bound leaves to test.
        weighted_peeling_settings every_core;
        every_core.threshold_cores = false;
        peel = peel_min_weighted_degree(graph, weights, every_core);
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
