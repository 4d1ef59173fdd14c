// The densest sets of a small simple graph found by trying every non-empty
// vertex set: the plainest possible answer, which the exact search and the
// densest program are checked against on graphs of up to 20 vertices.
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

}  // namespace brute_force
