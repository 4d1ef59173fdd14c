// Divide and conquer on the density for density_decomposition.h.
//
// Write obj_l(T) = |E(T)| - l |T|. Facts used below, for l' < l:
// (a) every maximiser of obj_l' contains every maximiser of obj_l (|E| is
//     supermodular: with T maximising at l' and S at l,
//     obj_l'(T + S) - obj_l'(T) >= (l - l') |S - T|, so S - T is empty);
//     so S(l) is inside S(l') for l > l';
// (b) every vertex of S(l) has at least l neighbours in S(l) (else dropping
//     it raises obj_l), so S(l) lies in the ceil(l)-core: a vertex of core
//     number below l is not in S(l);
// (c) the k-core K is inside S(l) for l <= k / 2: adding K - T to any T
//     adds at least k |K - T| / 2 edges, so it lowers nothing.
//
// The levels found so far are B1 .. B_i (the densest first; each is S at
// its own density). The next levels lie between A = B_i and a set C known
// to be S(l_C) for some l_C below the level density of B_i (at first V,
// which is S(0)). Their lines obj_l(A) and obj_l(C) meet at
//     l_m = (|E(C)| - |E(A)|) / |C - A|,
// the density C - A adds to A, and S(l_m) is found by one density test:
// - only sets T with A <= T <= C matter (by (a), S(l_m) lies between), so
//   the vertices outside C are left out and A is contracted: an edge from a
//   vertex x of C - A to A counts fully for x, as a fixed load q;
// - by (b) the vertices of C - A of core number below l_m are out, and by
//   (c) those of core number at least 2 l_m are in (contracted like A);
//   then, repeatedly, a vertex with at least l_m edges to A and the ins is
//   in, and one with fewer than l_m edges to A, the ins and the undecided
//   is out (settle_by_degrees): the test runs on the rest. Restricting the sets to those between the known
//   ins and outs keeps S(l_m) among them, so the test's largest maximiser
//   is S(l_m) itself.
// If S(l_m) = C, then A and C both maximise at l_m, obj is the larger of
// their two lines between l_C and B_i's density (it is convex and meets
// each line at two points), and C - A is the next level, of density l_m.
// Otherwise A < S(l_m) < C (S(l_m) = A would make C a maximiser too), and
// the interval splits in two: first (A, S(l_m)), then (S(l_m), C). Taking
// the upper one first keeps every interval's A the union of the levels
// proved, so the levels come densest first and a stop leaves a prefix.
//
// Each interval owns a range of one flat array of vertices (C - A,
// ascending): a split partitions the range in place, stably, so ranges stay
// ascending and the test's subgraph keeps its lists ascending.
#include "density_decomposition.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <utility>

#include "degree_settling.h"
#include "dense_core.h"
#include "density_certificate.h"
#include "density_cut.h"
#include "exact_search.h"
#include "round_steps.h"
#include "step_poll.h"

namespace {

// What a vertex of the interval's range is for the test at l_m
// (degree_settling.h).
using part = test_part;

struct interval {
    int64_t begin = 0;  // range of the vertex array: C - A
    int64_t end = 0;
    int64_t edges_c = 0;  // |E(C)|
};

using round_steps::fraction_text;

class divider {
public:
    divider(const simple_graph& graph, const std::vector<int32_t>& core_number, decomposition& out,
            const region_limits& limits)
        : graph_(graph),
          core_number_(core_number),
          out_(out),
          limits_(limits),
          part_(static_cast<size_t>(vertex_count(graph)), part::elsewhere),
          local_(static_cast<size_t>(vertex_count(graph)), -1) {}

    // Levels below B1 (already level 1 in out.level_of, with `top_edges`
    // edges) until `most_levels` (0: all) or the observer says stop.
    void run(int64_t top_edges, int64_t most_levels, const level_observer& after_level) {
        const int64_t n = vertex_count(graph_);
        density_fraction probe = half_density(out_.levels.back().density);
        above_ = out_.levels.back().density;
        edges_a_ = top_edges;
        for (int64_t u = 0; u < n; ++u) {
            if (out_.level_of[static_cast<size_t>(u)] == 0)
                order_.push_back(static_cast<int32_t>(u));
            else
                part_[static_cast<size_t>(u)] = part::placed;
        }
        size_a_ = n - static_cast<int64_t>(order_.size());
        std::vector<interval> stack;
        if (!order_.empty()) stack.push_back({0, static_cast<int64_t>(order_.size()), edge_count(graph_)});
        while (!stack.empty()) {
            if (most_levels > 0 && static_cast<int64_t>(out_.levels.size()) >= most_levels) return;
            step_poll_point();
            const interval at = stack.back();
            stack.pop_back();
            const int64_t chosen = split(at, probe);
            if (chosen == too_large) {
                bound_level(at);
                if (after_level) after_level(out_.levels.back());
                return;
            }
            if (chosen < 0) {  // nothing as dense as the probe: probe lower
                above_ = probe;
                probe = half_density(probe);
                stack.push_back(at);
                continue;
            }
            if (chosen == at.end - at.begin) {
                const density_level& level = out_.levels.back();
                probe = half_density(level.density);
                above_ = level.density;
                if (after_level && !after_level(level)) return;
                continue;
            }
            stack.push_back({at.begin + chosen, at.end, at.edges_c});
            stack.push_back({at.begin, at.begin + chosen, chosen_edges_});
        }
    }

private:
    // split()'s answer when the test's cut does not fit the memory budget.
    static constexpr int64_t too_large = -2;

    // The interval's C - A as the next level, unproved. The next level
    // lies in C - A (A is the union of the levels proved), so the density
    // C - A adds is at most the next level's, and the next level's is at
    // most `above_` (the last level's, or a probe's that found nothing).
    void bound_level(const interval& at) {
        const int64_t size = at.end - at.begin;
        const int32_t index = static_cast<int32_t>(out_.levels.size()) + 1;
        for (int64_t i = at.begin; i < at.end; ++i) out_.level_of[static_cast<size_t>(order_[static_cast<size_t>(i)])] = index;
        const int64_t added = at.edges_c - edges_a_;
        out_.levels.push_back(
            {reduced(added, size), size, added, static_cast<uint64_t>(added), false, value_above(above_)});
    }

    // The double nearest to f, or the next above it when that is below f,
    // so that a bound stays a bound (f * den - num exact in one rounding).
    static double value_above(const density_fraction& f) {
        const double num = static_cast<double>(f.num);
        const double den = static_cast<double>(f.den);
        const double value = num / den;
        return std::fma(value, den, -num) < 0.0 ? std::nextafter(value, HUGE_VAL) : value;
    }

    // More vertices decided by their degrees (degree_settling.h): a tested
    // vertex with at least l_m edges to A and the ins is in, one with fewer
    // than l_m edges to A, the ins and the tested is out. What stays
    // tested, ascending, is renumbered; returned: for each of them its
    // edges to A and the ins.
    std::vector<int64_t> settle_by_degrees(std::vector<int32_t>& tested, int64_t p, int64_t q) {
        return ::settle_by_degrees<int64_t>(graph_, part_, tested, local_, p, q, [](int64_t) { return int64_t{1}; },
                                            [](int32_t) { return int64_t{0}; });
    }

    // The test on the interval at l_m, or at `probe` when that is denser;
    // returns |S(l) - A| for the density l tested. At l_m, when that is all
    // of C - A, the range becomes the next level. A probe that finds
    // nothing beyond A returns -1: no level lies between the probe and the
    // last level proved. Otherwise the range is reordered with S(l) - A
    // first and chosen_edges_ = |E(S(l))|.
    //
    // The probe is half the density of the last level proved: S(l) is an
    // endpoint like any other (A < S(l) < C when it is neither), and the
    // test at a high l only runs on vertices of core number below 2 l, so
    // the densest levels are found without tests on the many vertices of
    // low core number.
    int64_t split(const interval& at, const density_fraction& probe) {
        const int64_t size = at.end - at.begin;
        const density_fraction meeting = reduced(at.edges_c - edges_a_, size);
        const bool probing = denser(probe, meeting);
        const density_fraction l_m = probing ? probe : meeting;
        const int64_t p = l_m.num;
        const int64_t q = l_m.den;
        const int64_t lowest_core = ceiling(l_m);

        // Sort the range into outs, ins and the tested rest (facts (b), (c)).
        std::vector<int32_t> tested;
        for (int64_t i = at.begin; i < at.end; ++i) {
            const int32_t u = order_[static_cast<size_t>(i)];
            const int64_t c = core_number_[static_cast<size_t>(u)];
            part mark = part::tested;
            if (c < lowest_core)
                mark = part::out;
            else if (static_cast<wide_int>(c) * q >= static_cast<wide_int>(2) * p)
                mark = part::in;
            part_[static_cast<size_t>(u)] = mark;
            if (mark == part::tested) {
                local_[static_cast<size_t>(u)] = static_cast<int32_t>(tested.size());
                tested.push_back(u);
            }
        }
        const std::vector<int64_t> sure = settle_by_degrees(tested, p, q);
        // The tested vertices' subgraph, with A and the ins as fixed loads.
        simple_graph sub;
        std::vector<int64_t> fixed(tested.size(), 0);
        sub.offsets.reserve(tested.size() + 1);
        sub.offsets.push_back(0);
        for (size_t i = 0; i < tested.size(); ++i) {
            const int32_t u = tested[i];
            fixed[i] = q * sure[i];
            for (int64_t a = graph_.offsets[static_cast<size_t>(u)]; a < graph_.offsets[static_cast<size_t>(u) + 1];
                 ++a) {
                const int32_t w = graph_.neighbours[static_cast<size_t>(a)];
                if (part_[static_cast<size_t>(w)] == part::tested)
                    sub.neighbours.push_back(local_[static_cast<size_t>(w)]);
            }
            sub.offsets.push_back(static_cast<int64_t>(sub.neighbours.size()));
        }
        if (!tested.empty() && cut_exceeds(limits_, vertex_count(sub), edge_count(sub))) return too_large;
        if (!tested.empty()) {
            const std::vector<int32_t> ids = edge_ids(sub);
            const density_cut cut = cut_at(sub, ids, p, q, even_holdings(sub, q), std::move(fixed));
            ++out_.cuts;
            const std::string problem = certificate_problem(sub, ids, cut);
            if (!problem.empty())
                throw certificate_fault("density test at " + fraction_text(l_m) + " below level " +
                                        std::to_string(out_.levels.size()) + ": " + problem);
            for (const int32_t u : cut.side) part_[static_cast<size_t>(tested[static_cast<size_t>(u)])] = part::chosen;
        }

        // S(l_m) - A: the ins and the test's side. Its edges |E(S(l_m))| are
        // counted from the lists of whichever part of C - A has fewer list
        // entries: from S(l_m) - A itself (its edges to A and among it), or
        // from the rest R, as |E(C)| less the edges of C that touch R.
        int64_t chosen = 0;
        int64_t chosen_entries = 0;
        int64_t other_entries = 0;
        const auto is_chosen = [&](int32_t u) {
            const part mark = part_[static_cast<size_t>(u)];
            return mark == part::in || mark == part::chosen;
        };
        for (int64_t i = at.begin; i < at.end; ++i) {
            const int32_t u = order_[static_cast<size_t>(i)];
            const bool in = is_chosen(u);
            chosen += in;
            (in ? chosen_entries : other_entries) += degree(graph_, u);
        }
        const bool from_chosen = chosen_entries <= other_entries;
        int64_t once = 0;   // edges to A (from S(l_m) - A) or to the rest of C (from R)
        int64_t twice = 0;  // edges among the part, met from both ends
        for (int64_t i = at.begin; i < at.end; ++i) {
            const int32_t u = order_[static_cast<size_t>(i)];
            if (is_chosen(u) != from_chosen) continue;
            for (int64_t a = graph_.offsets[static_cast<size_t>(u)]; a < graph_.offsets[static_cast<size_t>(u) + 1];
                 ++a) {
                const int32_t w = graph_.neighbours[static_cast<size_t>(a)];
                const part mark = part_[static_cast<size_t>(w)];
                const bool in_a = mark == part::placed;
                if (in_a || mark == part::elsewhere) {
                    once += in_a;  // outside C - A: counts only when it is A
                } else if (is_chosen(w) == from_chosen) {
                    ++twice;
                } else {
                    once += from_chosen ? 0 : 1;  // from R, an edge to S(l_m) - A
                }
            }
        }
        chosen_edges_ = from_chosen ? edges_a_ + once + twice / 2 : at.edges_c - once - twice / 2;

        if (probing && chosen == 0) {
            for (int64_t i = at.begin; i < at.end; ++i) part_[static_cast<size_t>(order_[static_cast<size_t>(i)])] = part::elsewhere;
            return -1;
        }
        if (chosen == size && !probing) {
            // C - A is the next level.
            const int32_t index = static_cast<int32_t>(out_.levels.size()) + 1;
            for (int64_t i = at.begin; i < at.end; ++i) {
                const int32_t u = order_[static_cast<size_t>(i)];
                out_.level_of[static_cast<size_t>(u)] = index;
                part_[static_cast<size_t>(u)] = part::placed;
            }
            out_.levels.push_back({l_m, size, at.edges_c - edges_a_, static_cast<uint64_t>(at.edges_c - edges_a_)});
            edges_a_ = at.edges_c;
            size_a_ += size;
            return chosen;
        }
        if (chosen == 0 || chosen == size || chosen_edges_ > at.edges_c)
            throw certificate_fault("the density test at " + fraction_text(l_m) + " below level " +
                                    std::to_string(out_.levels.size()) + " split no interval");
        // S(l_m) - A first, both parts ascending.
        chosen_first(order_, at.begin, at.end, part_, scratch_, is_chosen);
        return chosen;
    }

    const simple_graph& graph_;
    const std::vector<int32_t>& core_number_;
    decomposition& out_;
    const region_limits& limits_;
    std::vector<part> part_;
    std::vector<int32_t> local_;
    std::vector<int32_t> order_;
    std::vector<int32_t> scratch_;
    int64_t edges_a_ = 0;  // |E(A)|, A the union of the levels proved
    int64_t size_a_ = 0;
    int64_t chosen_edges_ = 0;
    // Above the next level's density: the last level's, or a probe's that
    // found nothing since.
    density_fraction above_;
};

}  // namespace

decomposition decompose(const simple_graph& graph, const peeling_outcome& peel, int64_t most_levels,
                        const level_observer& after_level, const region_limits& limits) {
    const int64_t n = vertex_count(graph);
    decomposition out;
    out.level_of.assign(static_cast<size_t>(n), 0);
    if (n == 0) {
        out.complete = true;
        return out;
    }
    // B1, the largest densest set, as the single set is proved; or, when
    // its cut does not fit, the certified gap's set with its bound.
    const int64_t k = core_order_for(peel.best);
    if (cut_exceeds(limits, peel.core_vertices[static_cast<size_t>(k)], peel.core_edges[static_cast<size_t>(k)])) {
        bounded_set found;
        try {
            found = limits.certified(graph);
        } catch (const step_abandoned&) {
            return out;
        }
        if (found.members.empty()) return out;
        const int64_t edges = edges_within(graph, found.members);
        for (const int32_t u : found.members) out.level_of[static_cast<size_t>(u)] = 1;
        out.levels.push_back({reduced(edges, static_cast<int64_t>(found.members.size())),
                              static_cast<int64_t>(found.members.size()), edges, static_cast<uint64_t>(edges), false,
                              found.upper});
        if (after_level) after_level(out.levels.back());
        return out;
    }
    exact_outcome top;
    try {
        top = prove_densest(extract_core(graph, peel.core_number, k), peel.best_set,
                            peel.best_edges);
    } catch (const step_abandoned&) {
        return out;  // given up while the core was taken: no level is proved
    }
    out.cuts += top.rounds;
    if (!top.proved) return out;
    for (const int32_t u : top.set) out.level_of[static_cast<size_t>(u)] = 1;
    out.levels.push_back(
        {top.density, static_cast<int64_t>(top.set.size()), top.set_edges, static_cast<uint64_t>(top.set_edges)});
    if (after_level && !after_level(out.levels.back())) return out;
    try {
        divider(graph, peel.core_number, out, limits).run(top.set_edges, most_levels, after_level);
    } catch (const step_abandoned&) {
        // A test given up part way proves nothing: the levels before stand.
    }
    int64_t placed = 0;
    for (const density_level& level : out.levels) placed += level.vertices;
    out.complete = placed == n && out.levels.back().proved;
    return out;
}
