// The weighted Frank-Wolfe run of weighted_certified_run.h.
#include "weighted_certified_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <utility>

#include "step_poll.h"
#include "weighted_core.h"
#include "weighted_exact_run.h"

namespace {

// The edges once each: ends (low < high) and weight in units.
struct edge_table {
    // The three arrays run in parallel: entry e of each describes one edge, and the solver's
    // share_ uses the same index.
    std::vector<int32_t> low;
    std::vector<int32_t> high;
    std::vector<uint64_t> weight;
};

edge_table edges_of(const simple_graph& graph, const graph_weights& weights) {
    edge_table t;
    for (int64_t u = 0; u < vertex_count(graph); ++u)
        for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a) {
            const int32_t w = graph.neighbours[static_cast<size_t>(a)];
            // An edge stands in the neighbour lists of both its ends. Keeping just the copy met
            // from the smaller end stops its weight from entering the loads twice.
            if (w < u) continue;
            t.low.push_back(static_cast<int32_t>(u));
            t.high.push_back(w);
            // Weights are looked up by the position a in the neighbour array, not by the edge's
            // number in this table, so the weight has to be fetched while a is at hand.
            t.weight.push_back(edge_weight(weights, static_cast<size_t>(a)));
        }
    return t;
}

// What one evaluation of a split gives.
struct evaluation {
    uint64_t upper_points = 0;
    uint64_t best_units = 0;
    int64_t best_size = 0;
};

// The split itself is share_; load_ is derived from it and must be recomputed after each change.
// step() moves the split, while evaluate() leaves share_ and load_ alone and overwrites its
// scratch arrays, so it can follow the constructor or any step.
class weighted_frank_wolfe {
public:
    weighted_frank_wolfe(const simple_graph& graph, const graph_weights& weights, uint64_t grid)
        : graph_(graph),
          weights_(weights),
          grid_(grid),
          n_(vertex_count(graph)),
          edges_(edges_of(graph, weights)),
          share_(edges_.weight.size(), 0.5),
          load_(static_cast<size_t>(n_)),
          whole_load_(static_cast<size_t>(n_)),
          order_(static_cast<size_t>(n_)),
          rank_(static_cast<size_t>(n_)) {
        compute_loads();
    }

    // One step towards giving each edge to its end of smaller load.
    void step(int64_t k) {
        // The caller numbers steps from 1, so the first has gamma 2/3 and the second 1/2. An edge
        // at share 0.5 whose low end is lighter goes to 0.5/3 + 2/3, about 0.83, in step 1.
        const double gamma = 2.0 / static_cast<double>(k + 2);
        for (size_t e = 0; e < share_.size(); ++e) {
            polls_.tick();
            // Loads stay as the previous split left them until the loop ends, so the order of the
            // edges does not affect the step. Equal loads send the edge to its low end.
            const double target = load_[static_cast<size_t>(edges_.low[e])] <= load_[static_cast<size_t>(edges_.high[e])]
                                      ? 1.0
                                      : 0.0;
            share_[e] = (1.0 - gamma) * share_[e] + gamma * target;
        }
        // Summing the loads afresh, rather than adjusting them edge by edge, keeps rounding errors
        // from building up over the iterations.
        compute_loads();
    }

    // The rounded split's largest load, and the densest prefix of the
    // vertices by load; the prefix's vertices in `set` when it beats
    // best_units / best_size.
    evaluation evaluate(uint64_t best_units, int64_t best_size, std::vector<int32_t>& set) {
        evaluation out;
        for (int64_t u = 0; u < n_; ++u)
            whole_load_[static_cast<size_t>(u)] = grid_ * vertex_weight(weights_, static_cast<size_t>(u));
        for (size_t e = 0; e < share_.size(); ++e) {
            polls_.tick();
            const uint64_t w = grid_ * edges_.weight[e];
            const double part = std::nearbyint(share_[e] * static_cast<double>(w));
            // Clamped into [0, w] in integers, whatever the double rounded to.
            const uint64_t h = part <= 0.0 ? 0 : part >= static_cast<double>(w) ? w : static_cast<uint64_t>(part);
            // The low end gets h and the high end exactly the rest, so no weight is lost to
            // rounding. With w = 10 and share 0.26, 2.6 rounds to 3 and the other end gets 7.
            // Without that exact sum the largest load would not bound the optimum.
            whole_load_[static_cast<size_t>(edges_.low[e])] += std::min(h, w);
            whole_load_[static_cast<size_t>(edges_.high[e])] += w - std::min(h, w);
        }
        for (const uint64_t l : whole_load_) out.upper_points = std::max(out.upper_points, l);

        for (int64_t u = 0; u < n_; ++u) order_[static_cast<size_t>(u)] = static_cast<int32_t>(u);
        // The sort uses the unrounded loads; the tie on ids makes the order the same on every run.
        std::sort(order_.begin(), order_.end(), [this](int32_t a, int32_t b) {
            const double la = load_[static_cast<size_t>(a)];
            const double lb = load_[static_cast<size_t>(b)];
            return la > lb || (la == lb && a < b);
        });
        for (int64_t i = 0; i < n_; ++i) rank_[static_cast<size_t>(order_[static_cast<size_t>(i)])] = static_cast<int32_t>(i);
        uint64_t units = 0;
        int64_t best_prefix = 0;
        out.best_units = best_units;
        out.best_size = best_size;
        for (int64_t i = 0; i < n_; ++i) {
            polls_.tick();
            const int32_t v = order_[static_cast<size_t>(i)];
            units += vertex_weight(weights_, static_cast<size_t>(v));
            // An edge is added when the later of its ends joins the prefix, hence once. In a path
            // a-b-c taken in the order b, a, c, the edge a-b comes in with a and b-c with c.
            for (int64_t a = graph_.offsets[static_cast<size_t>(v)]; a < graph_.offsets[static_cast<size_t>(v) + 1]; ++a)
                if (rank_[static_cast<size_t>(graph_.neighbours[static_cast<size_t>(a)])] < i)
                    units += edge_weight(weights_, static_cast<size_t>(a));
            const int64_t size = i + 1;
            // Densities are compared by cross-multiplying in wide integers: 12/5 beats 7/3 because
            // 12 * 3 = 36 exceeds 7 * 5 = 35. The test is strict, so a tie keeps the earlier set.
            // A best size of 0 means there is nothing to beat, and the first prefix is taken.
            if (out.best_size == 0 ||
                static_cast<wide_int>(units) * out.best_size > static_cast<wide_int>(out.best_units) * size) {
                out.best_units = units;
                out.best_size = size;
                best_prefix = size;
            }
        }
        // When no prefix wins, `set` is left as it came; the caller passes it empty and reads
        // emptiness as no improvement.
        if (best_prefix > 0) {
            set.assign(order_.begin(), order_.begin() + best_prefix);
            std::sort(set.begin(), set.end());
        }
        return out;
    }

private:
    void compute_loads() {
        for (int64_t u = 0; u < n_; ++u)
            load_[static_cast<size_t>(u)] = static_cast<double>(vertex_weight(weights_, static_cast<size_t>(u)));
        for (size_t e = 0; e < share_.size(); ++e) {
            const double w = static_cast<double>(edges_.weight[e]);
            load_[static_cast<size_t>(edges_.low[e])] += share_[e] * w;
            load_[static_cast<size_t>(edges_.high[e])] += (1.0 - share_[e]) * w;
        }
    }

    const simple_graph& graph_;
    const graph_weights& weights_;
    const uint64_t grid_;
    const int64_t n_;
    // Members are initialised in declaration order: share_ takes its size from edges_, and the
    // vertex arrays theirs from n_, so those two must stay declared ahead of them.
    edge_table edges_;
    std::vector<double> share_;  // per edge: the part of its weight at the smaller end
    // In units, as doubles. It steers the steps and the sort; the bounds come from integer sums
    // instead.
    std::vector<double> load_;
    std::vector<uint64_t> whole_load_;
    std::vector<int32_t> order_;
    std::vector<int32_t> rank_;
    step_poll_counter polls_;
};

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

weighted_certified_result weighted_certified_run(const simple_graph& graph, const graph_weights& weights,
                                                 int64_t iterations, double gap_target, const point_observer& observe,
                                                 const stop_check& should_stop) {
    const auto start = std::chrono::steady_clock::now();
    weighted_certified_result out;
    certified_result& run = out.run;
    const int64_t n = vertex_count(graph);
    // Until the first evaluation: the whole graph, and the total weight as
    // the bound (no set weighs more per vertex than the whole weight).
    run.best_set.resize(static_cast<size_t>(n));
    for (int64_t u = 0; u < n; ++u) run.best_set[static_cast<size_t>(u)] = static_cast<int32_t>(u);
    out.set_units = total_weight_units(graph, weights);
    int64_t best_size = n;
    // Doubling stops at 2^32 or where one more would bring grid times total weight to 2^62, which
    // leaves the 64-bit load sums room. A total of 2^40 units, for example, ends with a grid of
    // 2^21.
    while (out.grid < (uint64_t{1} << 32) &&
           static_cast<weight_wide>(2 * out.grid) * std::max<uint64_t>(out.set_units, 1) < (uint64_t{1} << 62))
        out.grid *= 2;
    out.upper_points = out.grid * out.set_units;
    const auto in_terms = [&](uint64_t units, int64_t size) {
        return weighted_density_value(weighted_density_fraction(units, size, weights.scale));
    };
    const auto hand_out = [&](int64_t iteration) {
        run.last.iteration = iteration;
        run.last.seconds = seconds_since(start);
        run.last.lower = in_terms(out.set_units, best_size);
        // The bound is upper_points / grid units, so the grid stands in the place of the set's
        // size.
        run.last.upper = in_terms(out.upper_points, static_cast<int64_t>(out.grid));
        run.last.gap = relative_gap(run.last.lower, run.last.upper);
        if (observe) observe(run.last);
    };
    std::optional<stop_reason> asked_inside;
    const step_poll_scope polls(stop_poll(should_stop, asked_inside));
    run.stopped_by = stop_reason::iterations;
    try {
        weighted_frank_wolfe solver(graph, weights, out.grid);
        for (int64_t k = 0;; ++k) {
            if (k > 0) solver.step(k);
            std::vector<int32_t> set;
            // The first evaluation starts from no best set, so its densest prefix replaces the
            // whole graph. Nothing is lost, as the full vertex order is itself one of the
            // prefixes.
            const evaluation e = solver.evaluate(k == 0 ? 0 : out.set_units, k == 0 ? 0 : best_size, set);
            if (!set.empty()) {
                run.best_set = std::move(set);
                out.set_units = e.best_units;
                best_size = e.best_size;
                run.found_by = set_source::sweep;
                run.found_at = k;
            }
            // The largest load can rise from one iteration to the next, so the smallest seen is
            // kept; each one is a valid bound by itself.
            if (e.upper_points < out.upper_points || k == 0) {
                out.upper_points = e.upper_points;
                run.upper_improved_at = k;
            }
            hand_out(k);
            // Equality of upper_points / grid and set_units / best_size, tested in integers
            // because the gap in doubles could round to zero before the bounds really meet.
            out.bounds_meet = static_cast<wide_int>(out.upper_points) * best_size ==
                              static_cast<wide_int>(out.set_units) * static_cast<wide_int>(out.grid);
            if (out.bounds_meet || run.last.gap <= gap_target) {
                run.stopped_by = stop_reason::gap;
                break;
            }
            // Tested after the evaluation, so a limit of 0 still evaluates the starting split, and
            // a limit of N allows N steps.
            if (k >= iterations) break;
            if (should_stop) {
                const std::optional<stop_reason> asked = should_stop();
                if (asked) {
                    run.stopped_by = *asked;
                    break;
                }
            }
        }
    } catch (const step_abandoned&) {
        // The exception leaves step() or evaluate() before `out` is touched in that iteration, so
        // the set and bounds still belong together. The half-moved split goes away with the
        // solver.
        run.stopped_by = *asked_inside;
        hand_out(run.last.iteration);
    }
    out.density = reduced(static_cast<int64_t>(out.set_units), best_size);
    return out;
}
