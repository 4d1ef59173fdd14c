// The weighted peeling of weighted_peeling.h: threshold cores by a queue,
// then the greedy order by a 4-ary heap with decrease-key.
#include "weighted_peeling.h"

#include <algorithm>
#include <stdexcept>

#include "step_poll.h"

namespace {

// A min-heap of vertex ids ordered by (key, id), with each vertex's
// position so that a key can fall in place.
class vertex_heap {
public:
    vertex_heap(const uint64_t* key, size_t n) : key_(key), position_(n, -1) { heap_.reserve(n); }

    bool empty() const { return heap_.empty(); }

    void push(int32_t v) {
        heap_.push_back(v);
        rise(heap_.size() - 1);
    }

    int32_t pop() {
        const int32_t top = heap_[0];
        position_[static_cast<size_t>(top)] = -1;
        const int32_t last = heap_.back();
        heap_.pop_back();
        if (!heap_.empty()) {
            heap_[0] = last;
            sink(0);
        }
        return top;
    }

    // v's key has fallen.
    void fell(int32_t v) { rise(static_cast<size_t>(position_[static_cast<size_t>(v)])); }

private:
    bool before(int32_t a, int32_t b) const {
        const uint64_t ka = key_[a];
        const uint64_t kb = key_[b];
        return ka < kb || (ka == kb && a < b);
    }
    void place(size_t at, int32_t v) {
        heap_[at] = v;
        position_[static_cast<size_t>(v)] = static_cast<int32_t>(at);
    }
    void rise(size_t at) {
        const int32_t v = heap_[at];
        while (at > 0) {
            const size_t up = (at - 1) / 4;
            if (!before(v, heap_[up])) break;
            place(at, heap_[up]);
            at = up;
        }
        place(at, v);
    }
    void sink(size_t at) {
        const int32_t v = heap_[at];
        const size_t n = heap_.size();
        for (;;) {
            const size_t first = 4 * at + 1;
            if (first >= n) break;
            size_t best = first;
            const size_t last = std::min(first + 4, n);
            for (size_t c = first + 1; c < last; ++c)
                if (before(heap_[c], heap_[best])) best = c;
            if (!before(heap_[best], v)) break;
            place(at, heap_[best]);
            at = best;
        }
        place(at, v);
    }

    const uint64_t* key_;
    std::vector<int32_t> heap_;
    std::vector<int32_t> position_;
};

// The peeling for one way of reading an entry's weight.
template <class EdgeWeight>
weighted_peeling_outcome peel(const simple_graph& graph, const graph_weights& weights, EdgeWeight weight_of,
                              const weighted_peeling_settings& settings) {
    const int64_t n = vertex_count(graph);
    weighted_peeling_outcome out;
    out.core_number.assign(static_cast<size_t>(n), 0);
    if (n == 0) return out;
    const int64_t* offsets = graph.offsets.data();
    const int32_t* nb = graph.neighbours.data();
    step_poll_counter polls;

    // Weighted degrees in the whole graph; the sum of the keys counts each
    // edge twice and each vertex weight once.
    std::vector<uint64_t> key(static_cast<size_t>(n));
    uint64_t* keyp = key.data();
    const bool parallel = offsets[n] > settings.serial_entries;
    // No layer is large enough for the threads when the graph is not.
    const int64_t parallel_entries = parallel ? settings.parallel_entries : INT64_MAX;
    uint64_t own = 0;
    uint64_t keys = 0;
    step_poll_point();
#pragma omp parallel for if (parallel) schedule(dynamic, 1024) reduction(+ : own, keys)
    for (int64_t u = 0; u < n; ++u) {
        uint64_t k = vertex_weight(weights, static_cast<size_t>(u));
        own += k;
        for (int64_t a = offsets[u]; a < offsets[u + 1]; ++a) k += weight_of(a);
        keyp[u] = k;
        keys += k;
    }
    uint64_t units = (keys + own) / 2;  // w(E) + a(V) of what is left
    int64_t left = n;

    // 1. Threshold cores while the density of what is left rises past the
    //    threshold, in layers: the vertices below the threshold, then those
    //    that fell below it by the removal of the layer before, and so on.
    //    A layer is shared out to the threads: each removed vertex takes its
    //    edges' weights off its neighbours' keys atomically, and the one
    //    subtraction that takes a key below the threshold puts the vertex in
    //    the next layer. (Each vertex left summing its own edges into the
    //    layer instead, with no atomics, was measured slower on R-MAT
    //    graphs, also for layers of a tenth of the graph.) The layers are
    //    the same sets in any order, and the keys (sums of integers) the
    //    same values, so the outcome does not depend on the threads. A key
    //    falls by at most the weights of its vertex's edges, so it never
    //    wraps below 0; the subtractions from vertices cut earlier change
    //    keys no one reads again.
    //    removed_at[v]: the step that cut v (0: none yet).
    std::vector<int32_t> removed_at(static_cast<size_t>(n), 0);
    int32_t* removed = removed_at.data();
    std::vector<int32_t> queue(static_cast<size_t>(n));  // each vertex is cut once
    int32_t* layer = queue.data();
    uint64_t threshold = 0;
    int32_t step = 0;
    // The densest of the cores cut down to (the whole graph first).
    uint64_t best_units = units;
    int64_t best_size = n;
    int32_t best_step = 0;
    for (;;) {
        const uint64_t next = ceiling(density_fraction{static_cast<int64_t>(units), left});
        if (next <= threshold || !settings.threshold_cores) break;
        threshold = next;
        ++step;
        const uint64_t t = threshold;
        const int32_t this_step = step;
        size_t end = 0;
        step_poll_point();
#pragma omp parallel for if (parallel) schedule(static)
        for (int64_t u = 0; u < n; ++u)
            if (removed[u] == 0 && keyp[u] < t) {
                removed[u] = this_step;
                layer[__atomic_fetch_add(&end, 1, __ATOMIC_RELAXED)] = static_cast<int32_t>(u);
            }
        size_t begin = 0;
        while (begin < end) {
            step_poll_point();
            const size_t layer_end = end;
            int64_t work = 0;
            for (size_t i = begin; i < layer_end && work < parallel_entries; ++i)
                work += offsets[layer[i] + 1] - offsets[layer[i]];
#pragma omp parallel for if (work >= parallel_entries) schedule(dynamic, 64)
            for (size_t i = begin; i < layer_end; ++i) {
                const int32_t v = layer[i];
                for (int64_t a = offsets[v]; a < offsets[v + 1]; ++a) {
                    const int32_t w = nb[a];
                    const uint64_t weight = weight_of(a);
                    const uint64_t before = __atomic_fetch_sub(&keyp[w], weight, __ATOMIC_RELAXED);
                    if (before >= t && before - weight < t) {
                        removed[w] = this_step;
                        layer[__atomic_fetch_add(&end, 1, __ATOMIC_RELAXED)] = w;
                    }
                }
            }
            begin = layer_end;
        }
        left -= static_cast<int64_t>(end);
        // The densest subset of what was left keeps every weighted degree
        // at least its density, so the core of a threshold at most that
        // density is never empty.
        if (left == 0) throw std::logic_error("weighted peeling: a threshold core is empty");
        keys = 0;
        own = 0;
        step_poll_point();
#pragma omp parallel for if (parallel) schedule(static) reduction(+ : own, keys)
        for (int64_t u = 0; u < n; ++u)
            if (removed[u] == 0) {
                keys += keyp[u];
                own += vertex_weight(weights, static_cast<size_t>(u));
            }
        units = (keys + own) / 2;
        if (static_cast<wide_int>(units) * best_size > static_cast<wide_int>(best_units) * left) {
            best_units = units;
            best_size = left;
            best_step = step;
        }
    }
    out.pruned_below = threshold;

    // 2. The greedy order on what is left.
    vertex_heap heap(key.data(), static_cast<size_t>(n));
    for (int64_t u = 0; u < n; ++u)
        if (removed_at[static_cast<size_t>(u)] == 0) heap.push(static_cast<int32_t>(u));
    std::vector<int32_t> order;
    order.reserve(static_cast<size_t>(left));
    std::vector<char> gone(static_cast<size_t>(n), 0);
    for (int64_t u = 0; u < n; ++u) gone[static_cast<size_t>(u)] = removed_at[static_cast<size_t>(u)] != 0;
    uint64_t level = 0;
    int64_t heap_best_at = -1;  // the position in `order` where the densest remainder starts
    const int64_t heap_size = left;
    while (!heap.empty()) {
        polls.tick();
        if (static_cast<wide_int>(units) * best_size > static_cast<wide_int>(best_units) * left) {
            best_units = units;
            best_size = left;
            heap_best_at = heap_size - left;
        }
        const int32_t v = heap.pop();
        level = std::max(level, key[static_cast<size_t>(v)]);
        out.core_number[static_cast<size_t>(v)] = level;
        order.push_back(v);
        gone[static_cast<size_t>(v)] = 1;
        units -= key[static_cast<size_t>(v)];
        --left;
        for (int64_t a = offsets[v]; a < offsets[v + 1]; ++a) {
            const int32_t w = nb[a];
            if (gone[static_cast<size_t>(w)] != 0) continue;
            key[static_cast<size_t>(w)] -= weight_of(a);
            heap.fell(w);
        }
    }
    out.max_core = level;
    out.best_units = best_units;
    if (heap_best_at >= 0) {
        out.best_set.assign(order.begin() + heap_best_at, order.end());
    } else {
        // The core after step best_step: cut at a later step, or not at all.
        for (int64_t u = 0; u < n; ++u) {
            const int32_t at = removed_at[static_cast<size_t>(u)];
            if (at == 0 || at > best_step) out.best_set.push_back(static_cast<int32_t>(u));
        }
    }
    std::sort(out.best_set.begin(), out.best_set.end());
    out.best = reduced(static_cast<int64_t>(best_units), best_size);
    return out;
}

}  // namespace

weighted_peeling_outcome peel_min_weighted_degree(const simple_graph& graph, const graph_weights& weights,
                                                  const weighted_peeling_settings& settings) {
    if (!weights.edge_narrow.empty()) {
        const uint32_t* w = weights.edge_narrow.data();
        return peel(graph, weights, [w](int64_t a) -> uint64_t { return w[a]; }, settings);
    }
    if (!weights.edge_wide.empty()) {
        const uint64_t* w = weights.edge_wide.data();
        return peel(graph, weights, [w](int64_t a) { return w[a]; }, settings);
    }
    const uint64_t scale = weights.scale;
    return peel(graph, weights, [scale](int64_t) { return scale; }, settings);
}
