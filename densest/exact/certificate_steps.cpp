// The edge id check of certificate_steps.h: per-edge endpoint bookkeeping.
#include "certificate_steps.h"

#include <algorithm>

namespace {

std::string vertex_text(int64_t u) { return "vertex " + std::to_string(u); }

}  // namespace

std::string edge_id_problem(const simple_graph& graph, const std::vector<int32_t>& edge_of, std::vector<int32_t>& low,
                            std::vector<int32_t>& high) {
    const int64_t n = vertex_count(graph);
    const int64_t m = edge_count(graph);
    low.assign(static_cast<size_t>(m), -1);
    high.assign(static_cast<size_t>(m), -1);
    std::vector<char> seen(static_cast<size_t>(m), 0);
    for (int64_t u = 0; u < n; ++u)
        for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a) {
            const int32_t w = graph.neighbours[static_cast<size_t>(a)];
            const int32_t e = edge_of[static_cast<size_t>(a)];
            if (e < 0 || e >= m) return "an arc of " + vertex_text(u) + " has no edge id";
            const int32_t lo = static_cast<int32_t>(std::min<int64_t>(u, w));
            const int32_t hi = static_cast<int32_t>(std::max<int64_t>(u, w));
            const char end_bit = u < w ? 1 : 2;
            if (low[static_cast<size_t>(e)] < 0) {
                low[static_cast<size_t>(e)] = lo;
                high[static_cast<size_t>(e)] = hi;
            } else if (low[static_cast<size_t>(e)] != lo || high[static_cast<size_t>(e)] != hi) {
                return "edge " + std::to_string(e) + " names two pairs";
            }
            if ((seen[static_cast<size_t>(e)] & end_bit) != 0) return "edge " + std::to_string(e) + " is met twice";
            seen[static_cast<size_t>(e)] = static_cast<char>(seen[static_cast<size_t>(e)] | end_bit);
        }

    // No id was met twice from one end, and the 2m arcs (or 2m + 1) are at
    // least two for each of the m ids: so each id was met exactly once from
    // each end, and no edge lacks one (a check for it could never fail).
    return "";
}
