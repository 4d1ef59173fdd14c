// Building the gathered core's input on rank 0 (core_input.h).
#include "core_input.h"

#include <algorithm>

#include "graph_builder.h"

// With 10 edges and 4 vertices this gives 240 + 128 = 368: 8 bytes an edge for each of ids,
// records and lists.
uint64_t core_input_bytes(int64_t vertices, int64_t edges) {
    // The ids and records, then the lists (two 4-byte entries an edge, the
    // builder's counts and offsets) and the names or labels.
    return 8 * static_cast<uint64_t>(edges) * 3 + 32 * static_cast<uint64_t>(vertices);
}

loaded_graph core_input(const rank_input& input, std::vector<uint32_t>& pairs, int threads) {
    // Taken before loops are skipped, so a vertex present only as (v, v) still gets a number: (3,
    // 7), (9, 9) give ids 3, 7, 9, the record 0 1 and an isolated vertex 2.
    std::vector<uint32_t> ids(pairs);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const auto number = [&](uint32_t v) {
        return static_cast<int32_t>(std::lower_bound(ids.begin(), ids.end(), v) - ids.begin());
    };
    stored_records records;
    records.chunks.emplace_back();
    std::vector<int32_t>& chunk = records.chunks.back();
    chunk.reserve(pairs.size());
    for (size_t i = 0; i + 1 < pairs.size(); i += 2)
        if (pairs[i] != pairs[i + 1]) {
            chunk.push_back(number(pairs[i]));
            chunk.push_back(number(pairs[i + 1]));
        }
    // The swap releases the capacity too, before the graph is built; the caller's vector is left
    // empty.
    std::vector<uint32_t>().swap(pairs);
    const loaded_graph& whole = input.described;
    loaded_graph core;
    simplification dropped;
    core.graph = build_simple_graph(static_cast<int64_t>(ids.size()), records, threads, dropped);
    core.n = whole.n;
    core.m = whole.m;
    core.format = whole.format;
    core.gzip = whole.gzip;
    core.counts = whole.counts;
    core.delimiter = whole.delimiter;
    core.first_line_fields = whole.first_line_fields;
    if (input.read_by_first_rank && !whole.names.empty()) {
        // One more start than names: "ab", "c" give 0, 2, 3.
        core.names.starts.push_back(0);
        for (const uint32_t v : ids) {
            core.names.bytes += whole.names.name(static_cast<int64_t>(v));
            core.names.starts.push_back(core.names.bytes.size());
        }
    } else {
        core.labels.reserve(ids.size());
        // Labels are filled even when the whole graph has none, since id_base + u fails for
        // compact numbers.
        for (const uint32_t v : ids)
            core.labels.push_back(input.read_by_first_rank ? original_id(whole, static_cast<int64_t>(v)) : input.values.value_of(v));
    }
    return core;
}
