// The min-priority queue of the peeling procedures: (key, vertex) pairs
// ordered by key ascending, then by vertex id ascending.
//
// A vertex is processed at the first pop of any of its entries, so a queue
// with lazy deletion processes the vertices in the order of the smallest
// entry pushed for each of them so far. This queue holds exactly that entry,
// one per vertex, in an indexed 4-ary heap with decrease-key: the same order
// with n entries instead of up to n + m, and fewer cache misses per level.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// Maps a double to an unsigned key whose order agrees with `<` on numbers:
// -0.0 and 0.0 map alike, and every NaN maps above +inf.
inline uint64_t double_order_key(double value) {
    constexpr uint64_t sign = uint64_t{1} << 63;
    if (value != value) return ~uint64_t{0};
    if (value == 0.0) value = 0.0;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits & sign) != 0 ? ~bits : (bits | sign);
}

struct peeling_queue {
    struct node {
        uint64_t key;
        int32_t vertex;
    };
    std::vector<node> heap;
    std::vector<int32_t> slot;  // heap position of each vertex, -1 once popped
};

inline bool node_less(const peeling_queue::node& a, const peeling_queue::node& b) {
    return a.key < b.key || (a.key == b.key && a.vertex < b.vertex);
}

namespace peeling_queue_detail {

inline void sift_up(peeling_queue& q, size_t i, peeling_queue::node item) {
    peeling_queue::node* heap = q.heap.data();
    int32_t* slot = q.slot.data();
    while (i > 0) {
        const size_t parent = (i - 1) >> 2;
        if (!node_less(item, heap[parent])) break;
        heap[i] = heap[parent];
        slot[heap[i].vertex] = static_cast<int32_t>(i);
        i = parent;
    }
    heap[i] = item;
    slot[item.vertex] = static_cast<int32_t>(i);
}

inline void sift_down(peeling_queue& q, size_t i, peeling_queue::node item) {
    peeling_queue::node* heap = q.heap.data();
    int32_t* slot = q.slot.data();
    const size_t size = q.heap.size();
    for (;;) {
        const size_t first = 4 * i + 1;
        if (first >= size) break;
        size_t best = first;
        const size_t last = first + 4 < size ? first + 4 : size;
        for (size_t c = first + 1; c < last; ++c)
            if (node_less(heap[c], heap[best])) best = c;
        if (!node_less(heap[best], item)) break;
        heap[i] = heap[best];
        slot[heap[i].vertex] = static_cast<int32_t>(i);
        i = best;
    }
    heap[i] = item;
    slot[item.vertex] = static_cast<int32_t>(i);
}

}  // namespace peeling_queue_detail

// Fills the queue with one entry per vertex, keys[v] for vertex v.
inline void queue_build(peeling_queue& q, const std::vector<uint64_t>& keys) {
    const size_t n = keys.size();
    q.heap.resize(n);
    q.slot.resize(n);
    for (size_t v = 0; v < n; ++v) {
        q.heap[v] = {keys[v], static_cast<int32_t>(v)};
        q.slot[v] = static_cast<int32_t>(v);
    }
    if (n < 2) return;
    for (size_t i = (n - 2) / 4 + 1; i-- > 0;) peeling_queue_detail::sift_down(q, i, q.heap[i]);
}

inline bool queue_empty(const peeling_queue& q) { return q.heap.empty(); }

// Removes and returns the vertex of the smallest entry.
inline int32_t queue_pop(peeling_queue& q) {
    const int32_t top = q.heap.front().vertex;
    q.slot[top] = -1;
    const peeling_queue::node last = q.heap.back();
    q.heap.pop_back();
    if (!q.heap.empty()) peeling_queue_detail::sift_down(q, 0, last);
    return top;
}

// Records a push of (key, v) for a vertex still in the queue: its entry
// moves only when the new key orders before the one it holds.
inline void queue_push_key(peeling_queue& q, int32_t v, uint64_t key) {
    const size_t i = static_cast<size_t>(q.slot[v]);
    if (key < q.heap[i].key) peeling_queue_detail::sift_up(q, i, {key, v});
}
