// The serial FISTA iteration core (steps 2 to 5 of an iteration).
#include "serial_core.h"

namespace {

constexpr int64_t prefetch_distance = 32;  // list entries ahead

}  // namespace

fista_momentum serial_iteration_core(const adjacency_list& graph, fista_state& state) {
    const int64_t n = vertex_count(graph);
    const list_entry* entries = graph.entries.data();
    const int64_t* offsets = graph.offsets.data();
    const int64_t total = static_cast<int64_t>(graph.entries.size());
    arc_record* arcs = state.arcs.data();
    double* loads = state.loads.data();
    const double step = state.step;

    // 2. Loads of y, summed in list order, then the gradient step. The arcs
    //    of one list are scattered, so the records are fetched ahead.
    for (int64_t u = 0; u < n; ++u) {
        const int64_t first = offsets[u];
        const int64_t last = offsets[u + 1];
        double sum = 0.0;
        for (int64_t e = first; e < last; ++e) {
            if (e + prefetch_distance < total) __builtin_prefetch(&arcs[entries[e + prefetch_distance].second], 1);
            sum += arcs[entries[e].second].y;
        }
        loads[u] = sum;
        for (int64_t e = first; e < last; ++e) {
            arc_record& r = arcs[entries[e].second];
            r.z = r.y - sum * step;
        }
    }

    // 3. Momentum.
    const fista_momentum momentum = next_momentum(state.t);
    const double c1 = momentum.c1;
    const double c2 = momentum.c2;

    // 4-5. Projection and extrapolation, then saving the iterate. Each arc
    //      reads only its own record and its partner's z, so the arcs are
    //      taken in id order, one edge (arcs 2e, 2e + 1) at a time.
    const size_t arc_count = state.arcs.size();
    for (size_t a = 0; a < arc_count; a += 2) {
        arc_record& r0 = arcs[a];
        arc_record& r1 = arcs[a + 1];
        const double z0 = r0.z;
        const double z1 = r1.z;
        const double x0 = clamp_unit(((1.0 + z0) - z1) * 0.5);
        const double x1 = clamp_unit(((1.0 + z1) - z0) * 0.5);
        r0.y = ((x0 - r0.x_prev) * c1 + (x0 - r0.y) * c2) + x0;
        r1.y = ((x1 - r1.x_prev) * c1 + (x1 - r1.y) * c2) + x1;
        r0.x = x0;
        r1.x = x1;
        r0.x_prev = x0;
        r1.x_prev = x1;
    }
    return momentum;
}
