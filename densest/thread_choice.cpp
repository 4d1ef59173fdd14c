// The thread count of a run, from the graph's size and the limits asked for.
#include "thread_choice.h"

#include <omp.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "thread_limit.h"

namespace {

// Settles an upper limit from the settings, the environment or the machine, in that order, then
// sizes the team by the edge count below it. A graph of 250000 edges gets 2 threads if the limit
// allows, and one below 200000 edges gets 1.
constexpr int64_t edges_per_thread = 100000;

}  // namespace

int64_t most_threads(const options& settings) {
    std::string problem;
    // By default the stacks take at most half of the address space left:
    // the OpenMP runtime ends the threads a smaller team does not need and
    // starts them again for a larger one, and a start that finds no room
    // (the graph took it meanwhile) ends the process.
    int64_t most = std::min<int64_t>(omp_get_num_procs(), std::max<int64_t>(1, startable_threads() / 2));
    if (settings.threads > 0) {
        problem = thread_count_problem(settings.threads, "--threads");
        most = settings.threads;
    } else if (std::getenv("OMP_NUM_THREADS") != nullptr) {
        problem = thread_count_problem(omp_get_max_threads(), "OMP_NUM_THREADS");
        most = omp_get_max_threads();
    }
    if (!problem.empty()) throw std::runtime_error(problem);
    most = std::max<int64_t>(most, 1);
    // When their stacks take a good part of the address space left, the
    // threads are started now, while the room they were counted in is
    // free, rather than at the first large loop, after the reader's buffers
    // took it. (The C library keeps the stacks of threads that end for a
    // while, for the next ones.)
    if (startable_threads() < 4 * most) {
        int started = 0;
#pragma omp parallel num_threads(static_cast<int>(most)) reduction(+ : started)
        started += 1;
        static_cast<void>(started);
    }
    return most;
}

int choose_threads(const options& settings, int64_t m) {
    omp_set_num_threads(static_cast<int>(std::clamp<int64_t>(m / edges_per_thread, 1, most_threads(settings))));
    return settings.solver == solver_kind::fista_parallel ? omp_get_max_threads() : 1;
}
