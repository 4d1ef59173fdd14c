// The part of the graph that can hold a denser set: a k-core (the largest
// subgraph in which every vertex has at least k neighbours), as an induced
// subgraph with the way back to the graph's vertex ids.
//
// Why the ceil(rho)-core, for rho the density of a set already found: if a
// vertex u of a set T has fewer than density(T) neighbours in T, removing u
// leaves a strictly denser set ((E - d) / (V - 1) > E / V exactly when
// d < E / V). So every densest set has all its degrees at least the optimum
// rho* >= rho, and lies in the ceil(rho*)-core, inside the ceil(rho)-core.
// The union of all densest sets (the largest densest set, which is itself
// densest) lies there too, so the core loses nothing that is reported.
// The (floor(rho) + 1)-core would also hold a denser set if there is one,
// but it can lose part of the largest densest set when the optimum is an
// integer: K5 with a sixth vertex joined to two of its vertices has
// 12 edges on 6 vertices, density 2, and the sixth vertex, of degree 2, is
// not in the 3-core.
#pragma once

#include <cstdint>
#include <vector>

#include "density_fraction.h"
#include "simple_graph.h"

struct dense_core {
    int64_t k = 0;                     // every vertex has at least k neighbours in the core
    simple_graph graph;                // lists ascending, ids 0 .. size - 1
    std::vector<int32_t> original;     // core vertex -> vertex of the whole graph (ascending)
    std::vector<int32_t> core_number;  // per core vertex, its core number in the whole graph
};

// The k of the smallest core that must hold every densest set, given a set
// of density `rho` (ceil(rho), see above).
inline int64_t core_order_for(const density_fraction& rho) { return ceiling(rho); }

// The k-core of `graph`, from the core numbers of its vertices.
dense_core extract_core(const simple_graph& graph, const std::vector<int32_t>& core_number, int64_t k);

// The k-core of the graph taken from a core of it (k >= core.k; the result
// is the same as extract_core on the whole graph). `kept`, when given,
// receives for each vertex of `core` whether it stayed.
dense_core shrink_core(const dense_core& core, int64_t k, std::vector<char>* kept = nullptr);
