// Building the simple graph from records, in parallel.
#include "graph_builder.h"

#include <malloc.h>

#include <algorithm>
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

// An array of `count` elements whose pages come only where they are
// written, by the threads that write them (advised for huge pages, as it is
// reached at random), freed as a whole.
template <class T>
class lazy_array {
public:
    explicit lazy_array(size_t count) : data_(count == 0 ? nullptr : huge_page_allocator<T>().allocate(count)), count_(count) {}
    ~lazy_array() {
        if (data_ != nullptr) huge_page_allocator<T>().deallocate(data_, count_);
    }
    lazy_array(const lazy_array&) = delete;
    lazy_array& operator=(const lazy_array&) = delete;
    T* data() const { return data_; }

private:
    T* data_;
    size_t count_;
};

// Copies ranges of `from` in order to the end of `to` (its room reserved):
// the pages of `to` are faulted in on the threads a window at a time, and
// each window's source pages are given back once it is copied, so that the
// two arrays are never both whole.
template <class T>
class releasing_copy {
public:
    releasing_copy(std::vector<T>& to, int threads) : to_(to), threads_(threads) {}
    // The `length` elements at `from`, which must follow those appended
    // before in the source.
    void append(const T* from, int64_t length) {
        if (released_ == nullptr) released_ = from;
        for (int64_t at = 0; at < length;) {
            if (room_ == 0) {
                room_ = std::min<int64_t>(window, static_cast<int64_t>(to_.capacity() - to_.size()));
                populate_pages(to_.data() + to_.size(), static_cast<size_t>(room_) * sizeof(T), threads_);
            }
            const int64_t count = std::min(room_, length - at);
            to_.insert(to_.end(), from + at, from + at + count);
            at += count;
            room_ -= count;
            // The source copied so far, a window at a time (whole huge
            // pages, which are not split).
            if (from + at - released_ >= window) {
                release_pages(released_, from + at);
                released_ = from + at;
            }
        }
    }

private:
    static constexpr int64_t window = static_cast<int64_t>((size_t{4} << 20) / sizeof(T));
    std::vector<T>& to_;
    int threads_;
    int64_t room_ = 0;
    const T* released_ = nullptr;
};

// Passes over held records (graph_builder.h): each fills the lists of a
// quarter of the entries. More passes hold less at once but read the lists
// finished before more often.
constexpr int held_record_passes = 4;
constexpr int64_t held_passes_from = int64_t{1} << 16;  // list entries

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

// A self-loop's vertex and weight.
struct loop_weight {
    int32_t u;
    uint64_t units;
};

// No weights: the builder's lists alone.
struct no_weight {};

template <class Weight>
constexpr bool is_weighted = !std::is_same<Weight, no_weight>::value;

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
           simple_graph& graph, carried_weights<Weight>& carried, bool release_early, record_cutting cutting) {
    constexpr bool weighted = is_weighted<Weight>;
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
#ifdef __GLIBC__
    // What the reading freed on its threads (the ids as read, once
    // numbered) goes back to the system before the lists add to what is held.
    ::malloc_trim(0);
#endif
    check_memory(4 * static_cast<uint64_t>(arcs) + 8 * (static_cast<uint64_t>(n) + 1),
                 "the lists of " + count_text(static_cast<uint64_t>(arcs / 2), "edges"));
    // The lists with their repeats, until step 5 copies them into the graph.
    lazy_array<int32_t> lists(static_cast<size_t>(arcs));
    int32_t* neighbours = lists.data();
    using value_type = std::conditional_t<weighted, Weight, char>;
    std::optional<lazy_array<value_type>> list_values;
    value_type* values = nullptr;
    uint64_t* vertex = nullptr;
    // The self-loops' weights, when there are fewer than half as many
    // self-loops as vertices: listed, and added to the vertex weights once
    // the lists are copied, so that the vertex weights are not held beside
    // the lists with their repeats.
    std::vector<loop_weight> loop_list;
    loop_weight* listed = nullptr;
    int64_t listed_count = 0;
    int64_t* listed_cursor = &listed_count;
    if constexpr (weighted) {
        check_memory(sizeof(Weight) * static_cast<uint64_t>(arcs), "the edge weights");
        list_values.emplace(static_cast<size_t>(arcs));
        values = list_values->data();
        if (loops > 0 && 2 * loops < n) {
            check_memory(sizeof(loop_weight) * static_cast<uint64_t>(loops), "the self-loops' weights");
            loop_list.resize(static_cast<size_t>(loops));
            listed = loop_list.data();
        } else if (loops > 0) {
            check_memory(8 * static_cast<uint64_t>(n), "the vertex weights");
            carried.vertex.assign(static_cast<size_t>(n), 0);
            vertex = carried.vertex.data();
        }
    }

    // 3. Every record into both lists (with its weight), in passes over
    //    ranges of vertices [bound[p], bound[p + 1]) whose lists take the
    //    entries [span[p], span[p + 1]); offsets[u] is u's cursor and ends
    //    where u + 1's list starts.
    const record_weight_chunks* source = carried.source;
    bool cut_records = records.held();
    if constexpr (weighted) {
        bool sums_fit = true;
        if constexpr (std::is_same<Weight, uint32_t>::value) {
            // No sum of an entry's repeats passes 32 bits when the largest
            // weight times the longest list does not.
            int64_t longest = 0;
#pragma omp parallel for num_threads(threads_for_work(static_cast<size_t>(n), size_t{1} << 16, threads)) reduction(max : longest)
            for (int64_t u = 0; u < n; ++u) longest = std::max(longest, offsets[u + 1] - offsets[u]);
            sums_fit = source->largest(threads) <= UINT32_MAX / static_cast<uint64_t>(std::max<int64_t>(longest, 1));
        }
        cut_records = cut_records && source->held() && sums_fit;
    }
    // (Small graphs in one pass: nothing to gain in memory, and each pass
    // starts its threads again. Large ones too while memory is plenty: the
    // passes cost time, record_cutting.)
    const uint64_t entry_bytes = sizeof(int32_t) + (weighted ? sizeof(Weight) : 0);
    const bool short_of_memory = cutting == record_cutting::always ||
                                 static_cast<uint64_t>(arcs) * entry_bytes > memory_left_bytes() / 4;
    const int passes = cut_records && short_of_memory && arcs >= held_passes_from ? held_record_passes : 1;
    std::vector<int64_t> bound(static_cast<size_t>(passes) + 1);
    std::vector<int64_t> span(static_cast<size_t>(passes) + 1);
    for (int q = 0; q <= passes; ++q) {
        const int64_t target = arcs / passes * q + arcs % passes * q / passes;
        const size_t at = static_cast<size_t>(q);
        bound[at] = q == 0 ? 0 : q == passes ? n : std::lower_bound(offsets, offsets + n, target) - offsets;
        span[at] = bound[at] == n ? arcs : offsets[bound[at]];
    }
    for (size_t pass = 0; pass < static_cast<size_t>(passes); ++pass) {
        const int64_t lo = bound[pass];
        const int64_t hi = bound[pass + 1];
        // From the finished lists of the vertices below lo, the entries of
        // their records whose other end is in the range.
        if (pass > 0) {
            const int64_t finished = span[pass];
            constexpr int64_t piece = int64_t{1} << 16;
            const int64_t pieces = (finished + piece - 1) / piece;
            constexpr int64_t far = prefetch_distance;
            const auto in_range = [lo, hi](int32_t v) { return v >= lo && v < hi; };
#pragma omp parallel for num_threads(threads_for_work(static_cast<size_t>(pieces), 1, threads)) schedule(dynamic, 1)
            for (int64_t k = 0; k < pieces; ++k) {
                const int64_t first = k * piece;
                const int64_t last = std::min(finished, first + piece);
                // The owner of entry `first`: the first vertex whose list ends after it.
                int64_t u = std::upper_bound(offsets, offsets + lo, first) - offsets;
                for (int64_t i = first; i < last; ++u) {
                    const int64_t end = std::min(last, offsets[u]);
                    for (; i < end; ++i) {
                        if (i + far < last && in_range(neighbours[i + far])) prefetch_for_write(&offsets[neighbours[i + far]]);
                        const int32_t v = neighbours[i];
                        if (!in_range(v)) continue;
                        const int64_t at = fetch_add(&offsets[v], 1);
                        neighbours[at] = static_cast<int32_t>(u);
                        if constexpr (weighted) values[at] = values[i];
                    }
                }
            }
        }
        // The records with both ends at lo or above: an entry for each end
        // in the range; with cut_records, those with both ends above the
        // range are kept, the rest cut.
        for_each_chunk(records, chunk_team, [=, &records](
                                                size_t k, const int32_t* p, size_t pairs, std::vector<uint64_t>& unit_scratch) {
            const uint64_t* units = nullptr;
            if constexpr (is_weighted<Weight>) units = source->units_of(k, unit_scratch, pairs);
            size_t held = 0;
            int32_t* kept = cut_records ? records.held_pairs(k, held) : nullptr;
            record_weight_chunks::held_units kept_units;
            if constexpr (is_weighted<Weight>)
                if (cut_records) kept_units = source->held_of(k);
            size_t keep = 0;
            const auto place = [neighbours, offsets, values, units](int32_t u, int32_t v, size_t r) {
                const int64_t at = fetch_add(&offsets[u], 1);
                neighbours[at] = v;
                if constexpr (is_weighted<Weight>) {
                    // The caller has seen that every record's weight fits.
                    values[at] = static_cast<Weight>(units[r]);
                } else {
                    (void)values;
                    (void)units;
                    (void)r;
                }
            };
            visit_pairs(
                p, pairs,
                [=](int32_t u, int32_t v, bool first) {
                    const bool at_u = u < hi && v >= lo;
                    const bool at_v = v < hi && u >= lo;
                    if (first) {
                        if (at_u) prefetch_for_write(&offsets[u]);
                        if (at_v) prefetch_for_write(&offsets[v]);
                    } else {
                        // The cursors may move before the visit; a hint either way.
                        if (at_u) {
                            const int64_t to = __atomic_load_n(&offsets[u], __ATOMIC_RELAXED);
                            prefetch_for_write(&neighbours[to]);
                            if constexpr (is_weighted<Weight>) prefetch_for_write(&values[to]);
                        }
                        if (at_v) {
                            const int64_t to = __atomic_load_n(&offsets[v], __ATOMIC_RELAXED);
                            prefetch_for_write(&neighbours[to]);
                            if constexpr (is_weighted<Weight>) prefetch_for_write(&values[to]);
                        }
                    }
                },
                [&](int32_t u, int32_t v, size_t r) {
                    // A record with an end below the range was placed from that end's list.
                    if (u < lo || v < lo) return;
                    if (u < hi) place(u, v, r);
                    if (v < hi) place(v, u, r);
                    if (kept != nullptr && u >= hi && v >= hi) {
                        // Writes behind the reading (keep <= r).
                        kept[2 * keep] = u;
                        kept[2 * keep + 1] = v;
                        if constexpr (is_weighted<Weight>) {
                            if (kept_units.narrow != nullptr) kept_units.narrow[keep] = kept_units.narrow[r];
                            else kept_units.wide[keep] = kept_units.wide[r];
                        }
                        ++keep;
                    }
                },
                [=](int32_t u, size_t r) {
                    if constexpr (is_weighted<Weight>) {
                        if (lo != 0) return;
                        if (listed != nullptr) listed[fetch_add(listed_cursor, 1)] = {u, units[r]};
                        else __atomic_fetch_add(&vertex[u], units[r], __ATOMIC_RELAXED);
                    } else {
                        (void)u;
                        (void)r;
                        (void)vertex;
                        (void)listed;
                        (void)listed_cursor;
                    }
                });
            if (kept != nullptr) {
                records.keep_pairs(k, keep);
                if constexpr (is_weighted<Weight>) source->keep_weights(k, keep);
            }
            return int64_t{0};
        });
    }
    if (release_early || cut_records) records.release();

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
    // 5. The ranges copied in order into the graph's arrays, and the
    //    offsets from the lengths.
    int64_t write = 0;
    for (size_t r = 0; r < ranges; ++r) write += range_length[r];
    reserve_huge_pages(graph.neighbours, static_cast<size_t>(write));
    if constexpr (weighted) reserve_huge_pages(carried.entries, static_cast<size_t>(write));
    releasing_copy<int32_t> copy_lists(graph.neighbours, threads);
    for (size_t r = 0; r < ranges; ++r) copy_lists.append(neighbours + range_start[r], range_length[r]);
    if constexpr (weighted) {
        releasing_copy<Weight> copy_values(carried.entries, threads);
        for (size_t r = 0; r < ranges; ++r) copy_values.append(values + range_start[r], range_length[r]);
    }
    if (!loop_list.empty()) {
        check_memory(8 * static_cast<uint64_t>(n), "the vertex weights");
        carried.vertex.assign(static_cast<size_t>(n), 0);
        for (const loop_weight& loop : loop_list) carried.vertex[static_cast<size_t>(loop.u)] += loop.units;
    }
    offsets[n] = 0;
    exclusive_prefix_sum(offsets, graph.offsets.size(), threads);
    dropped.self_loops = loops;
    dropped.repeated_pairs = (arcs - write) / 2;
}

}  // namespace

void stored_records::keep_pairs(size_t k, size_t pairs) {
    std::vector<int32_t>& chunk = chunks[k];
    chunk.resize(2 * pairs);
    release_pages(chunk.data() + chunk.size(), chunk.data() + chunk.capacity());
}

simple_graph build_simple_graph(int64_t n, record_chunks& records, int threads, simplification& dropped,
                                list_sizes* counted, record_cutting cutting) {
    simple_graph graph;
    carried_weights<no_weight> none;
    build(n, records, threads, dropped, counted, graph, none, true, cutting);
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

record_weight_chunks::held_units stored_weights::held_of(size_t k) const {
    weight_run& run = runs_[k];
    held_units held;
    if (run.wide()) held.wide = run.units.data();
    else held.narrow = run.narrow_units.data();
    return held;
}

void stored_weights::keep_weights(size_t k, size_t count) const {
    weight_run& run = runs_[k];
    if (run.wide()) {
        run.units.resize(count);
        release_pages(run.units.data() + count, run.units.data() + run.units.capacity());
    } else {
        run.narrow_units.resize(count);
        release_pages(run.narrow_units.data() + count, run.narrow_units.data() + run.narrow_units.capacity());
    }
}

uint64_t stored_weights::largest(int threads) const {
    uint64_t largest = 0;
#pragma omp parallel for num_threads(threads_for_work(runs_.size(), 1, threads)) reduction(max : largest) schedule(dynamic, 1)
    for (size_t k = 0; k < runs_.size(); ++k) {
        for (const uint64_t u : runs_[k].units) largest = std::max(largest, u);
        for (const uint32_t u : runs_[k].narrow_units) largest = std::max<uint64_t>(largest, u);
    }
    return largest;
}

bool stored_weights::narrow() const {
    bool narrow = true;
    for (const weight_run& run : runs_)
        for (const uint64_t u : run.units) narrow = narrow && u <= UINT32_MAX;
    return narrow;
}

simple_graph build_weighted_graph(int64_t n, record_chunks& records, const record_weight_chunks& record_weights,
                                  int threads, simplification& dropped, graph_weights& weights, list_sizes* counted,
                                  record_cutting cutting) {
    simple_graph graph;
    if (record_weights.narrow()) {
        // 32 bits wide first; the records are kept for a second build 64
        // bits wide should some sum not fit.
        carried_weights<uint32_t> carried;
        carried.source = &record_weights;
        build(n, records, threads, dropped, counted, graph, carried, false, cutting);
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
    build(n, records, threads, dropped, counted, graph, carried, true, cutting);
    weights.edge_wide = std::move(carried.entries);
    weights.vertex = std::move(carried.vertex);
    return graph;
}
