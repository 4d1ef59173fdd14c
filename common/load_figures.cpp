// Distance from the reference loads and norm of a load vector.
#include "load_figures.h"

#include <cmath>

#include "graph.h"

double reference_distance(const std::vector<double>& loads, double factor) {
    if (loads.empty()) return 0.0;
    double sum = 0.0;
    // b_star is indexed by position in loads, so it must hold at least loads.size() entries.
    for (size_t u = 0; u < loads.size(); ++u) {
        const double d = factor * loads[u] - b_star[u];
        sum += d * d;
    }
    return std::sqrt(sum);
}

double scaled_norm(const std::vector<double>& loads, double k) {
    if (loads.empty()) return 0.0;
    // With k = 2, g is 0.25, so loads 6 and 8 give sqrt(9 + 16) = 5.
    const double g = 1.0 / (k * k);
    double sum = 0.0;
    for (const double load : loads) sum += load * load * g;
    return std::sqrt(sum);
}
