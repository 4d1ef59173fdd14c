// An exact search that claims its start set proved optimal with one edge
// more than the set has. The test build of densest (densest_miscounting_search)
// links it in place of exact_search.cpp's prove_densest and
// cut_memory_bytes, which the static library then leaves out, so that the
// tests can watch the program refuse a result that does not recount; the
// shipped program is untouched.
#include "exact_search.h"

#include <utility>

exact_outcome prove_densest(dense_core, std::vector<int32_t> start_set, int64_t start_edges, const round_observer&,
                            const std::vector<double>&, const exact_search_settings&) {
    exact_outcome out;
    out.proved = true;
    out.density = reduced(start_edges, static_cast<int64_t>(start_set.size()));
    out.set = std::move(start_set);
    out.set_edges = start_edges + 1;
    out.rounds = 1;
    return out;
}

// Every core fits.
uint64_t cut_memory_bytes(int64_t, int64_t) { return 0; }
