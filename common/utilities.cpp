// Greedy peeling start, load-guided peeling density and sorted-sweep density.
#include "utilities.h"

#include <array>

#include "peeling_queue.h"
#include "prefetch.h"
#include "step_poll.h"

namespace {

// A peeling scan fetches only within the list it is on, and most lists are
// short: it looks a quarter of the distance ahead, from the list's start.
constexpr int64_t peel_prefetch_distance = prefetch_distance / 4;

using bit_set = std::vector<uint64_t>;

inline bit_set make_bit_set(int64_t n) { return bit_set(static_cast<size_t>((n + 63) / 64), 0); }
inline bool bit_test(const bit_set& s, int64_t i) { return (s[static_cast<size_t>(i >> 6)] >> (i & 63)) & 1; }
inline void bit_mark(bit_set& s, int64_t i) { s[static_cast<size_t>(i >> 6)] |= uint64_t{1} << (i & 63); }

// Sorts the vertex ids by (key, id) ascending: a least-significant-digit
// radix sort on 11-bit digits, stable from the ascending ids, so equal keys
// keep ascending id order. Digits in which all keys agree are skipped.
std::vector<int32_t> sort_ids_by_key(const std::vector<uint64_t>& keys) {
    constexpr int digit_bits = 11;
    constexpr int digits = (64 + digit_bits - 1) / digit_bits;
    constexpr size_t radix = size_t{1} << digit_bits;
    const size_t n = keys.size();

    struct item {
        uint64_t key;
        int32_t id;
    };
    std::vector<item, huge_page_allocator<item>> from(n), to(n);
    std::vector<std::array<size_t, radix>> counts(digits);
    for (auto& c : counts) c.fill(0);
    for (size_t v = 0; v < n; ++v) {
        const uint64_t k = keys[v];
        from[v] = {k, static_cast<int32_t>(v)};
        for (int d = 0; d < digits; ++d) ++counts[static_cast<size_t>(d)][(k >> (d * digit_bits)) & (radix - 1)];
    }
    for (int d = 0; d < digits; ++d) {
        auto& count = counts[static_cast<size_t>(d)];
        const int shift = d * digit_bits;
        if (n == 0 || count[(from[0].key >> shift) & (radix - 1)] == n) continue;
        size_t sum = 0;
        for (auto& c : count) {
            const size_t here = c;
            c = sum;
            sum += here;
        }
        for (size_t i = 0; i < n; ++i) {
            const item it = from[i];
            to[count[(it.key >> shift) & (radix - 1)]++] = it;
        }
        from.swap(to);
    }
    std::vector<int32_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = from[i].id;
    return order;
}

}  // namespace

std::vector<double> get_initial(const adjacency_list& graph, int64_t n, int64_t m) {
    std::vector<double> result = make_huge_page_vector<double>(static_cast<size_t>(2 * m));
    // The queue key is the current degree. It only falls, and the entry a
    // lazy queue would pop first for a vertex is always its latest one, so
    // the queue's own node holds the degree table.
    peeling_queue<packed_node> queue;
    queue_build(queue, static_cast<size_t>(n),
                [&](size_t v) { return static_cast<uint64_t>(degree(graph, static_cast<int64_t>(v))); });
    double* weights = result.data();

    step_poll_counter polls;
    while (!queue_empty(queue)) {
        polls.tick();
        const int32_t b = queue_pop(queue);
        const list_view list = list_of(graph, b);
        // Neighbours and arcs lie at random places: fetch them ahead.
        constexpr int64_t ahead = peel_prefetch_distance;
        for (const list_entry* e = list.first; e < list.last && e < list.first + ahead; ++e)
            prefetch_for_read(&queue.slot[static_cast<size_t>(e->first)]);
        for (const list_entry* e = list.first; e < list.last; ++e) {
            if (e + ahead < list.last) {
                prefetch_for_read(&queue.slot[static_cast<size_t>(e[ahead].first)]);
                prefetch_for_write(&weights[e[ahead].second]);
            }
            const int32_t h = e->first;
            // b has left the queue but is not removed until its scan ends:
            // a self-loop credits both of its arcs and lowers no degree.
            if (h != b) {
                if (queue_popped(queue, h)) continue;
                const packed_node current = queue.heap[queue.slot[static_cast<size_t>(h)]];
                queue_push_key(queue, h, node_key(current) - 1);
            }
            weights[e->second] = 1.0;
        }
    }
    return result;
}

namespace {

// Keeps the removal order and the moment of the best density when a caller
// wants the vertex set, and nothing when it wants the density alone.
struct best_tracker {
    peeling_record* record;
    void removed(int32_t v) {
        if (record != nullptr) record->order.push_back(v);
    }
    void improved(int64_t removed_so_far) {
        if (record != nullptr) record->best_removed = removed_so_far;
    }
};

// After a removal: the density of what remains, when anything does,
// replaces the best only when strictly greater (a NaN never does).
inline void consider_remainder(double& best, int64_t edges_left, int64_t vertices_left, int64_t n,
                               best_tracker& tracker) {
    if (vertices_left == 0) return;
    const double candidate = static_cast<double>(edges_left) / static_cast<double>(vertices_left);
    if (candidate > best) {
        best = candidate;
        tracker.improved(n - vertices_left);
    }
}

double peel_by_load(const adjacency_list& graph, const std::vector<double>& scaled_loads,
                    const std::vector<double>& arc_weights, int64_t n, int64_t m, int64_t scale,
                    best_tracker tracker) {
    std::vector<double, huge_page_allocator<double>> key(static_cast<size_t>(n));
    for (int64_t v = 0; v < n; ++v) {
        const size_t i = static_cast<size_t>(v);
        key[i] = static_cast<double>(degree(graph, v)) + scaled_loads[i];
    }
    peeling_queue<keyed_node> queue;
    queue_build(queue, static_cast<size_t>(n), [&](size_t v) { return double_order_key(key[v]); });

    const double scale_d = static_cast<double>(scale);
    double best = static_cast<double>(m) / static_cast<double>(n);
    int64_t edges_left = m;
    int64_t vertices_left = n;
    const double* weights = arc_weights.data();
    double* keys = key.data();
    step_poll_counter polls;
    while (!queue_empty(queue)) {
        polls.tick();
        const int32_t b = queue_pop(queue);
        const list_view list = list_of(graph, b);
        // The partner weights and neighbour keys lie at random places:
        // fetch them a few entries ahead.
        constexpr int64_t ahead = peel_prefetch_distance;
        for (const list_entry* e = list.first; e < list.last && e < list.first + ahead; ++e) {
            prefetch_for_read(&weights[partner_arc(e->second)]);
            prefetch_for_read(&keys[e->first]);
        }
        for (const list_entry* e = list.first; e < list.last; ++e) {
            if (e + ahead < list.last) {
                prefetch_for_read(&weights[partner_arc(e[ahead].second)]);
                prefetch_for_read(&keys[e[ahead].first]);
            }
            const list_entry& entry = *e;
            const int32_t g = entry.first;
            // A vertex is removed once it has left the queue, except b
            // itself, whose bit is set only after its scan: a self-loop is
            // met twice as an entry whose neighbour is not removed.
            const bool self_loop = g == b;
            if (!self_loop && queue_popped(queue, g)) continue;
            const size_t gi = static_cast<size_t>(g);
            const double t = scale_d * arc_weights[static_cast<size_t>(partner_arc(entry.second))];
            // Grouped unlike the stored key on purpose: CurrentDensity row "pushed key is (key - t) - 1".
            const double pushed = (key[gi] - t) - 1.0;
            --edges_left;
            // Grouped unlike the pushed key on purpose: CurrentDensity row "stored key is key - (t + 1)".
            key[gi] = key[gi] - (t + 1.0);
            // b has left the queue already; its push would only be a stale entry.
            if (!self_loop) queue_push_key(queue, g, double_order_key(pushed));
        }
        --vertices_left;
        tracker.removed(b);
        consider_remainder(best, edges_left, vertices_left, n, tracker);
    }
    return best;
}

double sweep_by_load(const adjacency_list& graph, const std::vector<double>& loads, int64_t n, int64_t m,
                     best_tracker tracker) {
    std::vector<uint64_t> keys(static_cast<size_t>(n));
    for (size_t v = 0; v < keys.size(); ++v) keys[v] = double_order_key(loads[v]);
    const std::vector<int32_t> order = sort_ids_by_key(keys);
    std::vector<uint64_t>().swap(keys);
    bit_set removed = make_bit_set(n);

    double best = static_cast<double>(m) / static_cast<double>(n);
    int64_t edges_left = m;
    int64_t vertices_left = n;
    // The lists are visited in load order, that is at random: the list
    // bounds and the first entries of the vertices a little ahead are
    // fetched early.
    const int64_t* offsets = graph.offsets.data();
    const list_entry* entries = graph.entries.data();
    const size_t count = order.size();
    constexpr size_t bounds_ahead = prefetch_distance;
    constexpr size_t list_ahead = prefetch_distance / 2;
    step_poll_counter polls;
    for (size_t i = 0; i < count; ++i) {
        polls.tick();
        if (i + bounds_ahead < count) prefetch_for_read(&offsets[order[i + bounds_ahead]]);
        if (i + list_ahead < count) prefetch_for_read(&entries[offsets[order[i + list_ahead]]]);
        const int32_t v = order[i];
        for (const list_entry& entry : list_of(graph, v))
            if (!bit_test(removed, entry.first)) --edges_left;
        --vertices_left;
        tracker.removed(v);
        consider_remainder(best, edges_left, vertices_left, n, tracker);
        bit_mark(removed, v);
    }
    return best;
}

}  // namespace

double current_density(const adjacency_list& graph, const std::vector<double>& scaled_loads,
                       const std::vector<double>& arc_weights, int64_t n, int64_t m, int64_t scale) {
    return peel_by_load(graph, scaled_loads, arc_weights, n, m, scale, {nullptr});
}

double current_density_sorting(const adjacency_list& graph, const std::vector<double>& loads, int64_t n,
                               int64_t m) {
    return sweep_by_load(graph, loads, n, m, {nullptr});
}

double current_density_recorded(const adjacency_list& graph, const std::vector<double>& scaled_loads,
                                const std::vector<double>& arc_weights, int64_t n, int64_t m, int64_t scale,
                                peeling_record& record) {
    record.order.clear();
    record.order.reserve(static_cast<size_t>(n));
    record.best_removed = 0;
    return peel_by_load(graph, scaled_loads, arc_weights, n, m, scale, {&record});
}

double current_density_sorting_recorded(const adjacency_list& graph, const std::vector<double>& loads, int64_t n,
                                        int64_t m, peeling_record& record) {
    record.order.clear();
    record.order.reserve(static_cast<size_t>(n));
    record.best_removed = 0;
    return sweep_by_load(graph, loads, n, m, {&record});
}
