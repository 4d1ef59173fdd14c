// Cores as induced subgraphs. The k-cores are nested and the core numbers
// say where each vertex stops, so a core is a threshold on them; no peeling
// is repeated.
#include "dense_core.h"

#include "step_poll.h"

dense_core extract_core(const simple_graph& graph, const std::vector<int32_t>& core_number, int64_t k) {
    std::vector<char> keep(core_number.size());
    step_poll_counter polls;
    for (size_t u = 0; u < keep.size(); ++u, polls.tick()) keep[u] = core_number[u] >= k;
    induced_subgraph sub = induce(graph, keep);
    dense_core core;
    core.k = k;
    core.graph = std::move(sub.graph);
    core.original = std::move(sub.original);
    core.core_number.reserve(core.original.size());
    for (const int32_t u : core.original) {
        core.core_number.push_back(core_number[static_cast<size_t>(u)]);
        polls.tick();
    }
    return core;
}

dense_core shrink_core(const dense_core& core, int64_t k, std::vector<char>* kept) {
    dense_core smaller = extract_core(core.graph, core.core_number, k);
    for (int32_t& u : smaller.original) u = core.original[static_cast<size_t>(u)];
    if (kept != nullptr) {
        kept->assign(core.core_number.size(), 0);
        for (size_t u = 0; u < kept->size(); ++u) (*kept)[u] = core.core_number[u] >= k;
    }
    return smaller;
}
