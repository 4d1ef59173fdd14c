// What the dense regions do when a level's or a set's minimum cut needs
// more memory than it may take: that one is found by the certified gap
// instead (a set and a certified upper bound on what it should reach), and
// carries its bounds rather than a proof. The certified run lives with the
// solvers, so the caller hands it in as a function.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "simple_graph.h"

// A set found without a minimum cut (ids of the graph it was found on,
// ascending, not empty) and the certified upper bound on that graph's
// densest density.
struct bounded_set {
    std::vector<int32_t> members;
    double upper = 0.0;
};

using gap_search = std::function<bounded_set(const simple_graph&)>;

struct region_limits {
    // The most bytes a minimum cut may take (cut_memory_bytes,
    // exact_search.h); 0: no limit. Only with `certified`.
    uint64_t cut_memory_budget = 0;
    gap_search certified;
    // The top sets: every set by `certified`, none by a cut.
    bool gap_only = false;
};

// Whether a cut of this size is to give way to the certified gap.
bool cut_exceeds(const region_limits& limits, int64_t vertices, int64_t edges);
