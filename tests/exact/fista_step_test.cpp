// densest's FISTA learning rate: 1 over Merris's bound on the largest
// eigenvalue lambda of the graph's Laplacian. The bound must never fall
// below lambda (else FISTA may oscillate), which is checked against the
// Rayleigh quotient of a long power iteration (never above lambda) on
// random graphs; and it is exact on a star, where lambda = leaves + 1.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "certified_run.h"
#include "exact_support.h"
#include "simple_graph.h"

namespace {

// max over x of x'Lx / x'x, approached from below.
double laplacian_rayleigh_estimate(const simple_graph& g) {
    const int64_t n = vertex_count(g);
    std::vector<double> x(static_cast<size_t>(n));
    for (int64_t u = 0; u < n; ++u) x[static_cast<size_t>(u)] = std::sin(1.0 + 7.0 * static_cast<double>(u));
    double quotient = 0.0;
    for (int step = 0; step < 3000; ++step) {
        std::vector<double> y(static_cast<size_t>(n), 0.0);
        for (int64_t u = 0; u < n; ++u)
            for (int64_t a = g.offsets[static_cast<size_t>(u)]; a < g.offsets[static_cast<size_t>(u) + 1]; ++a)
                y[static_cast<size_t>(u)] += x[static_cast<size_t>(u)] - x[static_cast<size_t>(g.neighbours[static_cast<size_t>(a)])];
        double xy = 0.0;
        double xx = 0.0;
        double yy = 0.0;
        for (int64_t u = 0; u < n; ++u) {
            xy += x[static_cast<size_t>(u)] * y[static_cast<size_t>(u)];
            xx += x[static_cast<size_t>(u)] * x[static_cast<size_t>(u)];
            yy += y[static_cast<size_t>(u)] * y[static_cast<size_t>(u)];
        }
        quotient = xy / xx;
        if (yy == 0.0) break;
        for (int64_t u = 0; u < n; ++u) x[static_cast<size_t>(u)] = y[static_cast<size_t>(u)] / std::sqrt(yy);
    }
    return quotient;
}

TEST(FistaStep, RateStaysWithinTheInverseOfTheLargestLaplacianEigenvalue) {
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        const int n = 5 + static_cast<int>(seed % 25);
        const simple_graph g = exact_test::random_graph(seed, n, seed % 2 == 0 ? 0.15 : 0.5, n / 3, 0.9);
        if (edge_count(g) == 0) continue;
        const double lambda_below = laplacian_rayleigh_estimate(g);
        EXPECT_LE(converging_learning_rate(adjacency_list_from(g)) * lambda_below, 1.0) << "seed " << seed;
    }
}

TEST(FistaStep, MerrisBoundIsExactOnAStarAndInfiniteWithoutEdges) {
    // Centre 0 and five leaves: lambda = 6.
    const simple_graph star = exact_test::graph_of(6, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}});
    EXPECT_NEAR(converging_learning_rate(adjacency_list_from(star)) * 6.0, 1.0, 1e-14);
    EXPECT_NEAR(laplacian_rayleigh_estimate(star), 6.0, 1e-9);
    EXPECT_TRUE(std::isinf(converging_learning_rate(adjacency_list_from(exact_test::graph_of(3, {})))));
}

}  // namespace
