// Placing the weights of the records on the entries of the simple graph.
//
// Each record finds its two entries by binary search in the ascending
// lists and adds its weight to both with an atomic addition, so the sums do
// not depend on the order the threads take the records in. The entries are
// tried 32 bits wide first and taken again 64 bits wide when some sum does
// not fit (the total being checked first, no 64-bit sum can overflow).
#include "record_weights.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "memory_check.h"
#include "parallel_failure.h"
#include "parallel_steps.h"

namespace {

// Calls take(k, pairs, count, units) for each chunk of records on `threads`
// threads, the run's units scaled to `decimals` (the scaling done in place
// beforehand, so that the loop allocates nothing).
template <class Take>
void for_each_weighted_chunk(const record_chunks& records, std::vector<weight_run>& runs, int threads, Take take) {
    parallel_failure failure;
#pragma omp parallel num_threads(threads_for_work(records.count(), 1, threads))
    {
        std::vector<int32_t> scratch;
#pragma omp for schedule(dynamic, 1)
        for (size_t k = 0; k < records.count(); ++k)
            failure.run([&] {
                size_t pairs = 0;
                const int32_t* p = records.pairs_of(k, scratch, pairs);
                if (pairs != runs[k].units.size()) throw std::logic_error("record_weights: a run does not match its records");
                take(p, pairs, runs[k].units.data());
            });
    }
    failure.rethrow();
}

// Lookups made together: each is a binary search whose loads mostly miss
// the cache on a large graph, and the searches of a batch go step by step
// side by side, so that their misses overlap instead of waiting one after
// the other.
constexpr size_t lookup_batch = 32;

// entry[i] = the entry of to[i] in from[i]'s list (which holds it), for
// i < count <= lookup_batch.
void entries_of(const simple_graph& graph, const int32_t* from, const int32_t* to, size_t count, size_t* entry) {
    const int32_t* neighbours = graph.neighbours.data();
    const int64_t* offsets = graph.offsets.data();
    const int32_t* base[lookup_batch];
    size_t length[lookup_batch];
    for (size_t i = 0; i < count; ++i) {
        base[i] = neighbours + offsets[from[i]];
        length[i] = static_cast<size_t>(offsets[from[i] + 1] - offsets[from[i]]);
    }
    for (bool moving = true; moving;) {
        moving = false;
        for (size_t i = 0; i < count; ++i) {
            if (length[i] <= 1) continue;
            const size_t half = length[i] / 2;
            if (base[i][half] <= to[i]) base[i] += half;
            length[i] -= half;
            moving = true;
        }
    }
    for (size_t i = 0; i < count; ++i) entry[i] = static_cast<size_t>(base[i] - neighbours);
}

// Calls add(entry, units) for both entries of every record of the `pairs`
// at `p` that is no self-loop, and loop(u, units) for each self-loop.
template <class Add, class Loop>
void place_records(const simple_graph& graph, const int32_t* p, size_t pairs, const uint64_t* units, Add add,
                   Loop loop) {
    int32_t from[lookup_batch];
    int32_t to[lookup_batch];
    uint64_t weight[lookup_batch];
    size_t entry[lookup_batch];
    size_t count = 0;
    const auto flush = [&] {
        entries_of(graph, from, to, count, entry);
        for (size_t i = 0; i < count; ++i) add(entry[i], weight[i]);
        count = 0;
    };
    for (size_t r = 0; r < pairs; ++r) {
        const int32_t u = p[2 * r];
        const int32_t v = p[2 * r + 1];
        if (u == v) {
            loop(u, units[r]);
            continue;
        }
        from[count] = u;
        to[count] = v;
        weight[count++] = units[r];
        from[count] = v;
        to[count] = u;
        weight[count++] = units[r];
        if (count == lookup_batch) flush();
    }
    if (count > 0) flush();
}

}  // namespace

std::string total_weight_problem(int decimals) {
    return "the weights add up to more than a graph may weigh: at most 2^62 - 1 = " +
           std::to_string(max_total_weight_units) + " units of 1/" + std::to_string(power_of_ten(decimals)) + " (" +
           decimal_text(max_total_weight_units, decimals) +
           "), so that the weight of every vertex set and the products that compare densities stay exact";
}

int common_decimals(const std::vector<weight_run>& runs) {
    int decimals = 0;
    for (const weight_run& run : runs) decimals = std::max(decimals, run.decimals);
    return decimals;
}

void check_total_weight(const std::vector<weight_run>& runs, int decimals, wide_units more) {
    wide_units total = more;
    for (const weight_run& run : runs)
        for (const uint64_t u : run.units) {
            total += rescaled_units(u, run.decimals, decimals);
            if (total > max_total_weight_units) throw std::runtime_error(total_weight_problem(decimals));
        }
}

graph_weights record_weights(const simple_graph& graph, const record_chunks& records, std::vector<weight_run>& runs,
                             int threads) {
    const int decimals = common_decimals(runs);
    check_total_weight(runs, decimals);
    for (weight_run& run : runs) run.rescale(decimals);
    graph_weights weights;
    weights.scale = power_of_ten(decimals);
    const size_t entries = graph.neighbours.size();
    const size_t n = graph.offsets.empty() ? 0 : graph.offsets.size() - 1;
    // Self-loops: their weight to their vertex.
    bool loops = false;
    for_each_weighted_chunk(records, runs, threads, [&loops](const int32_t* p, size_t pairs, const uint64_t*) {
        for (size_t r = 0; r < pairs; ++r)
            if (p[2 * r] == p[2 * r + 1] && !__atomic_load_n(&loops, __ATOMIC_RELAXED)) __atomic_store_n(&loops, true, __ATOMIC_RELAXED);
    });
    if (loops) {
        check_memory(8 * static_cast<uint64_t>(n), "the vertex weights");
        weights.vertex.assign(n, 0);
    }
    uint64_t* vertex = weights.vertex.data();
    // Edges 32 bits wide, unless a sum does not fit.
    bool narrow_fits = true;
    check_memory(4 * static_cast<uint64_t>(entries), "the edge weights");
    weights.edge_narrow.assign(entries, 0);
    uint32_t* narrow = weights.edge_narrow.data();
    for_each_weighted_chunk(records, runs, threads, [&](const int32_t* p, size_t pairs, const uint64_t* units) {
        bool fits = true;
        place_records(
            graph, p, pairs, units,
            [&fits, narrow](size_t entry, uint64_t w) {
                if (w > UINT32_MAX) fits = false;
                if (!fits) return;
                const uint32_t w32 = static_cast<uint32_t>(w);
                if (__atomic_fetch_add(&narrow[entry], w32, __ATOMIC_RELAXED) > UINT32_MAX - w32) fits = false;
            },
            [vertex](int32_t u, uint64_t w) { __atomic_fetch_add(&vertex[u], w, __ATOMIC_RELAXED); });
        if (!fits) __atomic_store_n(&narrow_fits, false, __ATOMIC_RELAXED);
    });
    if (!narrow_fits) {
        std::vector<uint32_t>().swap(weights.edge_narrow);
        check_memory(8 * static_cast<uint64_t>(entries), "the edge weights");
        weights.edge_wide.assign(entries, 0);
        uint64_t* wide = weights.edge_wide.data();
        for_each_weighted_chunk(records, runs, threads, [&](const int32_t* p, size_t pairs, const uint64_t* units) {
            place_records(
                graph, p, pairs, units,
                [wide](size_t entry, uint64_t w) { __atomic_fetch_add(&wide[entry], w, __ATOMIC_RELAXED); },
                [](int32_t, uint64_t) {});
        });
    }
    std::vector<weight_run>().swap(runs);
    return weights;
}

int scale_decimals(uint64_t scale) {
    int d = 0;
    while (scale > 1) {
        scale /= 10;
        ++d;
    }
    return d;
}

void raise_scale(graph_weights& weights, int decimals) {
    const int from = scale_decimals(weights.scale);
    if (decimals <= from) return;
    if (!has_edge_weights(weights)) {
        // Every edge weighed 1; now each weighs the new scale.
        weights.scale = power_of_ten(decimals);
    } else {
        const uint64_t factor = power_of_ten(decimals - from);
        bool narrow_fits = true;
        for (const uint32_t w : weights.edge_narrow) narrow_fits = narrow_fits && uint64_t{w} * factor <= UINT32_MAX;
        if (!weights.edge_narrow.empty() && !narrow_fits) {
            weights.edge_wide.assign(weights.edge_narrow.begin(), weights.edge_narrow.end());
            std::vector<uint32_t>().swap(weights.edge_narrow);
        }
        for (uint32_t& w : weights.edge_narrow) w = static_cast<uint32_t>(w * factor);
        for (uint64_t& w : weights.edge_wide) w *= factor;
        weights.scale = power_of_ten(decimals);
    }
    const uint64_t factor = power_of_ten(decimals - from);
    for (uint64_t& w : weights.vertex) w *= factor;
}
