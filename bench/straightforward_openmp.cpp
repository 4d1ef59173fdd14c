// The straightforward parallel FISTA iteration: every loop over vertices or
// arcs is an OpenMP parallel loop; each vertex's load is summed by one
// thread in list order, so the values match the single-threaded variant
// with the parallel grouping.
#include "straightforward_openmp.h"

#include <cmath>
#include <cstddef>

namespace straightforward_openmp {

void fista_iteration(const straightforward::graph& lists, straightforward::fista_vectors& v) {
    const long long n = static_cast<long long>(lists.size());
    const long long arcs = static_cast<long long>(v.x.size());

    // gradient step at y
#pragma omp parallel for schedule(static)
    for (long long u = 0; u < n; ++u) {
        const std::size_t i = static_cast<std::size_t>(u);
        v.loads[i] = 0.0;
        for (const auto& entry : lists[i]) v.loads[i] += v.y[static_cast<std::size_t>(entry.second)];
        for (const auto& entry : lists[i]) {
            const std::size_t a = static_cast<std::size_t>(entry.second);
            v.z[a] = v.y[a] - v.loads[i] * v.step;
        }
    }

    // momentum
    const double t_next = (std::sqrt(v.t * v.t * 4.0 + 1.0) + 1.0) * 0.5;
    const double c1 = (v.t - 1.0) / t_next;
    const double c2 = v.t / t_next;

    // projection and extrapolation
#pragma omp parallel for schedule(static)
    for (long long u = 0; u < n; ++u) {
        for (const auto& entry : lists[static_cast<std::size_t>(u)]) {
            const std::size_t a = static_cast<std::size_t>(entry.second);
            const std::size_t p = static_cast<std::size_t>(entry.second % 2 == 1 ? entry.second - 1 : entry.second + 1);
            const double w = ((v.z[a] - v.z[p]) + 1.0) * 0.5;
            if (w < 0.0) {
                v.x[a] = 0.0;
            } else if (w > 1.0) {
                v.x[a] = 1.0;
            } else {
                v.x[a] = w;
            }
            v.y[a] = (v.x[a] - v.y[a]) * c2 + ((v.x[a] - v.x_prev[a]) * c1 + v.x[a]);
        }
    }

    // save the iterate
#pragma omp parallel for schedule(static)
    for (long long a = 0; a < arcs; ++a) v.x_prev[static_cast<std::size_t>(a)] = v.x[static_cast<std::size_t>(a)];

    v.t = t_next;
}

}  // namespace straightforward_openmp
