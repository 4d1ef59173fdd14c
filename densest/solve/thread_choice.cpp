// The thread count of a run, from the graph's size and the limits asked for.
#include "thread_choice.h"

#include <omp.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "thread_limit.h"

namespace {

constexpr int64_t edges_per_thread = 100000;

}  // namespace

bool address_space_is_tight() { return startable_threads() < 4 * static_cast<int64_t>(omp_get_num_procs()); }

int64_t most_threads(int asked) {
    std::string problem;
    // The OpenMP runtime ends the threads a smaller team does not need and
    // starts them again for a larger one, and a start that finds no room
    // for its stack (the graph took it meanwhile) ends the process. So when
    // the stacks of a thread a core would take more than a quarter of the
    // address space left, a run takes at most two threads by default (a
    // team of two never shrinks to one that ends a thread), and the threads
    // are started now, while the room they were counted in is free, rather
    // than at the first large loop, after the reader's buffers took it.
    const int64_t cores = omp_get_num_procs();
    const bool tight = address_space_is_tight();
    int64_t most = tight ? std::min<int64_t>({cores, 2, startable_threads()}) : cores;
    if (asked > 0) {
        problem = thread_count_problem(asked, "--threads");
        most = asked;
    } else if (std::getenv("OMP_NUM_THREADS") != nullptr) {
        problem = thread_count_problem(omp_get_max_threads(), "OMP_NUM_THREADS");
        most = omp_get_max_threads();
    }
    if (!problem.empty()) throw std::runtime_error(problem);
    most = std::max<int64_t>(most, 1);
    if (tight) {
        // Also when more were asked: a larger team shrinks for the smaller
        // loops and starts its threads again later, when the graph may have
        // taken their room (the count is "at most"; fewer take longer).
        most = std::min<int64_t>(most, 2);
        int started = 0;
#pragma omp parallel num_threads(static_cast<int>(most)) reduction(+ : started)
        started += 1;
        static_cast<void>(started);
    }
    return most;
}

int choose_threads(int asked, solver_kind solver, int64_t m) {
    omp_set_num_threads(static_cast<int>(std::clamp<int64_t>(m / edges_per_thread, 1, most_threads(asked))));
    return solver == solver_kind::fista_parallel ? omp_get_max_threads() : 1;
}
