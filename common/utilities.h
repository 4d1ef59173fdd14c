// The starting assignment and the two density evaluations shared by every
// solver: greedy minimum-degree peeling, load-guided peeling, and a sweep in
// sorted load order. Each call allocates its own working storage and changes
// none of its arguments.
#pragma once

#include <cstdint>
#include <vector>

#include "graph.h"

// Greedy minimum-degree peeling (ties by the smaller vertex id): every edge
// goes wholly to the endpoint removed first. Returns 2m arc weights, each 0.0
// or 1.0; both arcs of a self-loop get 1.0.
std::vector<double> get_initial(const adjacency_list& graph, int64_t n, int64_t m);

// Peels the vertices in the order of a key that starts as degree plus
// scaled load and falls by 1 + scale * (partner arc weight) for every
// removed neighbour entry. Returns the best density, edges left over
// vertices left, among the whole graph and every non-empty remainder.
double current_density(const adjacency_list& graph, const std::vector<double>& scaled_loads,
                       const std::vector<double>& arc_weights, int64_t n, int64_t m, int64_t scale);

// Removes the vertices in ascending load order, ties by the smaller vertex
// id (NaN loads last), and returns the best density among the whole graph
// and every non-empty remainder.
double current_density_sorting(const adjacency_list& graph, const std::vector<double>& loads, int64_t n,
                               int64_t m);

// Where an evaluation found its best density: every vertex in removal
// order, and how many had been removed when the best remainder was reached
// (0 when the whole graph was best). The best vertex set is
// order[best_removed], ..., order[n - 1].
struct peeling_record {
    std::vector<int32_t> order;
    int64_t best_removed = 0;
};

// The same evaluations, also recording where the best density was found.
double current_density_recorded(const adjacency_list& graph, const std::vector<double>& scaled_loads,
                                const std::vector<double>& arc_weights, int64_t n, int64_t m, int64_t scale,
                                peeling_record& record);
double current_density_sorting_recorded(const adjacency_list& graph, const std::vector<double>& loads, int64_t n,
                                        int64_t m, peeling_record& record);
