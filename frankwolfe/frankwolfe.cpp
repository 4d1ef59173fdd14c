// frankwolfe_solver: the Frank-Wolfe solver and its program entry.
#include "entry.h"
#include "frankwolfe_steps.h"
#include "report.h"

void frankwolfe(const adjacency_list& graph, long long iterations, long long n, long long m, bool has_reference) {
    frankwolfe_state state = frankwolfe_setup(graph, n, m);
    for (int64_t i = 1; i <= iterations; ++i) {
        const int64_t start = wall_clock_ns();
        frankwolfe_iteration_core(graph, state, i);
        const int64_t end = wall_clock_ns();
        frankwolfe_report(graph, state, n, m, iterations, has_reference, i, start, end);
    }
}

namespace {

// The entry hands every program a density period; this one takes none.
void frankwolfe_entry(const adjacency_list& graph, long long iterations, long long n, long long m, int,
                      bool has_reference) {
    frankwolfe(graph, iterations, n, m, has_reference);
}

}  // namespace

program_definition this_program() { return {"frankwolfe_solver", false, frankwolfe_entry}; }
