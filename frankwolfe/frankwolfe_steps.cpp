// frankwolfe_solver: the conditional-gradient method from the uniform
// assignment, with a running sum of the iterates' loads that both density
// evaluations round.
#include "frankwolfe_steps.h"

#include "huge_page_allocator.h"
#include "load_figures.h"
#include "prefetch.h"
#include "report.h"
#include "utilities.h"

namespace {

// Adds the loads of the arc weights to `sums`, one entry at a time in list
// order. The arcs of a list are scattered: their weights are fetched ahead.
void add_loads(const adjacency_list& graph, const std::vector<double>& x, std::vector<double>& sums) {
    const int64_t n = vertex_count(graph);
    const list_entry* entries = graph.entries.data();
    const int64_t* offsets = graph.offsets.data();
    const int64_t total = static_cast<int64_t>(graph.entries.size());
    const double* w = x.data();
    for (int64_t u = 0; u < n; ++u) {
        double sum = sums[static_cast<size_t>(u)];
        for (int64_t e = offsets[u]; e < offsets[u + 1]; ++e) {
            if (e + prefetch_distance < total) prefetch_for_read(&w[entries[e + prefetch_distance].second]);
            sum += w[entries[e].second];
        }
        sums[static_cast<size_t>(u)] = sum;
    }
}

}  // namespace

frankwolfe_state frankwolfe_setup(const adjacency_list& graph) {
    const int64_t n = vertex_count(graph);
    const int64_t m = edge_count(graph);
    frankwolfe_state state;
    // The arc vectors are walked at random through the lists: huge pages.
    state.x = make_huge_page_vector<double>(static_cast<size_t>(2 * m));
    for (double& w : state.x) w = 0.5;
    state.direction = make_huge_page_vector<double>(static_cast<size_t>(2 * m));
    state.load_sum = make_huge_page_vector<double>(static_cast<size_t>(n));
    add_loads(graph, state.x, state.load_sum);
    state.best_density = static_cast<double>(m) / static_cast<double>(n);
    state.best_sorting_density = 0.0;
    return state;
}

void frankwolfe_iteration_core(const adjacency_list& graph, frankwolfe_state& state, int64_t i) {
    const double gamma = 2.0 / (static_cast<double>(i) + 2.0);
    const double keep = 1.0 - gamma;
    const int64_t n = vertex_count(graph);
    const double* sums = state.load_sum.data();
    double* s = state.direction.data();

    // Each edge goes wholly to its endpoint of strictly smaller load sum; a
    // later visit overwrites an earlier one, so on a tie (or a NaN) the
    // visit from the larger id decides, giving the edge to the smaller id.
    const list_entry* entries = graph.entries.data();
    const int64_t* offsets = graph.offsets.data();
    const int64_t total = static_cast<int64_t>(graph.entries.size());
    for (int64_t u = 0; u < n; ++u) {
        const double own = sums[u];
        for (int64_t e = offsets[u]; e < offsets[u + 1]; ++e) {
            if (e + prefetch_distance < total) {
                const list_entry& ahead = entries[e + prefetch_distance];
                prefetch_for_read(&sums[ahead.first]);
                prefetch_for_write(&s[ahead.second]);
            }
            const list_entry& entry = entries[e];
            const bool mine = sums[entry.first] > own;
            s[entry.second] = mine ? 1.0 : 0.0;
            s[partner_arc(entry.second)] = mine ? 0.0 : 1.0;
        }
    }
    double* x = state.x.data();
    const size_t arc_count = state.x.size();
    for (size_t a = 0; a < arc_count; ++a) x[a] = keep * x[a] + gamma * s[a];
    add_loads(graph, state.x, state.load_sum);
}

frankwolfe_evaluation frankwolfe_evaluate(const adjacency_list& graph, frankwolfe_state& state, int64_t i,
                                          peeling_record* peel_record, peeling_record* sweep_record) {
    const int64_t n = vertex_count(graph);
    const int64_t m = edge_count(graph);
    frankwolfe_evaluation result;
    const std::vector<double>& sums = state.load_sum;
    result.peel = peel_record != nullptr ? current_density_recorded(graph, sums, state.x, n, m, i, *peel_record)
                                         : current_density(graph, sums, state.x, n, m, i);
    if (result.peel > state.best_density) state.best_density = result.peel;
    result.sweep = sweep_record != nullptr ? current_density_sorting_recorded(graph, sums, n, m, *sweep_record)
                                           : current_density_sorting(graph, sums, n, m);
    if (result.sweep > state.best_sorting_density) state.best_sorting_density = result.sweep;
    return result;
}

void frankwolfe_run(const graph_input& input, const run_options& options) {
    const adjacency_list& graph = input.graph;
    frankwolfe_state state = frankwolfe_setup(graph);
    for (int64_t i = 1; i <= options.iterations; ++i) {
        const int64_t start = wall_clock_ns();
        frankwolfe_iteration_core(graph, state, i);
        const int64_t end = wall_clock_ns();

        frankwolfe_evaluate(graph, state, i, nullptr, nullptr);
        // The estimate is the sum of i + 1 load vectors divided by i.
        report_block block;
        block.iteration = static_cast<int32_t>(i);
        block.milliseconds = elapsed_ms(start, end);
        block.best_density = state.best_density;
        block.best_sorting_density = state.best_sorting_density;
        const double id = static_cast<double>(i);
        const double f = 1.0 / id;
        block.has_error = input.has_reference;
        if (block.has_error) block.error = reference_distance(state.load_sum, f);
        block.norm = scaled_norm(state.load_sum, id);
        if (i + 1 >= options.iterations) {
            block.vector = &state.load_sum;
            block.vector_factor = f;
        }
        write_frankwolfe_block(block);
    }
}
