// The serial FISTA iteration core: steps 2 to 5 of the iteration listed in
// fista_steps.h.
#include "serial_core.h"

fista_momentum serial_iteration_core(const adjacency_list& graph, fista_state& state) {
    // 2. Loads of y and the gradient step.
    gradient_step_vertices(graph, state, 0, vertex_count(graph));

    // 3. Momentum.
    const fista_momentum momentum = next_momentum(state.t);
    const double c1 = momentum.c1;
    const double c2 = momentum.c2;

    // 4-5. Projection and extrapolation, then saving the iterate. Each arc
    //      reads only its own record and its partner's z, so the arcs are
    //      taken in id order, one edge (arcs 2e, 2e + 1) at a time. The
    //      groupings differ from the parallel core's on purpose
    //      (tests/parallel/grouping_test.cpp guards both).
    arc_record* arcs = state.arcs.data();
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
