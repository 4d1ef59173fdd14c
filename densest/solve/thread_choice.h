// How many threads a run of `densest` uses: shared by the program and by
// every other front end of the same pipeline, so they all run alike.
#pragma once

#include <cstdint>

#include "certified_run.h"

// Whether the stacks of a thread a core would take more than a quarter of
// the address space left.
bool address_space_is_tight();

// The most threads a run may use: `asked` (--threads; 0 for none),
// OMP_NUM_THREADS, or one per core, and at most two when the address space
// is tight; a count that cannot be started throws std::runtime_error naming
// the most that can. In a tight address space the threads are started
// before it returns.
int64_t most_threads(int asked);

// Threads only pay for themselves on large graphs: the solver's parallel
// loops are short on a small one, and idle threads spinning between them
// cost more than they save (on a busy machine, seconds on a graph of 78
// edges). So a run uses about one thread per 100000 edges, at most one per
// core, and never more than --threads or OMP_NUM_THREADS ask for. The
// results do not depend on the count.
//
// Sets the OpenMP thread count of the calling thread and returns the number
// the solver runs on (1 for the serial solvers).
int choose_threads(int asked, solver_kind solver, int64_t m);
