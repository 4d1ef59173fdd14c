// Push-relabel on the split network of density_cut.h, highest label first,
// with global relabelling; only the first phase (a maximum preflow) is
// needed, since the cut and the certificate come from the loads.
//
// Labels are distances to the sink: a vertex below p is one arc from it
// (label 1); a vertex u reaches a neighbour w through their edge when u
// holds part of it. `unreachable` (n + 1) marks a vertex that cannot reach a
// vertex below p; its load above p stays where it is. Steps:
// 1. Global update: breadth-first search backwards from the vertices below
//    p gives exact labels; every vertex above p with a finite label becomes
//    active, in the bucket of its label.
// 2. Take an active vertex of the highest label and discharge it: push
//    min(excess, its part of the edge) to neighbours one label lower, and
//    relabel it (one more than its lowest neighbour it can push to) when
//    its current arc has passed the end of its list. A neighbour pushed
//    above p becomes active.
// 3. After relabelling work of about the size of the graph, go to 1. When
//    no active vertex is left, a last global update gives the cut: S is the
//    set of unreachable vertices.
#include "density_cut.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "density_fraction.h"
#include "step_poll.h"

namespace {

class preflow {
public:
    preflow(const simple_graph& graph, const std::vector<int32_t>& edge_of, density_cut& cut)
        : n_(vertex_count(graph)),
          offsets_(graph.offsets.data()),
          nb_(graph.neighbours.data()),
          edge_of_(edge_of.data()),
          p_(cut.p),
          q_(cut.q),
          unreachable_(static_cast<int32_t>(n_ + 1)),
          cut_(cut),
          holding_(cut.holding.data()),
          load_(cut.load.data()),
          label_(static_cast<size_t>(n_)),
          current_(static_cast<size_t>(n_)),
          next_active_(static_cast<size_t>(n_)),
          bucket_(static_cast<size_t>(n_) + 2),
          queue_(static_cast<size_t>(n_)),
          level_next_(static_cast<size_t>(n_)),
          level_prev_(static_cast<size_t>(n_)),
          level_head_(static_cast<size_t>(n_) + 2) {}

    void run() {
        const int64_t update_work = 6 * n_ + static_cast<int64_t>(offsets_[n_]) / 2 + 64;
        global_update();
        int64_t work = 0;
        while (highest_ > 0) {
            polls_.tick();
            const int32_t u = bucket_[static_cast<size_t>(highest_)];
            if (u < 0) {
                --highest_;
                continue;
            }
            bucket_[static_cast<size_t>(highest_)] = next_active_[static_cast<size_t>(u)];
            if (label_[static_cast<size_t>(u)] != highest_) continue;  // lifted by a gap since
            work += discharge(u);
            if (work > update_work) {
                global_update();
                work = 0;
            }
        }
        global_update();
    }

private:
    // What u holds of the edge of its list entry a (to neighbour w).
    int64_t part(int64_t u, int64_t a, int32_t w) const {
        const int64_t h = holding_[edge_of_[a]];
        return u < w ? h : q_ - h;
    }

    void activate(int32_t u) {
        const int32_t d = label_[static_cast<size_t>(u)];
        next_active_[static_cast<size_t>(u)] = bucket_[static_cast<size_t>(d)];
        bucket_[static_cast<size_t>(d)] = u;
        highest_ = std::max(highest_, d);
    }

    void global_update() {
        ++cut_.global_updates;
        std::fill(label_.begin(), label_.end(), unreachable_);
        std::fill(bucket_.begin(), bucket_.end(), -1);
        highest_ = 0;
        size_t head = 0;
        size_t tail = 0;
        for (int64_t w = 0; w < n_; ++w)
            if (load_[w] < p_) {
                label_[static_cast<size_t>(w)] = 1;
                queue_[tail++] = static_cast<int32_t>(w);
            }
        while (head < tail) {
            polls_.tick();
            const int32_t w = queue_[head++];
            const int32_t next = label_[static_cast<size_t>(w)] + 1;
            for (int64_t a = offsets_[w]; a < offsets_[w + 1]; ++a) {
                const int32_t u = nb_[a];
                if (label_[static_cast<size_t>(u)] != unreachable_) continue;
                // u passes load to w when u holds part of their edge.
                const int64_t h = holding_[edge_of_[a]];
                if ((u < w ? h : q_ - h) == 0) continue;
                label_[static_cast<size_t>(u)] = next;
                queue_[tail++] = u;
            }
        }
        std::fill(level_head_.begin(), level_head_.end(), -1);
        top_level_ = 0;
        for (int64_t u = 0; u < n_; ++u) {
            current_[static_cast<size_t>(u)] = offsets_[u];
            if (label_[static_cast<size_t>(u)] == unreachable_) continue;
            join_level(static_cast<int32_t>(u));
            if (load_[u] > p_) activate(static_cast<int32_t>(u));
        }
    }

    // The vertices of each finite label, in doubly linked lists, for the
    // gap: when a relabel empties label g, no vertex above g can reach a
    // vertex below p (a path would pass through label g), so all of them
    // are unreachable at once instead of climbing label by label.
    void join_level(int32_t u) {
        const int32_t d = label_[static_cast<size_t>(u)];
        level_prev_[static_cast<size_t>(u)] = -1;
        level_next_[static_cast<size_t>(u)] = level_head_[static_cast<size_t>(d)];
        if (level_head_[static_cast<size_t>(d)] >= 0) level_prev_[static_cast<size_t>(level_head_[static_cast<size_t>(d)])] = u;
        level_head_[static_cast<size_t>(d)] = u;
        top_level_ = std::max(top_level_, d);
    }

    void leave_level(int32_t u) {
        const int32_t d = label_[static_cast<size_t>(u)];
        const int32_t before = level_prev_[static_cast<size_t>(u)];
        const int32_t after = level_next_[static_cast<size_t>(u)];
        if (before >= 0)
            level_next_[static_cast<size_t>(before)] = after;
        else
            level_head_[static_cast<size_t>(d)] = after;
        if (after >= 0) level_prev_[static_cast<size_t>(after)] = before;
    }

    // Label g is empty: every vertex above it becomes unreachable.
    void close_gap(int32_t g) {
        for (int32_t d = g + 1; d <= top_level_; ++d) {
            for (int32_t v = level_head_[static_cast<size_t>(d)]; v >= 0; v = level_next_[static_cast<size_t>(v)]) {
                polls_.tick();
                label_[static_cast<size_t>(v)] = unreachable_;
            }
            level_head_[static_cast<size_t>(d)] = -1;
        }
        top_level_ = std::min(top_level_, g);
    }

    // Pushes u's excess away; returns the relabelling work done.
    int64_t discharge(int32_t u) {
        int64_t work = 0;
        int32_t d = label_[static_cast<size_t>(u)];
        int64_t a = current_[static_cast<size_t>(u)];
        const int64_t end = offsets_[u + 1];
        while (load_[u] > p_) {
            if (a == end) {
                // Relabel: one above the lowest neighbour u can push to.
                ++cut_.relabels;
                int32_t lowest = unreachable_;
                int64_t lowest_at = offsets_[u];
                for (int64_t b = offsets_[u]; b < end; ++b) {
                    const int32_t w = nb_[b];
                    if (label_[static_cast<size_t>(w)] < lowest && part(u, b, w) > 0) {
                        lowest = label_[static_cast<size_t>(w)];
                        lowest_at = b;
                    }
                }
                work += end - offsets_[u] + 12;
                leave_level(u);
                if (level_head_[static_cast<size_t>(d)] < 0 && d < top_level_ + 1) {
                    close_gap(d);
                    label_[static_cast<size_t>(u)] = unreachable_;
                    d = unreachable_;
                    break;
                }
                d = lowest >= unreachable_ - 1 ? unreachable_ : lowest + 1;
                label_[static_cast<size_t>(u)] = d;
                a = lowest_at;
                if (d == unreachable_) break;
                join_level(u);
                continue;
            }
            const int32_t w = nb_[a];
            if (label_[static_cast<size_t>(w)] == d - 1) {
                const int64_t available = part(u, a, w);
                if (available > 0) {
                    const int64_t delta = std::min(load_[u] - p_, available);
                    const bool was_active = load_[w] > p_;
                    int32_t& h = holding_[edge_of_[a]];
                    h = static_cast<int32_t>(u < w ? h - delta : h + delta);
                    load_[u] -= delta;
                    load_[w] += delta;
                    ++cut_.pushes;
                    if (!was_active && load_[w] > p_) activate(w);
                    if (load_[u] == p_) break;  // this arc may still have room
                }
            }
            ++a;
        }
        current_[static_cast<size_t>(u)] = a;
        return work;
    }

    const int64_t n_;
    const int64_t* offsets_;
    const int32_t* nb_;
    const int32_t* edge_of_;
    const int64_t p_;
    const int64_t q_;
    const int32_t unreachable_;
    density_cut& cut_;
    int32_t* holding_;
    int64_t* load_;
    std::vector<int32_t> label_;
    std::vector<int64_t> current_;
    std::vector<int32_t> next_active_;
    std::vector<int32_t> bucket_;  // first active vertex of each label, -1 when none
    std::vector<int32_t> queue_;
    std::vector<int32_t> level_next_;
    std::vector<int32_t> level_prev_;
    std::vector<int32_t> level_head_;  // first vertex of each finite label, -1 when none
    int32_t top_level_ = 0;            // no finite label above it
    int32_t highest_ = 0;
    // Safe points: a flow given up there leaves a split no one reads.
    step_poll_counter polls_;

public:
    const std::vector<int32_t>& labels() const { return label_; }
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
    for (const int64_t c : fixed)
        if (c < 0 || c >= (int64_t{1} << 61)) throw std::invalid_argument("density test: a fixed load out of range");
    density_cut cut;
    cut.p = p;
    cut.q = q;
    cut.holding = std::move(holding);
    cut.load.assign(static_cast<size_t>(n), 0);
    cut.fixed = std::move(fixed);
    for (int64_t u = 0; u < n; ++u) {
        int64_t load = cut.fixed.empty() ? 0 : cut.fixed[static_cast<size_t>(u)];
        for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a) {
            const int64_t h = cut.holding[static_cast<size_t>(edge_of[static_cast<size_t>(a)])];
            if (h < 0 || h > q) throw std::invalid_argument("density test: a part of the split is outside [0, q]");
            load += u < graph.neighbours[static_cast<size_t>(a)] ? h : q - h;
        }
        cut.load[static_cast<size_t>(u)] = load;
    }

    preflow flow(graph, edge_of, cut);
    flow.run();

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
            if (w < u) continue;
            const int64_t du = degree(graph, u);
            const int64_t dw = degree(graph, w);
            if (du < dw || (du == dw && e % 2 == 0)) ++holding[e];
            ++e;
        }
    return holding;
}

std::vector<int32_t> holdings_from_shares(const std::vector<double>& shares, int64_t q) {
    std::vector<int32_t> holding(shares.size());
    const double scale = static_cast<double>(q);
    for (size_t e = 0; e < shares.size(); ++e) {
        const double share = std::isnan(shares[e]) ? 0.5 : std::clamp(shares[e], 0.0, 1.0);
        holding[e] = static_cast<int32_t>(std::min<int64_t>(q, std::llround(share * scale)));
    }
    return holding;
}

std::vector<int32_t> rescaled_holdings(const std::vector<int32_t>& holding, int64_t from_q, int64_t to_q) {
    std::vector<int32_t> out(holding.size());
    for (size_t e = 0; e < holding.size(); ++e)
        out[e] = static_cast<int32_t>((static_cast<wide_int>(holding[e]) * to_q * 2 + from_q) /
                                      (2 * from_q));
    return out;
}
