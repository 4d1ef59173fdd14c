// Building the simple graph from records, in parallel.
#include "graph_builder.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "huge_page_allocator.h"
#include "list_sort.h"
#include "memory_check.h"
#include "parallel_failure.h"
#include "parallel_steps.h"
#include "prefetch.h"

namespace {

inline int64_t fetch_add(int64_t* at, int64_t value) { return __atomic_fetch_add(at, value, __ATOMIC_RELAXED); }

// Gives the pages of `values` past its size back to the system, keeping
// the capacity (the vector is never grown again).
void release_tail(std::vector<int32_t>& values) {
    const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t first = (reinterpret_cast<uintptr_t>(values.data() + values.size()) + page - 1) & ~(page - 1);
    const uintptr_t last = reinterpret_cast<uintptr_t>(values.data() + values.capacity()) & ~(page - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

// Calls visit(u, v) for each of the `pairs` records at `p` that is no
// self-loop; returns the self-loops. The visits reach arrays at random by
// u and v, and their atomic updates keep the processor from overlapping
// the misses, so prefetch(u, v) is called for the records ahead
// (prefetch.h): prefetch(u, v, true) prefetch_distance records ahead, for
// what the visit reads first, and prefetch(u, v, false) half as far, for
// what it reaches through that.
template <class Prefetch, class Visit>
int64_t visit_pairs(const int32_t* p, size_t pairs, Prefetch prefetch, Visit visit) {
    constexpr size_t far = static_cast<size_t>(prefetch_distance);
    int64_t loops = 0;
    for (size_t r = 0; r < pairs; ++r) {
        if (r + far < pairs) prefetch(p[2 * (r + far)], p[2 * (r + far) + 1], true);
        if (r + far / 2 < pairs) prefetch(p[2 * (r + far / 2)], p[2 * (r + far / 2) + 1], false);
        const int32_t u = p[2 * r];
        const int32_t v = p[2 * r + 1];
        if (u == v) ++loops;
        else visit(u, v);
    }
    return loops;
}

// Calls take(p, pairs) for every chunk, chunks shared among `team`
// threads; returns the sum of what the calls return.
template <class Take>
int64_t for_each_chunk(const record_chunks& records, int team, Take take) {
    const size_t chunks = records.count();
    int64_t sum = 0;
    parallel_failure failure;
#pragma omp parallel num_threads(team) reduction(+ : sum)
    {
        std::vector<int32_t> scratch;
#pragma omp for schedule(dynamic, 1)
        for (size_t k = 0; k < chunks; ++k) {
            failure.run([&] {
                size_t pairs = 0;
                const int32_t* p = records.pairs_of(k, scratch, pairs);
                sum += take(p, pairs);
            });
        }
    }
    failure.rethrow();
    return sum;
}

// make_huge_page_vector with its pages faulted in on `threads` threads.
template <class T>
std::vector<T> populated_vector(size_t count, int threads) {
    return make_huge_page_vector<T>(count, [threads](void* data, size_t bytes) { populate_pages(data, bytes, threads); });
}

std::string count_text(uint64_t count, const char* what) { return std::to_string(count) + " " + what; }

}  // namespace

std::vector<int64_t> new_list_sizes(int64_t n, int threads) {
    check_memory(8 * (static_cast<uint64_t>(n) + 1), "the list offsets of " + count_text(static_cast<uint64_t>(n), "vertices"));
    // Written at random: huge pages, fewer faults and misses.
    return populated_vector<int64_t>(static_cast<size_t>(n) + 1, threads);
}

int64_t add_list_sizes(const int32_t* p, size_t pairs, int64_t* sizes) {
    return visit_pairs(
        p, pairs,
        [sizes](int32_t u, int32_t v, bool first) {
            if (!first) return;
            prefetch_for_write(&sizes[u + 1]);
            prefetch_for_write(&sizes[v + 1]);
        },
        [sizes](int32_t u, int32_t v) {
            fetch_add(&sizes[u + 1], 1);
            fetch_add(&sizes[v + 1], 1);
        });
}

simple_graph build_simple_graph(int64_t n, record_chunks& records, int threads, simplification& dropped,
                                list_sizes* counted) {
    const int chunk_team = threads_for_work(records.count(), 1, threads);
    simple_graph graph;
    int64_t loops = 0;
    if (counted != nullptr) {
        graph.offsets.swap(counted->sizes);
        loops = counted->self_loops;
    } else {
        graph.offsets = new_list_sizes(n, threads);
        // 1. Entries of each list, into offsets[u + 1].
        int64_t* sizes = graph.offsets.data();
        loops = for_each_chunk(records, chunk_team,
                               [sizes](const int32_t* p, size_t pairs) { return add_list_sizes(p, pairs, sizes); });
    }
    int64_t* offsets = graph.offsets.data();
    // 2. Where each list starts.
    inclusive_prefix_sum(offsets, graph.offsets.size(), threads);
    const int64_t arcs = offsets[n];
    check_memory(4 * static_cast<uint64_t>(arcs) + 8 * (static_cast<uint64_t>(n) + 1),
                 "the lists of " + count_text(static_cast<uint64_t>(arcs / 2), "edges"));
    graph.neighbours = populated_vector<int32_t>(static_cast<size_t>(arcs), threads);
    int32_t* neighbours = graph.neighbours.data();

    // 3. Every record into both lists; offsets[u] is u's cursor and ends
    //    where u + 1's list starts.
    for_each_chunk(records, chunk_team, [offsets, neighbours](const int32_t* p, size_t pairs) {
        return visit_pairs(
            p, pairs,
            [offsets, neighbours](int32_t u, int32_t v, bool first) {
                if (first) {
                    prefetch_for_write(&offsets[u]);
                    prefetch_for_write(&offsets[v]);
                } else {
                    // The cursors may move before the visit; a hint either way.
                    prefetch_for_write(&neighbours[__atomic_load_n(&offsets[u], __ATOMIC_RELAXED)]);
                    prefetch_for_write(&neighbours[__atomic_load_n(&offsets[v], __ATOMIC_RELAXED)]);
                }
            },
            [offsets, neighbours](int32_t u, int32_t v) {
                neighbours[fetch_add(&offsets[u], 1)] = v;
                neighbours[fetch_add(&offsets[v], 1)] = u;
            });
    });
    records.release();

    // 4. Sorted lists without repeats, each range of vertices packed to its
    //    own start. offsets[u] is where u's list ends (u + 1's starts) and
    //    becomes u's new length once read; each range's start is kept
    //    aside, as the range before may overwrite it.
    const int team = threads_for_work(static_cast<size_t>(arcs), size_t{1} << 16, threads);
    const size_t ranges = team == 1 ? 1 : 8 * static_cast<size_t>(team);
    std::vector<int64_t> first_vertex(ranges + 1);
    std::vector<int64_t> range_start(ranges + 1);
    for (size_t r = 0; r <= ranges; ++r) {
        const int64_t target = static_cast<int64_t>(static_cast<double>(arcs) * static_cast<double>(r) / static_cast<double>(ranges));
        // The first vertex whose list starts at or after the target.
        const int64_t u = std::lower_bound(offsets, offsets + n, target) - offsets + 1;
        first_vertex[r] = r == 0 ? 0 : r == ranges ? n : std::min(u, n);
        range_start[r] = first_vertex[r] == 0 ? 0 : offsets[first_vertex[r] - 1];
    }
    std::vector<int64_t> range_length(ranges, 0);
    parallel_failure failure;
#pragma omp parallel num_threads(team)
    {
        // Made by the first range a thread takes, inside the guard, as its
        // buffers are allocated.
        std::optional<list_sorter> sorter;
#pragma omp for schedule(dynamic, 1)
        for (size_t r = 0; r < ranges; ++r) {
            failure.run([&] {
                if (!sorter) sorter.emplace(static_cast<int32_t>(std::max<int64_t>(n - 1, 0)));
                int64_t begin = range_start[r];
                int64_t write = begin;
                for (int64_t u = first_vertex[r]; u < first_vertex[r + 1]; ++u) {
                    const int64_t end = offsets[u];
                    const int64_t length = static_cast<int64_t>(
                        sorter->sort_unique(neighbours + begin, neighbours + end, neighbours + write));
                    write += length;
                    offsets[u] = length;
                    begin = end;
                }
                range_length[r] = write - range_start[r];
            });
        }
    }
    failure.rethrow();
    // 5. The ranges together, in order (each moves towards the front), and
    //    the offsets from the lengths.
    int64_t write = 0;
    for (size_t r = 0; r < ranges; ++r) {
        const int64_t from = range_start[r];
        if (from != write && range_length[r] > 0)
            std::memmove(neighbours + write, neighbours + from, static_cast<size_t>(range_length[r]) * 4);
        write += range_length[r];
    }
    offsets[n] = 0;
    exclusive_prefix_sum(offsets, graph.offsets.size(), threads);
    graph.neighbours.resize(static_cast<size_t>(write));
    release_tail(graph.neighbours);
    dropped.self_loops = loops;
    dropped.repeated_pairs = (arcs - write) / 2;
    return graph;
}
