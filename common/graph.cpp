// Building the flat adjacency lists from the edge endpoints.
#include "graph.h"

#include "prefetch.h"

std::vector<double> b_star;

adjacency_list build_adjacency_list(int64_t n, const std::vector<int32_t>& endpoints) {
    adjacency_list graph;
    graph.offsets.assign(static_cast<size_t>(n) + 1, 0);
    graph.entries.resize(endpoints.size());
    int64_t* offsets = graph.offsets.data();

    // 1. Count the entries of every list into offsets[u + 1].
    for (int32_t u : endpoints) ++offsets[u + 1];
    // 2. Prefix sums: offsets[u] is now where u's list starts.
    for (int64_t u = 0; u < n; ++u) offsets[u + 1] += offsets[u];
    // 3. Fill in input order, using offsets[u] as u's write cursor; edge e
    //    puts (v, 2e) into u's list and then (u, 2e + 1) into v's list.
    //    The writes land at random places: the cursor and the slot of an
    //    endpoint some edges ahead are fetched early (a cursor may still
    //    move before its edge comes, but its slot stays in the same line).
    list_entry* out = graph.entries.data();
    const size_t arcs = endpoints.size();
    const int32_t* ends = endpoints.data();
    constexpr size_t slot_ahead = prefetch_distance;
    constexpr size_t cursor_ahead = 2 * prefetch_distance;
    for (size_t a = 0; a < arcs; a += 2) {
        if (a + cursor_ahead < arcs) {
            prefetch_for_read(&offsets[ends[a + cursor_ahead]]);
            prefetch_for_read(&offsets[ends[a + cursor_ahead + 1]]);
        }
        if (a + slot_ahead < arcs) {
            prefetch_for_write(&out[offsets[ends[a + slot_ahead]]]);
            prefetch_for_write(&out[offsets[ends[a + slot_ahead + 1]]]);
        }
        const int32_t u = endpoints[a];
        const int32_t v = endpoints[a + 1];
        out[offsets[u]++] = {v, static_cast<int32_t>(a)};
        out[offsets[v]++] = {u, static_cast<int32_t>(a + 1)};
    }
    // 4. Each cursor now sits at the start of the next list: shift back.
    for (int64_t u = n; u > 0; --u) offsets[u] = offsets[u - 1];
    offsets[0] = 0;
    return graph;
}
