// The min-priority queue of the peeling procedures: (key, vertex) pairs
// ordered by key ascending, then by vertex id ascending.
//
// A vertex is processed at the first pop of any of its entries, so a queue
// with lazy deletion processes the vertices in the order of the smallest
// entry pushed for each of them so far. This queue holds exactly that entry,
// one per vertex, in an indexed d-ary heap with decrease-key: the same order
// with n entries instead of up to n + m. Each node's children fill exactly
// one 64-byte cache line, so a level of a sift costs one miss.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "huge_page_allocator.h"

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

// Node of the double-keyed queue: the order key, ties by vertex id.
struct keyed_node {
    uint64_t key;
    int32_t vertex;
};
inline bool node_less(const keyed_node& a, const keyed_node& b) {
    return a.key < b.key || (a.key == b.key && a.vertex < b.vertex);
}
inline int32_t node_vertex(const keyed_node& a) { return a.vertex; }
inline keyed_node make_node(uint64_t key, int32_t vertex, const keyed_node*) { return {key, vertex}; }
inline uint64_t node_key(const keyed_node& a) { return a.key; }

// Node of the degree-keyed queue: degree in the high half, vertex id in the
// low half, so one comparison gives the (degree, vertex) order.
using packed_node = uint64_t;
inline bool node_less(packed_node a, packed_node b) { return a < b; }
inline int32_t node_vertex(packed_node a) { return static_cast<int32_t>(a & 0xFFFFFFFFu); }
inline packed_node make_node(uint64_t key, int32_t vertex, const packed_node*) {
    return (key << 32) | static_cast<uint32_t>(vertex);
}
inline uint64_t node_key(packed_node a) { return a >> 32; }

template <class Node>
struct peeling_queue {
    static constexpr size_t arity = 64 / sizeof(Node);
    // Node 0 sits sizeof(Node) bytes before a line boundary, so the
    // children arity * i + 1 ... arity * i + arity of every node share a line.
    static constexpr size_t lead = arity - 1;
    std::vector<Node, huge_page_allocator<Node>> storage;
    std::vector<int32_t, huge_page_allocator<int32_t>> slot;  // heap position of each vertex, -1 once popped
    Node* heap = nullptr;
    size_t size = 0;
};

namespace peeling_queue_detail {

template <class Node>
inline void place(peeling_queue<Node>& q, size_t i, Node item) {
    q.heap[i] = item;
    q.slot[static_cast<size_t>(node_vertex(item))] = static_cast<int32_t>(i);
}

template <class Node>
inline void sift_up(peeling_queue<Node>& q, size_t i, Node item) {
    constexpr size_t arity = peeling_queue<Node>::arity;
    while (i > 0) {
        const size_t parent = (i - 1) / arity;
        if (!node_less(item, q.heap[parent])) break;
        place(q, i, q.heap[parent]);
        i = parent;
    }
    place(q, i, item);
}

template <class Node>
inline void sift_down(peeling_queue<Node>& q, size_t i, Node item) {
    constexpr size_t arity = peeling_queue<Node>::arity;
    Node* heap = q.heap;
    const size_t size = q.size;
    for (;;) {
        const size_t first = arity * i + 1;
        if (first >= size) break;
        size_t best = first;
        if (first + arity <= size) {
            for (size_t c = first + 1; c < first + arity; ++c)
                if (node_less(heap[c], heap[best])) best = c;
        } else {
            for (size_t c = first + 1; c < size; ++c)
                if (node_less(heap[c], heap[best])) best = c;
        }
        if (!node_less(heap[best], item)) break;
        place(q, i, heap[best]);
        i = best;
    }
    place(q, i, item);
}

}  // namespace peeling_queue_detail

// Fills the queue with one entry per vertex: (key_of(v), v) for vertex v
// in [0, n).
template <class Node, class KeyOf>
inline void queue_build(peeling_queue<Node>& q, size_t n, KeyOf key_of) {
    q.storage.resize(n + peeling_queue<Node>::lead + 1);
    q.heap = q.storage.data() + peeling_queue<Node>::lead;
    q.slot.resize(n);
    q.size = n;
    for (size_t v = 0; v < n; ++v) {
        q.heap[v] = make_node(key_of(v), static_cast<int32_t>(v), q.heap);
        q.slot[v] = static_cast<int32_t>(v);
    }
    constexpr size_t arity = peeling_queue<Node>::arity;
    if (n < 2) return;
    for (size_t i = (n - 2) / arity + 1; i-- > 0;) peeling_queue_detail::sift_down(q, i, q.heap[i]);
}

template <class Node>
inline bool queue_empty(const peeling_queue<Node>& q) {
    return q.size == 0;
}

// Removes and returns the vertex of the smallest entry.
template <class Node>
inline int32_t queue_pop(peeling_queue<Node>& q) {
    const int32_t top = node_vertex(q.heap[0]);
    q.slot[static_cast<size_t>(top)] = -1;
    const Node last = q.heap[--q.size];
    if (q.size > 0) peeling_queue_detail::sift_down(q, 0, last);
    return top;
}

// Whether v has left the queue.
template <class Node>
inline bool queue_popped(const peeling_queue<Node>& q, int32_t v) {
    return q.slot[static_cast<size_t>(v)] < 0;
}

// Records a push of (key, v) for a vertex still in the queue: its entry
// moves only when the new key orders before the one it holds.
template <class Node>
inline void queue_push_key(peeling_queue<Node>& q, int32_t v, uint64_t key) {
    const size_t i = static_cast<size_t>(q.slot[static_cast<size_t>(v)]);
    const Node item = make_node(key, v, q.heap);
    if (node_less(item, q.heap[i])) peeling_queue_detail::sift_up(q, i, item);
}
