// The straightforward FISTA iteration of the parallel program: the reference
// library's one std::vector per quantity and per-vertex vectors of entries,
// with each per-vertex and per-arc loop written as an OpenMP `parallel for`
// with the static schedule. It is the baseline the parallel core is
// measured against at the same thread count.
#pragma once

#include "straightforward.h"

namespace straightforward_openmp {

// Steps 2 to 5 of one FISTA iteration (fista_steps.h lists them) with the
// parallel program's groupings; updates t.
void fista_iteration(const straightforward::graph& lists, straightforward::fista_vectors& v);

}  // namespace straightforward_openmp
