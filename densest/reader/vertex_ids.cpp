// Relabelling ids densely in ascending order.
#include "vertex_ids.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "memory_check.h"
#include "parallel_failure.h"
#include "parallel_steps.h"
#include "reader.h"

// Replaces the ids of an input by consecutive int32 numbers, keeping their order. dense_ids
// compares the largest id with how many ids there are and either numbers them through a table
// indexed by id or sorts them and searches. Both routes end in map_chunks, which fills one output
// vector per chunk and releases that chunk's column, so the ids cannot be read afterwards. Threads
// share work by whole chunks, and the id count is checked before the mapping starts.
void id_column::release_unused() {
    if (wide_) release_pages(wide_ids_.data() + wide_ids_.size(), wide_ids_.data() + wide_ids_.capacity());
    else release_pages(narrow_ids_.data() + narrow_ids_.size(), narrow_ids_.data() + narrow_ids_.capacity());
}

namespace {

void check_count(size_t distinct) {
    if (distinct > static_cast<size_t>(max_vertex_count))
        throw std::runtime_error("more than " + std::to_string(max_vertex_count) + " distinct vertex ids");
}

// Maps chunk k with `map_one` and releases it.
template <class Map>
void map_chunks(std::vector<id_column>& ids, std::vector<std::vector<int32_t>>& dense, int threads, Map map_one) {
    dense.assign(ids.size(), {});
    // An exception must not leave the body of an OpenMP loop, hence the wrapper around the
    // allocating work and the rethrow after the loop.
    parallel_failure failure;
#pragma omp parallel for num_threads(threads_for_work(ids.size(), 1, threads)) schedule(dynamic, 1)
    for (size_t k = 0; k < ids.size(); ++k) {
        failure.run([&] {
            std::vector<int32_t>& out = dense[k];
            out.resize(ids[k].size());
            for (size_t i = 0; i < out.size(); ++i) out[i] = map_one(ids[k][i]);
            // Freeing each chunk as soon as it is mapped keeps the old and new ids from all being
            // in memory together.
            ids[k].release();
        });
    }
    failure.rethrow();
}

}  // namespace

std::vector<uint64_t> dense_ids(std::vector<id_column>& ids, std::vector<std::vector<int32_t>>& dense, int threads) {
    const int team = threads_for_work(ids.size(), 1, threads);
    uint64_t total = 0;
    uint64_t largest = 0;
#pragma omp parallel for num_threads(team) schedule(dynamic, 1) reduction(+ : total) reduction(max : largest)
    for (size_t k = 0; k < ids.size(); ++k) {
        const id_column& chunk = ids[k];
        total += chunk.size();
        for (size_t i = 0; i < chunk.size(); ++i) largest = std::max(largest, chunk[i]);
    }
    std::vector<uint64_t> labels;
    // `total` counts repeats too. With 1,000,000 ids the table serves a largest id below
    // 2,001,024, so it takes about 8 MB at most. With no ids at all, the table has one unmarked
    // entry and the labels come out empty.
    if (largest < 2 * total + 1024) {
        // 1. Mark the ids present, 2. number them in order, 3. map.
        check_memory(4 * (largest + 1), "a table of " + std::to_string(largest + 1) + " vertex ids");
        std::vector<int32_t> table(static_cast<size_t>(largest) + 1, 0);
        int32_t* marks = table.data();
#pragma omp parallel for num_threads(team) schedule(dynamic, 1)
        // Threads may mark the same id at once, so the store is atomic. Relaxed order is enough,
        // as all write 1 and the loop's closing barrier comes before the reads.
        for (size_t k = 0; k < ids.size(); ++k)
            for (size_t i = 0; i < ids[k].size(); ++i) __atomic_store_n(&marks[ids[k][i]], 1, __ATOMIC_RELAXED);
        int64_t distinct = 0;
        for (const int32_t mark : table) distinct += mark;
        check_count(static_cast<size_t>(distinct));
        labels.reserve(static_cast<size_t>(distinct));
        int32_t next = 0;
        for (uint64_t id = 0; id <= largest; ++id) {
            if (table[static_cast<size_t>(id)] != 0) {
                // The mark is overwritten by the number: ids 9, 5, 9 give table[5] = 0, table[9] =
                // 1 and labels 5, 9. An absent id also holds 0, but only ids that were marked are
                // looked up.
                table[static_cast<size_t>(id)] = next++;
                labels.push_back(id);
            }
        }
        map_chunks(ids, dense, threads, [marks](uint64_t id) { return marks[id]; });
        return labels;
    }
    // 1. Each chunk's distinct ids, 2. all of them, 3. binary search.
    std::vector<std::vector<uint64_t>> distinct(ids.size());
    parallel_failure failure;
#pragma omp parallel for num_threads(team) schedule(dynamic, 1)
    for (size_t k = 0; k < ids.size(); ++k) {
        failure.run([&] {
            for (size_t i = 0; i < ids[k].size(); ++i) distinct[k].push_back(ids[k][i]);
            std::sort(distinct[k].begin(), distinct[k].end());
            distinct[k].erase(std::unique(distinct[k].begin(), distinct[k].end()), distinct[k].end());
        });
    }
    failure.rethrow();
    // An id found in several chunks is counted once for each, so this is an upper bound on the
    // labels.
    size_t all = 0;
    for (const std::vector<uint64_t>& chunk : distinct) all += chunk.size();
    check_memory(8 * all, "the ids of " + std::to_string(all) + " vertices");
    labels.reserve(all);
    for (std::vector<uint64_t>& chunk : distinct) {
        labels.insert(labels.end(), chunk.begin(), chunk.end());
        std::vector<uint64_t>().swap(chunk);
    }
    parallel_sort_unique(labels, threads);
    check_count(labels.size());
    const uint64_t* sorted = labels.data();
    const size_t count = labels.size();
    map_chunks(ids, dense, threads, [sorted, count](uint64_t id) {
        // Each id is among the sorted labels, so the lower bound is its exact position and needs
        // no equality test.
        return static_cast<int32_t>(std::lower_bound(sorted, sorted + count, id) - sorted);
    });
    return labels;
}
