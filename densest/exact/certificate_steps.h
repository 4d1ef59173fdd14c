// The steps the certificate checks (density_certificate.h,
// weighted_certificate.h) share, in a file of their own so that a test
// build can replace either check without the other: the edge ids, and the
// search for the side.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "simple_graph.h"

// Each edge id names exactly one pair {low[e], high[e]} (low < high), met
// once from each end; `edge_of` has one id per list entry. An empty string
// when the ids are right, otherwise what is wrong.
std::string edge_id_problem(const simple_graph& graph, const std::vector<int32_t>& edge_of, std::vector<int32_t>& low,
                            std::vector<int32_t>& high);

// The vertices (ascending) from which no path of held edges leads to a
// vertex below p, searched backwards from those: `below_p(u)` says whether
// u is one, `held(u, a, w)` whether u holds part of the edge of w's list
// entry a (to u).
template <class BelowP, class Held>
std::vector<int32_t> unreaching_side(const simple_graph& graph, BelowP below_p, Held held) {
    const int64_t n = vertex_count(graph);
    std::vector<char> reaches(static_cast<size_t>(n), 0);
    std::vector<int32_t> queue;
    for (int64_t u = 0; u < n; ++u)
        if (below_p(u)) {
            reaches[static_cast<size_t>(u)] = 1;
            queue.push_back(static_cast<int32_t>(u));
        }
    for (size_t head = 0; head < queue.size(); ++head) {
        const int32_t w = queue[head];
        for (int64_t a = graph.offsets[static_cast<size_t>(w)]; a < graph.offsets[static_cast<size_t>(w) + 1]; ++a) {
            const int32_t u = graph.neighbours[static_cast<size_t>(a)];
            if (reaches[static_cast<size_t>(u)] == 0 && held(u, a, w)) {
                reaches[static_cast<size_t>(u)] = 1;
                queue.push_back(u);
            }
        }
    }
    std::vector<int32_t> side;
    for (int64_t u = 0; u < n; ++u)
        if (reaches[static_cast<size_t>(u)] == 0) side.push_back(static_cast<int32_t>(u));
    return side;
}
