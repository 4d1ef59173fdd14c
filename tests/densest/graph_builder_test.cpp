// The graph builder against a straightforward one (a std::set a vertex):
// the same sorted lists without repeats or self-loops, and the same counts
// of what was dropped, whatever the thread count and however the records
// are cut into chunks. The cases hold lists of every length class the
// builder sorts differently (a few entries, hundreds, a hub adjacent to
// most vertices, with and without repeats) and ids up to the top of the
// vertex range, so that every digit of a list sort is exercised. And the
// list sort alone at the lengths where it changes its way.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "graph_builder.h"
#include "graph_weights.h"
#include "id_column_records.h"
#include "list_sort.h"
#include "memory_check.h"
#include "sanitized_build.h"

namespace {

struct expected_graph {
    std::vector<int64_t> offsets;
    std::vector<int32_t> neighbours;
    int64_t self_loops = 0;
    int64_t repeated_pairs = 0;
};

expected_graph straightforward_build(int64_t n, const std::vector<int32_t>& raw) {
    std::vector<std::set<int32_t>> lists(static_cast<size_t>(n));
    expected_graph g;
    int64_t records = 0;
    for (size_t r = 0; r + 1 < raw.size(); r += 2) {
        const int32_t u = raw[r];
        const int32_t v = raw[r + 1];
        if (u == v) {
            ++g.self_loops;
            continue;
        }
        ++records;
        lists[static_cast<size_t>(u)].insert(v);
        lists[static_cast<size_t>(v)].insert(u);
    }
    g.offsets.push_back(0);
    for (const std::set<int32_t>& list : lists) {
        g.neighbours.insert(g.neighbours.end(), list.begin(), list.end());
        g.offsets.push_back(static_cast<int64_t>(g.neighbours.size()));
    }
    g.repeated_pairs = records - static_cast<int64_t>(g.neighbours.size()) / 2;
    return g;
}

// The records cut into chunks of `pairs_per_chunk` pairs (0: one chunk).
stored_records chunked(const std::vector<int32_t>& raw, size_t pairs_per_chunk) {
    stored_records records;
    const size_t step = pairs_per_chunk == 0 ? raw.size() : 2 * pairs_per_chunk;
    for (size_t at = 0; at < raw.size(); at += step)
        records.chunks.emplace_back(raw.begin() + static_cast<std::ptrdiff_t>(at),
                                    raw.begin() + static_cast<std::ptrdiff_t>(std::min(raw.size(), at + step)));
    return records;
}

struct builder_case {
    std::string name;
    int64_t n;
    std::vector<int32_t> raw;
};

std::vector<builder_case> builder_cases() {
    std::vector<builder_case> cases;
    // 0 - 1 - 2 and a loop on 3; 4 isolated; the pair 0 1 three times.
    //   0 --- 1 --- 2    3 (loop)    4
    cases.push_back({"Tiny", 5, {0, 1, 1, 0, 1, 2, 3, 3, 0, 1}});
    cases.push_back({"NoRecords", 3, {}});
    std::mt19937_64 random(7);
    {
        // Random pairs among few vertices: lists of hundreds, many repeats.
        std::vector<int32_t> raw;
        for (int k = 0; k < 40000; ++k) {
            raw.push_back(static_cast<int32_t>(random() % 300));
            raw.push_back(static_cast<int32_t>(random() % 300));
        }
        cases.push_back({"HundredsPerList", 300, raw});
    }
    {
        // A hub joined to most of 2^21 + 5 vertices, each spoke twice, in
        // both orders; ids up to the last vertex (more than 16 bits).
        const int32_t n = (1 << 21) + 5;
        std::vector<int32_t> raw;
        for (int32_t v = n - 1; v > 0; v -= 1 + static_cast<int32_t>(random() % 3)) {
            raw.insert(raw.end(), {0, v});
            raw.insert(raw.end(), {v, 0});
        }
        // And short random lists around it.
        for (int k = 0; k < 200000; ++k) {
            raw.push_back(static_cast<int32_t>(random() % n));
            raw.push_back(static_cast<int32_t>(random() % n));
        }
        cases.push_back({"HubOverManyShortLists", n, raw});
    }
    {
        // Skewed degrees (half of all ends on 64 vertices), lists of every
        // length from 1 to tens of thousands.
        std::vector<int32_t> raw;
        const int32_t n = 100000;
        for (int k = 0; k < 300000; ++k) {
            const bool hub = random() % 2 == 0;
            raw.push_back(hub ? static_cast<int32_t>(random() % 64) : static_cast<int32_t>(random() % n));
            raw.push_back(static_cast<int32_t>(random() % n));
        }
        cases.push_back({"SkewedDegrees", n, raw});
    }
    return cases;
}

TEST(GraphBuilderTest, SameGraphAsAStraightforwardBuild) {
    for (const builder_case& c : builder_cases()) {
        SCOPED_TRACE(c.name);
        const expected_graph expected = straightforward_build(c.n, c.raw);
        for (const int threads : {1, 2, 3, 16})
            for (const size_t pairs_per_chunk : {size_t{0}, size_t{1}, size_t{977}}) {
                if (pairs_per_chunk == 1 && c.raw.size() > 100000) continue;  // a chunk a pair: slow, and shown by the small cases
                SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(pairs_per_chunk) + " pairs a chunk");
                stored_records records = chunked(c.raw, pairs_per_chunk);
                simplification dropped;
                // Both ways of step 3: in passes, or (memory plenty) in one.
                const record_cutting cutting =
                    threads % 2 == 0 ? record_cutting::always : record_cutting::when_memory_is_short;
                const simple_graph got = build_simple_graph(c.n, records, threads, dropped, nullptr, cutting);
                EXPECT_EQ(got.offsets, expected.offsets);
                EXPECT_EQ(got.neighbours, expected.neighbours);
                EXPECT_EQ(dropped.self_loops, expected.self_loops);
                EXPECT_EQ(dropped.repeated_pairs, expected.repeated_pairs);
                EXPECT_TRUE(records.chunks.empty()) << "the records are released";
            }
    }
}

// The blocks' id columns as records, read in place: the same graph as
// the same ids copied into int32_t chunks.
TEST(GraphBuilderTest, IdColumnsGiveTheGraphOfTheirIds) {
    for (const builder_case& c : builder_cases()) {
        SCOPED_TRACE(c.name);
        const expected_graph expected = straightforward_build(c.n, c.raw);
        std::vector<id_column> columns(3);  // the middle one empty
        const size_t half = c.raw.size() / 4 * 2;  // whole records
        for (size_t i = 0; i < c.raw.size(); ++i) columns[i < half ? 0 : 2].push_back(static_cast<uint64_t>(c.raw[i]));
        id_column_records records(std::move(columns));
        simplification dropped;
        const simple_graph got = build_simple_graph(c.n, records, 3, dropped, nullptr, record_cutting::always);
        EXPECT_EQ(got.offsets, expected.offsets);
        EXPECT_EQ(got.neighbours, expected.neighbours);
        EXPECT_EQ(dropped.self_loops, expected.self_loops);
        EXPECT_EQ(dropped.repeated_pairs, expected.repeated_pairs);
        EXPECT_EQ(records.count(), 0u) << "the columns are released";
    }
    // A wide column (an id above 2^32) holds no vertex ids.
    std::vector<id_column> wide(1);
    wide[0].push_back(1);
    wide[0].push_back(uint64_t{1} << 33);
    EXPECT_THROW(id_column_records{std::move(wide)}, std::invalid_argument);
}

// Resident memory says little under the sanitizers, whose allocators hold
// freed memory.
#ifdef DSG_SANITIZED
constexpr bool resident_memory_measured = false;
#else
constexpr bool resident_memory_measured = true;
#endif

// The largest resident memory seen while `work` runs, sampled on a thread
// of its own (the kernel's own peak is updated lazily).
template <class Work>
uint64_t peak_resident_while(Work work) {
    std::atomic<bool> done{false};
    std::atomic<uint64_t> peak{resident_bytes()};
    std::thread sampler([&] {
        while (!done.load()) {
            peak.store(std::max(peak.load(), resident_bytes()));
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    work();
    done.store(true);
    sampler.join();
    return std::max(peak.load(), resident_bytes());
}

// Records held in memory are cut as their lists fill, so the records and
// the lists with their repeats (8 bytes a record each) are never held
// together: beyond the records, the build holds a quarter of the lists and
// the offsets, or, once the records are gone, the lists and the copy that
// takes their place. Held together they would add 8 bytes a record and
// the offsets.
TEST(GraphBuilderTest, HeldRecordsAreCutAsTheirListsFill) {
    if (!resident_memory_measured) GTEST_SKIP() << "the sanitizers' allocators hold freed memory";
    constexpr int64_t n = int64_t{1} << 18;
    constexpr size_t count = size_t{1} << 22;
    std::vector<int32_t> raw(2 * count);
    std::mt19937_64 random(11);
    for (int32_t& id : raw) id = static_cast<int32_t>(random() % static_cast<uint64_t>(n));
    // The lists sorted and without repeats (too many records for the sets
    // of the straightforward build).
    std::vector<std::vector<int32_t>> lists(static_cast<size_t>(n));
    for (size_t r = 0; r < count; ++r)
        if (raw[2 * r] != raw[2 * r + 1]) {
            lists[static_cast<size_t>(raw[2 * r])].push_back(raw[2 * r + 1]);
            lists[static_cast<size_t>(raw[2 * r + 1])].push_back(raw[2 * r]);
        }
    std::vector<int32_t> expected;
    for (std::vector<int32_t>& list : lists) {
        std::sort(list.begin(), list.end());
        expected.insert(expected.end(), list.begin(), std::unique(list.begin(), list.end()));
    }
    lists = {};
    for (const bool columns : {false, true}) {
        SCOPED_TRACE(columns ? "id columns" : "stored records");
        std::vector<id_column> ids;
        stored_records stored;
        if (columns) {
            for (size_t at = 0; at < raw.size(); at += size_t{1} << 16) {
                ids.emplace_back();
                for (size_t i = at; i < std::min(raw.size(), at + (size_t{1} << 16)); ++i)
                    ids.back().push_back(static_cast<uint64_t>(raw[i]));
            }
        } else {
            stored = chunked(raw, size_t{1} << 15);
        }
        id_column_records from_ids(std::move(ids));
        record_chunks& records = columns ? static_cast<record_chunks&>(from_ids) : stored;
        const uint64_t before = resident_bytes();
        if (before == 0) GTEST_SKIP() << "the resident memory cannot be read here";
        simplification dropped;
        simple_graph got;
        const uint64_t peak = peak_resident_while([&] { got = build_simple_graph(n, records, 4, dropped, nullptr, record_cutting::always); });
        EXPECT_EQ(got.neighbours, expected);
        EXPECT_LT(peak - before, 6 * count + 8 * static_cast<uint64_t>(n))
            << "peak " << (peak >> 20) << " MiB from " << (before >> 20) << " MiB for " << (8 * count >> 20)
            << " MiB of records";
    }
}

// One list at each side of every length where the sort changes its way,
// values from a narrow or a full range (one, two and three radix digits),
// few or many repeats, written back over the list or before it.
TEST(ListSortTest, EveryLengthClassAgainstSortAndUnique) {
    const size_t lengths[] = {0, 1, 2, list_sorter::insertion_below - 1, list_sorter::insertion_below,
                              list_sorter::radix_from - 1, list_sorter::radix_from, 5000,
                              list_sorter::radix_up_to, list_sorter::radix_up_to + 1};
    const int32_t largest_values[] = {0, 1000, (1 << 22) - 1, (1 << 30) + 12345};
    std::mt19937_64 random(11);
    for (const int32_t largest : largest_values) {
        list_sorter sorter(largest);
        for (const size_t length : lengths)
            for (const uint64_t spread : {uint64_t{3}, static_cast<uint64_t>(largest) + 1})
                for (const size_t gap : {size_t{0}, size_t{5}}) {
                    // Around the cap once: millions of entries.
                    if (length > list_sorter::radix_up_to / 2 && (largest < (1 << 30) || gap > 0)) continue;
                    SCOPED_TRACE("largest " + std::to_string(largest) + ", length " + std::to_string(length) +
                                 ", spread " + std::to_string(spread) + ", gap " + std::to_string(gap));
                    std::vector<int32_t> values(gap + length);
                    for (size_t i = gap; i < values.size(); ++i)
                        values[i] = static_cast<int32_t>(random() % std::min<uint64_t>(spread, static_cast<uint64_t>(largest) + 1));
                    if (length > 0) values[gap] = largest;  // the top value, all of its digits set
                    std::vector<int32_t> expected(values.begin() + static_cast<std::ptrdiff_t>(gap), values.end());
                    std::sort(expected.begin(), expected.end());
                    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
                    const size_t kept = sorter.sort_unique(values.data() + gap, values.data() + values.size(), values.data());
                    values.resize(kept);
                    EXPECT_EQ(values, expected);
                }
    }
}


// Weighted records: each edge's entries (both directions) hold the sum of
// its records' weights, a self-loop's weight goes to its vertex, and the
// weights are 32 bits wide exactly when every sum fits. Against a
// straightforward sum over the builder's cases, with weights chosen so that
// some sums pass 32 bits only through repeats, and one record alone wider.
struct expected_weights {
    std::vector<uint64_t> entries;  // beside the straightforward neighbours
    std::vector<uint64_t> vertex;   // empty without self-loops
};

expected_weights straightforward_weights(int64_t n, const std::vector<int32_t>& raw, const std::vector<uint64_t>& units) {
    struct entry {
        int32_t u, v;
        uint64_t units;
    };
    std::vector<entry> entries;
    expected_weights w;
    for (size_t r = 0; 2 * r + 1 < raw.size(); ++r) {
        const int32_t u = raw[2 * r];
        const int32_t v = raw[2 * r + 1];
        if (u == v) {
            w.vertex.resize(static_cast<size_t>(n), 0);
            w.vertex[static_cast<size_t>(u)] += units[r];
            continue;
        }
        entries.push_back({u, v, units[r]});
        entries.push_back({v, u, units[r]});
    }
    // By list and neighbour, the order of the graph's entries.
    std::sort(entries.begin(), entries.end(),
              [](const entry& a, const entry& b) { return a.u != b.u ? a.u < b.u : a.v < b.v; });
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0 && entries[i].u == entries[i - 1].u && entries[i].v == entries[i - 1].v) w.entries.back() += entries[i].units;
        else w.entries.push_back(entries[i].units);
    }
    return w;
}

std::vector<weight_run> chunked_runs(const std::vector<uint64_t>& units, size_t pairs_per_chunk) {
    std::vector<weight_run> runs;
    const size_t step = pairs_per_chunk == 0 ? std::max<size_t>(units.size(), 1) : pairs_per_chunk;
    for (size_t at = 0; at < units.size(); at += step) {
        weight_run run;
        run.units.assign(units.begin() + static_cast<std::ptrdiff_t>(at),
                         units.begin() + static_cast<std::ptrdiff_t>(std::min(units.size(), at + step)));
        runs.push_back(std::move(run));
    }
    return runs;
}

TEST(GraphBuilderTest, WeightedRecordsSumOnBothEntriesOfTheirEdge) {
    enum class widths { small, repeats_pass_32_bits, one_record_past_32_bits };
    for (const builder_case& c : builder_cases()) {
        for (const widths width : {widths::small, widths::repeats_pass_32_bits, widths::one_record_past_32_bits}) {
            SCOPED_TRACE(c.name + " widths " + std::to_string(static_cast<int>(width)));
            std::mt19937_64 random(11);
            std::vector<uint64_t> units(c.raw.size() / 2);
            for (uint64_t& u : units) u = random() % 1000;  // zero among them
            if (width == widths::repeats_pass_32_bits)
                for (uint64_t& u : units) u = UINT32_MAX - random() % 3;
            if (width == widths::one_record_past_32_bits && !units.empty()) units.back() = uint64_t{UINT32_MAX} + 1;
            const expected_graph graph = straightforward_build(c.n, c.raw);
            const expected_weights expected = straightforward_weights(c.n, c.raw, units);
            const bool narrow = std::all_of(expected.entries.begin(), expected.entries.end(),
                                            [](uint64_t w) { return w <= UINT32_MAX; });
            for (const int threads : {1, 2, 3, 16})
                for (const size_t pairs_per_chunk : {size_t{0}, size_t{1}, size_t{977}}) {
                    if (pairs_per_chunk == 1 && c.raw.size() > 100000) continue;  // as above
                    SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(pairs_per_chunk) + " pairs a chunk");
                    stored_records records = chunked(c.raw, pairs_per_chunk);
                    std::vector<weight_run> runs = chunked_runs(units, pairs_per_chunk);
                    // Runs held 32 bits wide where they fit, with one chunk size.
                    if (pairs_per_chunk == 977)
                        for (weight_run& run : runs) run.narrow();
                    simplification dropped;
                    graph_weights weights;
                    const record_cutting cutting =
                        threads % 2 == 0 ? record_cutting::always : record_cutting::when_memory_is_short;
                    const simple_graph got = build_weighted_graph(c.n, records, stored_weights(runs), threads, dropped,
                                                                  weights, nullptr, cutting);
                    EXPECT_EQ(got.offsets, graph.offsets);
                    EXPECT_EQ(got.neighbours, graph.neighbours);
                    EXPECT_EQ(dropped.self_loops, graph.self_loops);
                    EXPECT_EQ(dropped.repeated_pairs, graph.repeated_pairs);
                    EXPECT_EQ(weights.vertex, expected.vertex);
                    EXPECT_EQ(weights.edge_narrow.empty(), !narrow || expected.entries.empty());
                    EXPECT_EQ(weights.edge_wide.empty(), narrow);
                    std::vector<uint64_t> entries;
                    for (size_t e = 0; e < got.neighbours.size(); ++e) entries.push_back(edge_weight(weights, e));
                    EXPECT_EQ(entries, expected.entries);
                    EXPECT_TRUE(records.chunks.empty()) << "the records are released";
                }
        }
    }
}

// A few self-loops among many vertices: their weights are listed and added
// to the vertex weights (8 bytes a vertex) after the lists with their
// repeats are copied and given back, so that the two are not held together.
TEST(GraphBuilderTest, VertexWeightsOfFewSelfLoopsComeAfterTheListsWithRepeats) {
    if (!resident_memory_measured) GTEST_SKIP() << "the sanitizers' allocators hold freed memory";
    constexpr int64_t n = int64_t{1} << 22;
    constexpr size_t distinct = size_t{1} << 18;
    constexpr size_t repeats = 8;
    std::mt19937_64 random(5);
    std::vector<int32_t> pairs;
    for (size_t p = 0; p < distinct; ++p) {
        const auto u = static_cast<int32_t>(random() % (uint64_t{1} << 16));
        const auto v = static_cast<int32_t>(random() % (uint64_t{1} << 16));
        pairs.push_back(u);
        pairs.push_back(u == v ? v + 1 : v);
    }
    std::vector<int32_t> raw;
    for (size_t k = 0; k < repeats; ++k) raw.insert(raw.end(), pairs.begin(), pairs.end());
    for (const int32_t loop : {7, 70000, static_cast<int32_t>(n - 1)}) {
        raw.push_back(loop);
        raw.push_back(loop);
    }
    std::vector<uint64_t> units(raw.size() / 2);
    for (size_t r = 0; r < units.size(); ++r) units[r] = 1 + r % 5;
    const expected_weights expected = straightforward_weights(n, raw, units);
    stored_records records = chunked(raw, size_t{1} << 15);
    std::vector<weight_run> runs = chunked_runs(units, size_t{1} << 15);
    for (weight_run& run : runs) run.narrow();
    raw = {};
    const uint64_t before = resident_bytes();
    if (before == 0) GTEST_SKIP() << "the resident memory cannot be read here";
    simplification dropped;
    graph_weights weights;
    simple_graph got;
    const uint64_t peak = peak_resident_while(
        [&] { got = build_weighted_graph(n, records, stored_weights(runs), 4, dropped, weights, nullptr,
                                         record_cutting::always); });
    EXPECT_EQ(weights.vertex, expected.vertex);
    EXPECT_EQ(dropped.self_loops, 3);
    // The offsets (32 MiB) and the lists with their repeats and their
    // weights (16 MiB each, less the records cut as they fill), then the
    // vertex weights (32 MiB) with the graph: about 45 MiB at most; the
    // vertex weights beside the lists with repeats would add them to the
    // first (about 67).
    EXPECT_LT(peak - before, uint64_t{56} << 20) << "peak " << (peak >> 20) << " MiB from " << (before >> 20) << " MiB";
}

}  // namespace
