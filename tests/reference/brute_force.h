// The densest sets of a small graph found by trying every non-empty vertex
// set: the plainest possible answer, which the exact search and the
// densest program are checked against on graphs of up to 20 vertices; with
// edge and vertex weights as well.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace brute_force {

struct answer {
    int64_t edges = 0;     // the optimum edges / vertices, reduced
    int64_t vertices = 1;
    std::vector<int32_t> largest;  // the union of all sets of that density, ascending
};

// Vertices 0 .. n - 1 (n <= 20, else std::invalid_argument), each edge
// once, no loops. With no vertices the optimum is 0 / 1 and the set empty.
answer densest(int n, const std::vector<std::pair<int, int>>& edges);

// One level of a decomposition, or one set of the top sets.
struct level {
    int64_t edges = 0;     // edges added (of a set: inside it)
    int64_t vertices = 0;  // vertices added
    std::vector<int32_t> members;  // ascending
};

// The density decomposition, by its definition: from B = {} until B = V,
// try every non-empty X outside B, take the largest density
// (|E(B + X)| - |E(B)|) / |X| and the largest X of that density (an
// std::logic_error when two of that size differ), and add it. n <= 16.
std::vector<level> decomposition(int n, const std::vector<std::pair<int, int>>& edges);

// Up to k disjoint sets: each the largest densest set of the graph left
// once the sets before, and their edges, are gone; it stops when no edge
// is left. n <= 16.
std::vector<level> top_densest(int n, const std::vector<std::pair<int, int>>& edges, int k);

struct weighted_edge {
    int u;
    int w;
    uint64_t weight;
};

struct weighted_answer {
    uint64_t units = 0;    // the optimum (w(E(S)) + a(S)) / |S|, reduced
    int64_t vertices = 1;
    std::vector<int32_t> largest;  // the union of all sets of that density, ascending
};

// The same with edge weights and vertex weights (`vertex` empty: all 0), in
// integer units whose total stays below 2^62.
weighted_answer densest_weighted(int n, const std::vector<weighted_edge>& edges, const std::vector<uint64_t>& vertex);

// One of the weighted top sets.
struct weighted_set {
    uint64_t units = 0;  // w(E(S)) + a(S)
    int64_t edges = 0;   // |E(S)|, weighed or not
    std::vector<int32_t> members;  // ascending
};

// Up to k disjoint sets: each the largest set of the largest
// (w(E(S)) + a(S)) / |S| in the graph left once the sets before, their
// edges and their vertex weights are gone; it stops when what is left
// weighs nothing. n <= 16.
std::vector<weighted_set> top_densest_weighted(int n, const std::vector<weighted_edge>& edges,
                                               const std::vector<uint64_t>& vertex, int k);

// The weighted density decomposition by its definition: from B = {} until
// B = V, every non-empty X outside B, the largest (W(B + X) - W(B)) / |X|
// with W = w(E) + a, and the union of the X of that density (the largest
// one; an std::logic_error when that union is not of that density). n <= 12.
std::vector<weighted_set> decomposition_weighted(int n, const std::vector<weighted_edge>& edges,
                                                 const std::vector<uint64_t>& vertex);

}  // namespace brute_force
