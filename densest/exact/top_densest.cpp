// The rounds of top_densest.h.
#include "top_densest.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "dense_core.h"
#include "exact_search.h"
#include "step_poll.h"

namespace {

// The densest connected component of the core (the larger among equals),
// when it is denser than `than`: then `set` (ids of the whole graph,
// ascending) and `edges` are it. A set is never denser than its densest
// component (densities combine as mediants), so where the graph left has
// fallen apart, as into trees late in the rounds, one component starts the
// search much nearer the optimum than the peeling's remainder, which may
// gather many.
bool densest_component(const dense_core& core, const density_fraction& than, std::vector<int32_t>& set,
                       int64_t& edges) {
    const simple_graph& g = core.graph;
    const size_t n = static_cast<size_t>(vertex_count(g));
    std::vector<int32_t> component(n, -1);
    std::vector<int32_t> stack;
    int32_t best = -1;
    int64_t best_vertices = 0;
    int64_t best_edges = 0;
    step_poll_counter polls;
    for (size_t root = 0; root < n; ++root) {
        if (component[root] >= 0) continue;
        const int32_t id = static_cast<int32_t>(root);
        int64_t vertices = 0;
        int64_t entries = 0;
        component[root] = id;
        stack.push_back(id);
        while (!stack.empty()) {
            const int32_t u = stack.back();
            stack.pop_back();
            ++vertices;
            for (int64_t a = g.offsets[static_cast<size_t>(u)]; a < g.offsets[static_cast<size_t>(u) + 1]; ++a) {
                const int32_t w = g.neighbours[static_cast<size_t>(a)];
                ++entries;
                polls.tick();
                if (component[static_cast<size_t>(w)] < 0) {
                    component[static_cast<size_t>(w)] = id;
                    stack.push_back(w);
                }
            }
        }
        const density_fraction d = reduced(entries / 2, vertices);
        const density_fraction held = best < 0 ? than : reduced(best_edges, best_vertices);
        if (denser(d, held) || (best >= 0 && !denser(held, d) && vertices > best_vertices)) {
            best = id;
            best_vertices = vertices;
            best_edges = entries / 2;
        }
    }
    if (best < 0) return false;
    set.clear();
    for (size_t u = 0; u < n; ++u)
        if (component[u] == best) set.push_back(core.original[u]);
    edges = best_edges;
    return true;
}

// The largest densest set of the graph left, from the part whose bounds
// are at least `k` (see the header). `bound` holds per vertex an upper
// bound on its core number in the graph left (-1 once it has left), and
// each peeling here tightens it for the rounds after: in a part P holding
// the graph left's k-core, the vertices of core number c >= k in P have c
// in the graph left too (P's k-core is the graph left's, and the higher
// cores lie inside it), and the others have less than k there (else they
// would be in the graph left's k-core, so in P's). The graph left only
// shrinks, so the bounds stay bounds, and the next rounds' parts leave out
// the many vertices that have lost their neighbours to the sets before.
// Unset when the cut of the round's core does not fit `limits`.
std::optional<exact_outcome> densest_left(const simple_graph& graph, std::vector<int32_t>& bound, int64_t k,
                                          const region_limits& limits) {
    for (;;) {
        std::vector<char> keep(bound.size());
        for (size_t u = 0; u < keep.size(); ++u) keep[u] = bound[u] >= 0 && bound[u] >= k;
        const induced_subgraph part = induce(graph, keep);
        const peeling_outcome peel = peel_min_degree(part.graph);
        for (size_t i = 0; i < part.original.size(); ++i) {
            int32_t& b = bound[static_cast<size_t>(part.original[i])];
            const int32_t c = peel.core_number[i];
            b = c >= k ? c : std::min<int32_t>(b, static_cast<int32_t>(k - 1));
        }
        const int64_t needed = core_order_for(peel.best);
        if (needed < k && k > 0) {
            // The part may miss a densest set: widen it to what its
            // peeling needs, but by half when that is below a quarter of k
            // (a part of the few vertices left above their bounds, or of
            // none, says little, and must not bring in the whole graph).
            k = 4 * needed > k ? needed : k / 2;
            continue;
        }
        if (cut_exceeds(limits, peel.core_vertices[static_cast<size_t>(needed)],
                        peel.core_edges[static_cast<size_t>(needed)]))
            return std::nullopt;
        dense_core core = extract_core(part.graph, peel.core_number, needed);
        for (int32_t& u : core.original) u = part.original[static_cast<size_t>(u)];
        std::vector<int32_t> start;
        int64_t start_edges = peel.best_edges;
        if (!densest_component(core, peel.best, start, start_edges))
            for (const int32_t u : peel.best_set) start.push_back(part.original[static_cast<size_t>(u)]);
        return prove_densest(std::move(core), std::move(start), start_edges);
    }
}

// The round by the certified gap on the graph left.
exact_outcome bounded_left(const simple_graph& graph, const std::vector<int32_t>& bound, const region_limits& limits,
                           double& upper) {
    std::vector<char> alive(bound.size());
    for (size_t u = 0; u < alive.size(); ++u) alive[u] = bound[u] >= 0;
    const induced_subgraph left = induce(graph, alive);
    bounded_set found = limits.certified(left.graph);
    for (int32_t& u : found.members) u = left.original[static_cast<size_t>(u)];
    exact_outcome out;
    out.set_edges = edges_within(graph, found.members);
    out.density = reduced(out.set_edges, static_cast<int64_t>(found.members.size()));
    out.set = std::move(found.members);
    upper = found.upper;
    return out;
}

}  // namespace

top_sets top_densest_sets(const simple_graph& graph, const peeling_outcome& peel, int64_t count,
                          const set_observer& after_set, const region_limits& limits) {
    top_sets out;
    std::vector<int32_t> bound = peel.core_number;  // see densest_left
    int64_t edges_left = edge_count(graph);
    while (static_cast<int64_t>(out.sets.size()) < count) {
        if (edges_left == 0) {
            out.no_edges_left = true;
            break;
        }
        exact_outcome found;
        bool by_cut = !(limits.gap_only && limits.certified);
        double upper = 0.0;
        try {
            step_poll_point();
            if (!by_cut) {
            } else if (out.sets.empty()) {
                const int64_t k = core_order_for(peel.best);
                by_cut = !cut_exceeds(limits, peel.core_vertices[static_cast<size_t>(k)],
                                      peel.core_edges[static_cast<size_t>(k)]);
                if (by_cut) found = prove_densest(extract_core(graph, peel.core_number, k), peel.best_set, peel.best_edges);
            } else {
                std::optional<exact_outcome> left =
                    densest_left(graph, bound, ceiling(out.sets.back().density), limits);
                by_cut = left.has_value();
                if (by_cut) found = std::move(*left);
            }
            if (!by_cut) found = bounded_left(graph, bound, limits, upper);
        } catch (const step_abandoned&) {
            break;  // given up before a test: the sets before stand
        }
        out.cuts += found.rounds;
        if (by_cut && !found.proved) break;
        if (found.set.empty()) break;  // the certified run stopped before it had a set
        // The set's vertices go, with every edge they had to the graph left.
        for (const int32_t u : found.set) bound[static_cast<size_t>(u)] = -1;
        int64_t leaving = 0;
        for (const int32_t u : found.set)
            for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a)
                leaving += bound[static_cast<size_t>(graph.neighbours[static_cast<size_t>(a)])] >= 0;
        edges_left -= found.set_edges + leaving;
        out.sets.push_back({std::move(found.set), found.set_edges, static_cast<uint64_t>(found.set_edges),
                            found.density, by_cut, upper});
        if (after_set && !after_set(out.sets.back())) break;
    }
    return out;
}

bool cut_exceeds(const region_limits& limits, int64_t vertices, int64_t edges) {
    return limits.certified && limits.cut_memory_budget != 0 &&
           cut_memory_bytes(vertices, edges) > limits.cut_memory_budget;
}
