// Set-up, momentum, evaluations and run loop of the FISTA solvers.
#include "fista_steps.h"

#include <cmath>

#include "load_figures.h"
#include "report.h"
#include "utilities.h"

fista_momentum next_momentum(double t) {
    const double t_next = (std::sqrt(t * t * 4.0 + 1.0) + 1.0) * 0.5;
    return {t_next, (t - 1.0) / t_next, t / t_next};
}

void initial_loads_vertices(const adjacency_list& graph, fista_state& state, int64_t first_vertex,
                            int64_t last_vertex) {
    const arc_record* arcs = state.arcs.data();
    for (int64_t u = first_vertex; u < last_vertex; ++u) {
        double sum = 0.0;
        for (const list_entry& entry : list_of(graph, u)) sum += arcs[entry.second].y;
        state.loads[static_cast<size_t>(u)] = sum;
    }
}

void serial_initial_loads(const adjacency_list& graph, fista_state& state) {
    initial_loads_vertices(graph, state, 0, vertex_count(graph));
}

double fista_learning_rate(const adjacency_list& graph, int64_t n) {
    // The size of the longest list: 0 for a graph without edges, and for one
    // without vertices, whose rate is then inf.
    int64_t longest = 0;
    for (int64_t u = 0; u < n; ++u)
        if (degree(graph, u) > longest) longest = degree(graph, u);
    return 0.9 / static_cast<double>(longest);
}

fista_state fista_prepare(const adjacency_list& graph, double learning_rate, initial_loads_function initial_loads) {
    const int64_t n = vertex_count(graph);
    const int64_t m = edge_count(graph);
    fista_state state;
    state.learning_rate = learning_rate;
    // Every vector is allocated before the first iteration.
    state.arcs.resize(static_cast<size_t>(2 * m));
    state.loads = make_huge_page_vector<double>(static_cast<size_t>(n));
    // x, x_prev and y all start at the greedy peeling assignment.
    state.x_out = get_initial(graph, n, m);
    for (size_t a = 0; a < state.arcs.size(); ++a) {
        const double x = state.x_out[a];
        state.arcs[a] = {x, x, x, 0.0};
    }
    initial_loads(graph, state);  // loads of y
    // One evaluation of the start.
    state.best_density = current_density(graph, state.loads, state.x_out, n, m, 1);
    state.step = state.learning_rate + state.learning_rate;
    state.best_sorting_density = 0.0;
    state.t = 1.0;
    return state;
}

fista_state fista_setup(const adjacency_list& graph, initial_loads_function initial_loads) {
    // The rate is printed before anything is allocated; it is the undoubled one.
    const double learning_rate = fista_learning_rate(graph, vertex_count(graph));
    write_value_line("Learning rate = ", learning_rate);
    return fista_prepare(graph, learning_rate, initial_loads);
}

void fista_copy_x(fista_state& state) {
    for (size_t a = 0; a < state.arcs.size(); ++a) state.x_out[a] = state.arcs[a].x;
}

fista_evaluation fista_evaluate(const adjacency_list& graph, fista_state& state, int64_t i, int density_period,
                                peeling_record* peel_record, peeling_record* sweep_record) {
    const int64_t n = vertex_count(graph);
    const int64_t m = edge_count(graph);
    const int32_t k = static_cast<int32_t>(i);
    fista_evaluation result;
    // Both evaluations take the loads of y scaled by k.
    const double kd = static_cast<double>(k);
    for (double& load : state.loads) load = load * kd;

    if (k % density_period == 0) {
        fista_copy_x(state);
        result.peeled = true;
        result.peel = peel_record != nullptr
                          ? current_density_recorded(graph, state.loads, state.x_out, n, m, i, *peel_record)
                          : current_density(graph, state.loads, state.x_out, n, m, i);
        if (result.peel > state.best_density) state.best_density = result.peel;
    }
    result.sweep = sweep_record != nullptr
                       ? current_density_sorting_recorded(graph, state.loads, n, m, *sweep_record)
                       : current_density_sorting(graph, state.loads, n, m);
    if (result.sweep > state.best_sorting_density) state.best_sorting_density = result.sweep;
    return result;
}

void fista_run(const graph_input& input, const run_options& options, const fista_core& core) {
    const adjacency_list& graph = input.graph;
    fista_state state = fista_setup(graph, core.initial_loads);
    for (int64_t i = 1; i <= options.iterations; ++i) {
        const int64_t start = wall_clock_ns();                       // 1
        const fista_momentum momentum = core.iterate(graph, state);  // 2 to 5
        const int64_t end = wall_clock_ns();                         // 6

        // 7. The error is of the loads before fista_evaluate scales them by
        //    k; the norm and the vector divide k out again. The block's
        //    first lines go out before the evaluations, so that a reader
        //    of the stream sees when the core ended (bench/e2e_measure.py
        //    times the evaluations so).
        report_block block;
        block.iteration = static_cast<int32_t>(i);
        block.milliseconds = elapsed_ms(start, end);
        block.has_error = input.has_reference;
        if (block.has_error) block.error = reference_distance(state.loads, 1.0);
        write_fista_block_start(block);
        fista_evaluate(graph, state, i, options.density_period, nullptr, nullptr);
        block.best_density = state.best_density;
        block.best_sorting_density = state.best_sorting_density;
        const double kd = static_cast<double>(block.iteration);
        block.norm = scaled_norm(state.loads, kd);
        if (i + 1 >= options.iterations) {
            block.vector = &state.loads;
            block.vector_factor = 1.0 / kd;
        }
        write_fista_block_end(block);

        state.t = momentum.t_next;  // 8
    }
}
