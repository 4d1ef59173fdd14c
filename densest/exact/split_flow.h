// The flow of the density tests (density_cut.h, weighted_cut.h), written
// once for any split network: `Split` says what a vertex holds of the edge
// of a list entry and passes part of it on, and `Cut` holds p, the loads
// and the counts of what the flow did.
//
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
//    above p becomes active. When a relabel empties the label u left (the
//    gap), no vertex above that label can reach a vertex below p (a path
//    would pass through it), so all of them become unreachable at once
//    instead of climbing label by label.
// 3. After relabelling work of about the size of the graph, go to 1. When
//    no active vertex is left, a last global update gives the cut: S is the
//    set of unreachable vertices.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "simple_graph.h"
#include "step_poll.h"

// Split: `using value` (the integer type of parts and loads),
// `value part(u, a, w) const` (what u holds of the edge of its list entry
// a, to neighbour w) and `void pass(u, a, w, delta)` (u hands delta of it
// to w).
template <class Split, class Cut>
class split_preflow {
public:
    using value = typename Split::value;

    split_preflow(const simple_graph& graph, Split split, Cut& cut)
        : n_(vertex_count(graph)),
          offsets_(graph.offsets.data()),
          nb_(graph.neighbours.data()),
          split_(split),
          p_(cut.p),
          unreachable_(static_cast<int32_t>(n_ + 1)),
          cut_(cut),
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
                if (split_.part(u, a, w) == 0) continue;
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

    // The vertices of each finite label, in doubly linked lists, for the gap.
    void join_level(int32_t u) {
        const int32_t d = label_[static_cast<size_t>(u)];
        level_prev_[static_cast<size_t>(u)] = -1;
        level_next_[static_cast<size_t>(u)] = level_head_[static_cast<size_t>(d)];
        if (level_head_[static_cast<size_t>(d)] >= 0)
            level_prev_[static_cast<size_t>(level_head_[static_cast<size_t>(d)])] = u;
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
                    if (label_[static_cast<size_t>(w)] < lowest && split_.part(u, b, w) > 0) {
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
                const value available = split_.part(u, a, w);
                if (available > 0) {
                    const value delta = std::min<value>(load_[u] - p_, available);
                    const bool was_active = load_[w] > p_;
                    split_.pass(u, a, w, delta);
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
    Split split_;
    const value p_;
    const int32_t unreachable_;
    Cut& cut_;
    value* load_;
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
