// Building the simple graph from records, in parallel.
#include "graph_builder.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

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
template <class T>
void release_tail(std::vector<T>& values) {
    const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t first = (reinterpret_cast<uintptr_t>(values.data() + values.size()) + page - 1) & ~(page - 1);
    const uintptr_t last = reinterpret_cast<uintptr_t>(values.data() + values.capacity()) & ~(page - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

// Calls visit(u, v, r) for each record r of the `pairs` at `p` that is no
// self-loop and loop(u, r) for each that is; returns the self-loops. The visits reach arrays at random by
// u and v, and their atomic updates keep the processor from overlapping
// the misses, so prefetch(u, v) is called for the records ahead
// (prefetch.h): prefetch(u, v, true) prefetch_distance records ahead, for
// what the visit reads first, and prefetch(u, v, false) half as far, for
// what it reaches through that.
template <class Prefetch, class Visit, class Loop>
int64_t visit_pairs(const int32_t* p, size_t pairs, Prefetch prefetch, Visit visit, Loop loop) {
    constexpr size_t far = static_cast<size_t>(prefetch_distance);
    int64_t loops = 0;
    for (size_t r = 0; r < pairs; ++r) {
        if (r + far < pairs) prefetch(p[2 * (r + far)], p[2 * (r + far) + 1], true);
        if (r + far / 2 < pairs) prefetch(p[2 * (r + far / 2)], p[2 * (r + far / 2) + 1], false);
        const int32_t u = p[2 * r];
        const int32_t v = p[2 * r + 1];
        if (u == v) {
            ++loops;
            loop(u, r);
        } else {
            visit(u, v, r);
        }
    }
    return loops;
}

// Calls take(k, p, pairs, unit_scratch) for every chunk k, chunks shared
// among `team` threads, each thread with a scratch for weights; returns the
// sum of what the calls return.
template <class Take>
int64_t for_each_chunk(const record_chunks& records, int team, Take take) {
    const size_t chunks = records.count();
    int64_t sum = 0;
    parallel_failure failure;
#pragma omp parallel num_threads(team) reduction(+ : sum)
    {
        std::vector<int32_t> scratch;
        std::vector<uint64_t> unit_scratch;
#pragma omp for schedule(dynamic, 1)
        for (size_t k = 0; k < chunks; ++k) {
            failure.run([&] {
                size_t pairs = 0;
                const int32_t* p = records.pairs_of(k, scratch, pairs);
                sum += take(k, p, pairs, unit_scratch);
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
        [sizes](int32_t u, int32_t v, size_t) {
            fetch_add(&sizes[u + 1], 1);
            fetch_add(&sizes[v + 1], 1);
        },
        [](int32_t, size_t) {});
}

namespace {

// No weights: the builder's lists alone.
struct no_weight {};

// The weights carried through the build, one per entry (Weight: no_weight,
// uint32_t or uint64_t), and the self-loops' weights a vertex.
template <class Weight>
struct carried_weights {
    const record_weight_chunks* source = nullptr;
    std::vector<Weight> entries;
    std::vector<uint64_t> vertex;
    bool fits = true;  // cleared when some sum passes Weight's range
};

// Steps 1-5 into `graph`; the records are released after step 3 when
// `release_early`, else left to the caller.
template <class Weight>
void build(int64_t n, record_chunks& records, int threads, simplification& dropped, list_sizes* counted,
           simple_graph& graph, carried_weights<Weight>& carried, bool release_early) {
    constexpr bool weighted = !std::is_same<Weight, no_weight>::value;
    const int chunk_team = threads_for_work(records.count(), 1, threads);
    int64_t loops = 0;
    if (counted != nullptr) {
        graph.offsets.swap(counted->sizes);
        loops = counted->self_loops;
    } else {
        graph.offsets = new_list_sizes(n, threads);
        // 1. Entries of each list, into offsets[u + 1].
        int64_t* sizes = graph.offsets.data();
        loops = for_each_chunk(records, chunk_team, [sizes](size_t, const int32_t* p, size_t pairs, std::vector<uint64_t>&) {
            return add_list_sizes(p, pairs, sizes);
        });
    }
    int64_t* offsets = graph.offsets.data();
    // 2. Where each list starts.
    inclusive_prefix_sum(offsets, graph.offsets.size(), threads);
    const int64_t arcs = offsets[n];
    check_memory(4 * static_cast<uint64_t>(arcs) + 8 * (static_cast<uint64_t>(n) + 1),
                 "the lists of " + count_text(static_cast<uint64_t>(arcs / 2), "edges"));
    graph.neighbours = populated_vector<int32_t>(static_cast<size_t>(arcs), threads);
    int32_t* neighbours = graph.neighbours.data();
    Weight* values = nullptr;
    uint64_t* vertex = nullptr;
    if constexpr (weighted) {
        check_memory(sizeof(Weight) * static_cast<uint64_t>(arcs), "the edge weights");
        carried.entries = populated_vector<Weight>(static_cast<size_t>(arcs), threads);
        values = carried.entries.data();
        if (loops > 0) {
            check_memory(8 * static_cast<uint64_t>(n), "the vertex weights");
            carried.vertex.assign(static_cast<size_t>(n), 0);
            vertex = carried.vertex.data();
        }
    }

    // 3. Every record into both lists (with its weight); offsets[u] is u's
    //    cursor and ends where u + 1's list starts.
    const record_weight_chunks* source = carried.source;
    // (Captures by copy of what each visit uses: in the unweighted build the
    // weights' pointers go unused.)
    for_each_chunk(records, chunk_team, [=](size_t k, const int32_t* p, size_t pairs,
                                            std::vector<uint64_t>& unit_scratch) {
        const uint64_t* units = nullptr;
        if constexpr (weighted) units = source->units_of(k, unit_scratch, pairs);
        return visit_pairs(
            p, pairs,
            [=](int32_t u, int32_t v, bool first) {
                if (first) {
                    prefetch_for_write(&offsets[u]);
                    prefetch_for_write(&offsets[v]);
                } else {
                    // The cursors may move before the visit; a hint either way.
                    const int64_t at_u = __atomic_load_n(&offsets[u], __ATOMIC_RELAXED);
                    const int64_t at_v = __atomic_load_n(&offsets[v], __ATOMIC_RELAXED);
                    prefetch_for_write(&neighbours[at_u]);
                    prefetch_for_write(&neighbours[at_v]);
                    if constexpr (weighted) {
                        prefetch_for_write(&values[at_u]);
                        prefetch_for_write(&values[at_v]);
                    }
                }
            },
            [=](int32_t u, int32_t v, size_t r) {
                const int64_t at_u = fetch_add(&offsets[u], 1);
                const int64_t at_v = fetch_add(&offsets[v], 1);
                neighbours[at_u] = v;
                neighbours[at_v] = u;
                if constexpr (weighted) {
                    // The caller has seen that every record's weight fits.
                    values[at_u] = static_cast<Weight>(units[r]);
                    values[at_v] = static_cast<Weight>(units[r]);
                }
            },
            [=](int32_t u, size_t r) {
                if constexpr (weighted) __atomic_fetch_add(&vertex[u], units[r], __ATOMIC_RELAXED);
            });
    });
    if (release_early) records.release();

    // 4. Sorted lists without repeats (the weights of repeats summed), each
    //    range of vertices packed to its own start. offsets[u] is where u's
    //    list ends (u + 1's starts) and becomes u's new length once read;
    //    each range's start is kept aside, as the range before may
    //    overwrite it.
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
    bool fits = true;
    parallel_failure failure;
#pragma omp parallel num_threads(team)
    {
        // Made by the first range a thread takes, inside the guard, as its
        // buffers are allocated.
        std::optional<list_sorter> sorter;
        std::optional<weighted_list_sorter<std::conditional_t<weighted, Weight, uint32_t>>> weighted_sorter;
        bool thread_fits = true;
#pragma omp for schedule(dynamic, 1)
        for (size_t r = 0; r < ranges; ++r) {
            failure.run([&] {
                int64_t begin = range_start[r];
                int64_t write = begin;
                if constexpr (weighted) {
                    if (!weighted_sorter) weighted_sorter.emplace();
                } else {
                    if (!sorter) sorter.emplace(static_cast<int32_t>(std::max<int64_t>(n - 1, 0)));
                }
                for (int64_t u = first_vertex[r]; u < first_vertex[r + 1]; ++u) {
                    const int64_t end = offsets[u];
                    int64_t length = 0;
                    if constexpr (weighted) {
                        length = static_cast<int64_t>(weighted_sorter->sort_unique(
                            neighbours + begin, values + begin, static_cast<size_t>(end - begin), neighbours + write,
                            values + write, thread_fits));
                    } else {
                        length = static_cast<int64_t>(
                            sorter->sort_unique(neighbours + begin, neighbours + end, neighbours + write));
                    }
                    write += length;
                    offsets[u] = length;
                    begin = end;
                }
                range_length[r] = write - range_start[r];
            });
        }
        if (!thread_fits) __atomic_store_n(&fits, false, __ATOMIC_RELAXED);
    }
    failure.rethrow();
    carried.fits = fits;
    // 5. The ranges together, in order (each moves towards the front), and
    //    the offsets from the lengths.
    int64_t write = 0;
    for (size_t r = 0; r < ranges; ++r) {
        const int64_t from = range_start[r];
        if (from != write && range_length[r] > 0) {
            std::memmove(neighbours + write, neighbours + from, static_cast<size_t>(range_length[r]) * 4);
            if constexpr (weighted)
                std::memmove(values + write, values + from, static_cast<size_t>(range_length[r]) * sizeof(Weight));
        }
        write += range_length[r];
    }
    offsets[n] = 0;
    exclusive_prefix_sum(offsets, graph.offsets.size(), threads);
    graph.neighbours.resize(static_cast<size_t>(write));
    release_tail(graph.neighbours);
    if constexpr (weighted) {
        carried.entries.resize(static_cast<size_t>(write));
        release_tail(carried.entries);
    }
    dropped.self_loops = loops;
    dropped.repeated_pairs = (arcs - write) / 2;
}

}  // namespace

simple_graph build_simple_graph(int64_t n, record_chunks& records, int threads, simplification& dropped,
                                list_sizes* counted) {
    simple_graph graph;
    carried_weights<no_weight> none;
    build(n, records, threads, dropped, counted, graph, none, true);
    return graph;
}

const uint64_t* stored_weights::units_of(size_t k, std::vector<uint64_t>& scratch, size_t pairs) const {
    const weight_run* run = k < runs_.size() ? &runs_[k] : nullptr;
    if (run == nullptr || run->units.size() + run->narrow_units.size() != pairs)
        throw std::logic_error("build_weighted_graph: a run does not match its records");
    if (run->narrow_units.empty()) return run->units.data();
    scratch.assign(run->narrow_units.begin(), run->narrow_units.end());
    return scratch.data();
}

bool stored_weights::narrow() const {
    bool narrow = true;
    for (const weight_run& run : runs_)
        for (const uint64_t u : run.units) narrow = narrow && u <= UINT32_MAX;
    return narrow;
}

simple_graph build_weighted_graph(int64_t n, record_chunks& records, const record_weight_chunks& record_weights,
                                  int threads, simplification& dropped, graph_weights& weights, list_sizes* counted) {
    simple_graph graph;
    if (record_weights.narrow()) {
        // 32 bits wide first; the records are kept for a second build 64
        // bits wide should some sum not fit.
        carried_weights<uint32_t> carried;
        carried.source = &record_weights;
        build(n, records, threads, dropped, counted, graph, carried, false);
        if (carried.fits) {
            records.release();
            if (!graph.neighbours.empty()) weights.edge_narrow = std::move(carried.entries);
            weights.vertex = std::move(carried.vertex);
            return graph;
        }
        graph = simple_graph();
        counted = nullptr;  // its sizes were taken
    }
    carried_weights<uint64_t> carried;
    carried.source = &record_weights;
    build(n, records, threads, dropped, counted, graph, carried, true);
    weights.edge_wide = std::move(carried.entries);
    weights.vertex = std::move(carried.vertex);
    return graph;
}
