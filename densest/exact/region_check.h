// Recounts of a decomposition's levels and of the top dense sets from the
// graph itself, before they are reported: what the density tests proved
// (each checked by density_certificate.h) must also add up.
//
// A decomposition: one level per vertex (or none, for a prefix), every
// level non-empty, each level's vertices and added edges (both ends in the
// levels up to it, not both above it) and weight added (its vertices'
// weights and the added edges'; unweighted, the edges) recounted, its
// density the reduced fraction of that weight over its vertices, densities strictly decreasing, a level not proved
// only last and with its bound at least its density, and `complete`
// exactly when every vertex has a level and every level is proved.
// Top sets: each ascending with ids in range, the sets disjoint, each
// set's edges and weight recounted (graph_weights.h: unweighted, the weight
// is the edge count) and its density the reduced fraction of its weight
// over its vertices, the proved sets' densities
// strictly decreasing (a later set as dense as an earlier one would have
// joined the earlier one, the largest densest set of its round), and a set
// not proved with its bound at least its density.
#pragma once

#include <string>

#include "density_decomposition.h"
#include "graph_weights.h"
#include "simple_graph.h"
#include "top_densest.h"

// Empty when the result recounts, otherwise what does not.
std::string decomposition_problem(const simple_graph& graph, const graph_weights& weights, const decomposition& found);
inline std::string decomposition_problem(const simple_graph& graph, const decomposition& found) {
    return decomposition_problem(graph, graph_weights{}, found);
}
std::string top_sets_problem(const simple_graph& graph, const graph_weights& weights, const top_sets& found);
inline std::string top_sets_problem(const simple_graph& graph, const top_sets& found) {
    return top_sets_problem(graph, graph_weights{}, found);
}
