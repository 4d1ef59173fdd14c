// FISTA on the core with the converging rate, over the solvers' own steps.
#include "warm_start.h"

#include <algorithm>
#include <limits>

#include "fista_steps.h"
#include "parallel_core.h"
#include "serial_core.h"

// Runs a fixed number of FISTA iterations and returns one share per edge. converging_learning_rate
// takes the largest degree sum over the list entries, so a path of three vertices (degrees 1, 2,
// 1) gives 1/3. fista_shares hands that rate to fista_prepare and uses the serial or the parallel
// functions for both the initial loads and the iterations.
double converging_learning_rate(const adjacency_list& lists) {
    const int64_t n = vertex_count(lists);
    int64_t widest = 0;
    for (int64_t u = 0; u < n; ++u)
        for (const list_entry& entry : list_of(lists, u))
            widest = std::max(widest, degree(lists, u) + degree(lists, entry.first));
    return widest == 0 ? std::numeric_limits<double>::infinity() : 1.0 / static_cast<double>(widest);
}

std::vector<double> fista_shares(const adjacency_list& lists, int64_t iterations, bool parallel) {
    const int64_t n = vertex_count(lists);
    const int64_t m = static_cast<int64_t>(lists.entries.size()) / 2;
    fista_state state = fista_prepare(lists, n, m, converging_learning_rate(lists),
                                      parallel ? parallel_initial_loads : serial_initial_loads);
    const iteration_core_function core = parallel ? parallel_iteration_core : serial_iteration_core;
    // The core returns the next t, and it is stored here so that the momentum advances from one
    // iteration to the next.
    for (int64_t i = 0; i < iterations; ++i) state.t = core(lists, state).t_next;
    std::vector<double> shares(static_cast<size_t>(m));
    for (int64_t e = 0; e < m; ++e) shares[static_cast<size_t>(e)] = state.arcs[static_cast<size_t>(2 * e)].x;
    return shares;
}
