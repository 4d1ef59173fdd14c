// The density test solved by the Boost Graph Library on Goldberg's network,
// the straightforward version that the split network's flow
// (densest/exact/density_cut.h) is compared with and measured against.
//
// For a guess p / q: source -> u with capacity deg(u) q, u -> sink with 2p,
// and q on each edge in both directions. A source side {source} + S cuts
// 2 m q + 2 (p |S| - q |E(S)|), so the maximum flow is 2 m q exactly when
// no set is denser than p / q, and the largest source side of a minimum cut
// is the largest maximiser of q |E(S)| - p |S|.
#pragma once

#include <cstdint>
#include <vector>

#include "simple_graph.h"

enum class boost_flow { push_relabel, boykov_kolmogorov };

struct boost_cut {
    int64_t flow = 0;               // the maximum flow value
    std::vector<int32_t> side;      // the largest source side of a minimum cut, without the source, ascending
    double flow_seconds = 0.0;      // the library's maximum flow alone (not building the network, not the cut)
};

// Whether every capacity of the network, every vertex's excess (at most
// 2 deg(u) q: its source arc and its incoming edge arcs) and the total flow
// 2 m q fit in a signed 64-bit integer (the library's capacity type here).
bool goldberg_network_fits(int64_t edges, int64_t max_degree, int64_t p, int64_t q);

// Throws std::overflow_error when the network does not fit.
boost_cut boost_density_cut(const simple_graph& graph, int64_t p, int64_t q, boost_flow algorithm);
