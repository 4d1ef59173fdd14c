// An independent check of a density test's result, from the split alone,
// before anything is called optimal (see density_cut.h for the network).
//
// What is checked, and why it is a proof:
// - every edge id belongs to exactly one pair {u, w}, and every part of the
//   split lies in [0, q] (the capacities);
// - each vertex's load is the sum of its parts, recomputed here (the
//   conservation at the vertices), and X is the sum of max(0, load - p);
//   then for every set T, q |E(T)| - p |T| <= sum over T of (load - p) <= X
//   (the flow value bounds every cut);
// - the reported side S recounts to q |E(S)| - p |S| = X (the cut meets the
//   flow, so S attains the maximum), and S is exactly the set of vertices
//   from which no path of held edges leads to a vertex below p, recomputed
//   here by a plain search (so every maximiser lies in S).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "density_cut.h"
#include "simple_graph.h"

// An empty string when `cut` is proved by its own split, otherwise what is
// wrong with it.
std::string certificate_problem(const simple_graph& graph, const std::vector<int32_t>& edge_of,
                                const density_cut& cut);
