// The two figures of a report block that are computed from a load vector:
// its distance from the reference loads and its Euclidean norm. Both are
// plain sums in vertex order; a graph without vertices gives 0.
#pragma once

#include <vector>

// sqrt of the sum over u of (factor * loads[u] - b_star[u])^2.
double reference_distance(const std::vector<double>& loads, double factor);

// The norm of loads / k: sqrt of the sum over u of loads[u]^2 * (1 / (k * k)).
// The factor is formed from k * k, so it cannot overflow for large k.
double scaled_norm(const std::vector<double>& loads, double k);
