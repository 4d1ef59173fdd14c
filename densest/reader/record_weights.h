// The scale of a graph's weights, 10^d for the most decimals d any weight
// has, and the checks that the weights add up to what a graph may weigh.
// The builder places the weights (graph_builder.h): each edge weighs the sum
// of the weights of its records (a pair repeated, in either orientation,
// adds its weights), and a self-loop's weight goes to its vertex.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graph_builder.h"
#include "graph_weights.h"
#include "simple_graph.h"
#include "weight_text.h"

// The finest decimals of the runs.
int common_decimals(const std::vector<weight_run>& runs);

// The message for weights that add up past max_total_weight_units at the
// scale 10^decimals.
std::string total_weight_problem(int decimals);

// Sum of the runs' units at `decimals` plus `more`; refuses (with the
// total and the limit) a sum above max_total_weight_units.
void check_total_weight(const std::vector<weight_run>& runs, int decimals, wide_units more = 0);

// Moves every weight to the scale 10^decimals (never coarser than the
// present one); the total must have been checked at that scale.
void raise_scale(graph_weights& weights, int decimals);

// 10^d for a scale that is a power of ten.
int scale_decimals(uint64_t scale);
