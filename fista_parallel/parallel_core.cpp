// The parallel FISTA iteration core: the per-vertex and per-arc loops of
// fista_parallel_solver run as OpenMP parallel regions.
//
// Every arc id stands in exactly one vertex's list, so the vertex blocks of
// a region own disjoint sets of arcs: a thread writes loads[u] and the x, y,
// z of u's own arcs only. The one read across blocks, the partner arc's z in
// the projection, reads values written in the region before, which has
// ended. So no lock, atomic, critical section, reduction or barrier is used.
// Each load is summed by one thread in list order, so the printed values do
// not depend on the number of threads.
#include "parallel_core.h"

#include <omp.h>

#include "block_rule.h"

namespace {

// This thread's share of a loop of `count` iterations.
inline index_block my_block(int64_t count) {
    return static_block(count, omp_get_num_threads(), omp_get_thread_num());
}

}  // namespace

void parallel_initial_loads(const adjacency_list& graph, fista_state& state) {
    const int64_t n = vertex_count(graph);
#pragma omp parallel
    {
        const index_block block = my_block(n);
        initial_loads_vertices(graph, state, block.begin, block.end);
    }
}

fista_momentum parallel_iteration_core(const adjacency_list& graph, fista_state& state) {
    const int64_t n = vertex_count(graph);
    const int64_t arc_count = static_cast<int64_t>(state.arcs.size());
    const list_entry* entries = graph.entries.data();
    const int64_t* offsets = graph.offsets.data();
    const int64_t total = static_cast<int64_t>(graph.entries.size());
    arc_record* arcs = state.arcs.data();

    // 2. Loads of y and the gradient step; thread of u writes loads[u] and
    //    the z of u's arcs.
#pragma omp parallel
    {
        const index_block block = my_block(n);
        gradient_step_vertices(graph, state, block.begin, block.end);
    }

    // 3. Momentum, on the calling thread.
    const fista_momentum momentum = next_momentum(state.t);
    const double c1 = momentum.c1;
    const double c2 = momentum.c2;

    // 4. Projection and extrapolation; thread of u writes x and y of u's
    //    arcs and reads the partner's z, finished in the region before.
    //    These groupings (difference first; the c1 term plus x first) are
    //    this program's own and round differently from the serial ones, on
    //    purpose: tests/parallel/grouping_test.cpp guards them.
#pragma omp parallel
    {
        const index_block block = my_block(n);
        for (int64_t u = block.begin; u < block.end; ++u) {
            for (int64_t e = offsets[u]; e < offsets[u + 1]; ++e) {
                // an arc's partner record shares its cache line
                if (e + prefetch_distance < total) prefetch_for_write(&arcs[entries[e + prefetch_distance].second]);
                const list_entry& entry = entries[e];
                arc_record& r = arcs[entry.second];
                const double w = ((r.z - arcs[partner_arc(entry.second)].z) + 1.0) * 0.5;
                const double x = clamp_unit(w);
                r.y = (x - r.y) * c2 + ((x - r.x_prev) * c1 + x);
                r.x = x;
            }
        }
    }

    // 5. Save the iterate, divided by arcs.
#pragma omp parallel
    {
        const index_block block = my_block(arc_count);
        for (int64_t a = block.begin; a < block.end; ++a) arcs[a].x_prev = arcs[a].x;
    }
    return momentum;
}
