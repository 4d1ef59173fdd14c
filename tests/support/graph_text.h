// Small random inputs in the programs' format, the same for a given seed on
// every platform (the generator uses integer arithmetic only).
#pragma once

#include <cstdint>
#include <string>

namespace test_support {

enum class reference_lines { none, some, all };

struct random_graph_shape {
    int max_vertices = 9;   // n is drawn from [1, max_vertices]
    int max_edges = 14;     // m is drawn from [0, max_edges]
    bool self_loops = true;
    bool parallel_edges = true;
    bool isolated_vertices = true;  // some ids never appear in an edge
    reference_lines reference = reference_lines::none;
};

// "n m", the edges (mostly one per line, sometimes several on one line or
// split over lines), then the reference loads, one per line.
std::string random_graph_text(uint64_t seed, const random_graph_shape& shape);

// A deterministic sequence of 64-bit values (splitmix64).
struct random_stream {
    uint64_t state;
    uint64_t next();
    // A value in [0, bound), bound > 0.
    uint64_t below(uint64_t bound) { return next() % bound; }
};

}  // namespace test_support
