// From records (pairs of dense vertex ids) to the compact simple graph,
// on all threads: self-loops and repeated pairs dropped and counted, every
// list ascending.
//
// The large arrays have their pages faulted in on all threads: the lists
// with their repeats by the threads that first write them, the graph's
// arrays before they are copied into.
//
//   1. count each vertex's entries (both ends of every record that is no
//      self-loop) with atomic increments;
//   2. prefix sums give where each list starts;
//   3. put every record in both lists, each end taking the next slot of its
//      list (an atomic increment again); the records are released;
//   4. sort each list and drop its repeats (by its length: list_sort.h),
//      range by range of vertices, each range packed to its own start;
//   5. copy the ranges in order into the graph's array, giving back the
//      pages of the lists with repeats as they are copied.
// Records held in memory are placed in step 3 in passes, each filling the
// lists of one range of vertices (a quarter of the entries): a record goes
// in the pass of its smaller end's range, its entry at the larger end
// taken in that end's pass from the smaller end's finished list, and is
// cut from its chunk then. Only the lists of the passes so far have pages,
// and the records left shrink as the lists fill, so the records and the
// whole lists are never held at once: the peak is the records and a quarter
// of the lists (11.9 bytes an edge at R-MAT 2^25 records, against 18 when
// held together).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graph_weights.h"
#include "simple_graph.h"
#include "weight_text.h"

// The records, in chunks that may be visited on several threads at once.
class record_chunks {
public:
    virtual ~record_chunks() = default;
    virtual size_t count() const = 0;
    // The pairs of chunk k: `pairs` pairs (u, v) at the pointer returned,
    // which may point into `scratch`.
    virtual const int32_t* pairs_of(size_t k, std::vector<int32_t>& scratch, size_t& pairs) const = 0;
    // The records are no longer needed.
    virtual void release() {}
    // Records held in memory: the pairs of chunk k, to be cut down in place
    // by keep_pairs; nullptr for records read from elsewhere.
    virtual int32_t* held_pairs(size_t k, size_t& pairs) {
        (void)k;
        pairs = 0;
        return nullptr;
    }
    virtual bool held() const { return false; }
    // Keeps the first `pairs` pairs of chunk k and gives the memory of the
    // rest back.
    virtual void keep_pairs(size_t k, size_t pairs) {
        (void)k;
        (void)pairs;
    }
};

// Records held in memory, a vector of pairs a chunk.
class stored_records : public record_chunks {
public:
    std::vector<std::vector<int32_t>> chunks;
    size_t count() const override { return chunks.size(); }
    const int32_t* pairs_of(size_t k, std::vector<int32_t>&, size_t& pairs) const override {
        pairs = chunks[k].size() / 2;
        return chunks[k].data();
    }
    void release() override { std::vector<std::vector<int32_t>>().swap(chunks); }
    int32_t* held_pairs(size_t k, size_t& pairs) override {
        pairs = chunks[k].size() / 2;
        return chunks[k].data();
    }
    bool held() const override { return true; }
    void keep_pairs(size_t k, size_t pairs) override;
};

struct simplification {
    int64_t self_loops = 0;
    int64_t repeated_pairs = 0;
};

// Step 1 done ahead, by a reader while it reads: the length of each list
// with its repeats at sizes[u + 1] (n + 1 entries, sizes[0] == 0) and the
// self-loops among the records.
struct list_sizes {
    std::vector<int64_t> sizes;
    int64_t self_loops = 0;
};

// An array for the list sizes of n vertices, zero, its pages faulted in on
// `threads` threads; memory is checked first.
std::vector<int64_t> new_list_sizes(int64_t n, int threads);

// Adds the `pairs` records at `p` to the list sizes (safe on several
// threads at once); returns the self-loops among them.
int64_t add_list_sizes(const int32_t* p, size_t pairs, int64_t* sizes);

// Whether held records are placed in passes and cut as their lists fill
// (step 3): that holds less at once but takes more time (the records are
// read about twice over, the finished lists half again), so it is done when
// the lists with their repeats would take more than a quarter of the memory
// left, or always when asked (the tests of both ways).
enum class record_cutting { when_memory_is_short, always };

// The simple graph on vertices 0..n-1 of the records, every id of which
// must be inside [0, n). Memory is checked before each large allocation
// (check_memory). `records` is released after step 3. With `counted`,
// step 1 is taken from it (its sizes become the offsets).
simple_graph build_simple_graph(int64_t n, record_chunks& records, int threads, simplification& dropped,
                                list_sizes* counted = nullptr,
                                record_cutting cutting = record_cutting::when_memory_is_short);

// The weights of records, chunk by chunk beside their record_chunks, in
// units of one scale.
class record_weight_chunks {
public:
    virtual ~record_weight_chunks() = default;
    // The weights of chunk k's `pairs` records, at the pointer returned,
    // which may point into `scratch`.
    virtual const uint64_t* units_of(size_t k, std::vector<uint64_t>& scratch, size_t pairs) const = 0;
    // Whether every weight fits 32 bits.
    virtual bool narrow() const = 0;
    // Weights held in memory are cut with their records (keep_pairs):
    // whether they are, chunk k's weights (one of the two pointers set, by
    // their width), and keeping the first `count` of chunk k.
    struct held_units {
        uint32_t* narrow = nullptr;
        uint64_t* wide = nullptr;
    };
    virtual bool held() const { return false; }
    virtual held_units held_of(size_t k) const {
        (void)k;
        return {};
    }
    virtual void keep_weights(size_t k, size_t count) const {
        (void)k;
        (void)count;
    }
    // The largest weight of a record (found on `threads` threads), or
    // UINT64_MAX when it is not known.
    virtual uint64_t largest(int threads) const {
        (void)threads;
        return UINT64_MAX;
    }
};

// Weights held in memory, run k for chunk k (cut with their records).
class stored_weights : public record_weight_chunks {
public:
    explicit stored_weights(std::vector<weight_run>& runs) : runs_(runs) {}
    const uint64_t* units_of(size_t k, std::vector<uint64_t>& scratch, size_t pairs) const override;
    bool narrow() const override;
    bool held() const override { return true; }
    held_units held_of(size_t k) const override;
    void keep_weights(size_t k, size_t count) const override;
    uint64_t largest(int threads) const override;

private:
    std::vector<weight_run>& runs_;
};

// The same graph from weighted records (the weights' total checked) and
// its weights: each edge the sum of its records' weights, each self-loop's
// weight to its vertex (the vertex weights left empty without self-loops),
// the edge weights narrow when every sum fits 32 bits. weights.scale is
// left as it is. Held records and weights are cut as the lists fill when
// every weight fits 32 bits and no sum can pass them (the largest weight
// times the longest list with its repeats fits), or when the edge weights
// are 64 bits wide; otherwise the records are kept for a second build 64
// bits wide should some sum not fit 32.
simple_graph build_weighted_graph(int64_t n, record_chunks& records, const record_weight_chunks& record_weights,
                                  int threads, simplification& dropped, graph_weights& weights,
                                  list_sizes* counted = nullptr,
                                  record_cutting cutting = record_cutting::when_memory_is_short);
