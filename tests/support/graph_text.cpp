/*
 * Turns a seed and a shape into the text of a small random graph. One generator supplies the draws
 * for the sizes, the edges, the separators and the reference values, in that order, so adding or
 * moving a draw changes the text that existing seeds give. The edges are collected before any text
 * is built, because the first line needs their final count.
 */
#include "graph_text.h"

#include <utility>
#include <vector>

namespace test_support {

// The state advances by an odd constant, so it passes through all 2^64 values before repeating;
// the shifts and multiplications then mix a copy of it. Unsigned wrap-around is intended.
uint64_t random_stream::next() {
    state += 0x9E3779B97F4A7C15ULL;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::string random_graph_text(uint64_t seed, const random_graph_shape& shape) {
    random_stream random{seed * 0x2545F4914F6CDD1DULL + 17};
    const int n = 1 + static_cast<int>(random.below(static_cast<uint64_t>(shape.max_vertices)));
    const int m = static_cast<int>(random.below(static_cast<uint64_t>(shape.max_edges) + 1));
    // With isolated vertices wanted, the edges use only the first ids.
    int used = n;
    // Ids from `used` up to n - 1 stay isolated. With n = 9 the draw is 0 to 3, so `used` is 5 to
    // 8; n > 2 keeps it at 2 or more.
    if (shape.isolated_vertices && n > 2 && random.below(2) == 0)
        used = n - 1 - static_cast<int>(random.below(static_cast<uint64_t>(n / 2)));

    std::vector<std::pair<int, int>> edges;
    // With one usable vertex and no self-loops, each pair drawn would be rejected below and the
    // loop would not end.
    const bool edges_possible = shape.self_loops || used >= 2;
    while (edges_possible && static_cast<int>(edges.size()) < m) {
        const uint64_t kind = random.below(8);
        if (shape.parallel_edges && kind == 0 && !edges.empty()) {
            const auto& copy = edges[random.below(edges.size())];
            // a parallel edge, listed either way round
            if (random.below(2) == 0)
                edges.push_back(copy);
            else
                edges.emplace_back(copy.second, copy.first);
            continue;
        }
        const int u = static_cast<int>(random.below(static_cast<uint64_t>(used)));
        int v = static_cast<int>(random.below(static_cast<uint64_t>(used)));
        if (shape.self_loops && kind == 1) v = u;
        if (!shape.self_loops && u == v) continue;
        if (!shape.parallel_edges) {
            bool seen = false;
            for (const auto& e : edges)
                seen = seen || (e.first == u && e.second == v) || (e.first == v && e.second == u);
            if (seen) {
                // A repeat drawn when the list already holds as many edges as there are vertex
                // pairs (3 for used = 3) ends the loop, so the graph may have fewer than m edges.
                if (used < 2 || static_cast<int64_t>(edges.size()) >= int64_t{used} * (used - 1) / 2) break;
                continue;
            }
        }
        edges.emplace_back(u, v);
    }

    std::string text = std::to_string(n) + " " + std::to_string(edges.size()) + "\n";
    for (size_t e = 0; e < edges.size(); ++e) {
        text += std::to_string(edges[e].first);
        text += random.below(10) == 0 ? "\n" : " ";
        text += std::to_string(edges[e].second);
        // The last endpoint ends its line: what follows is the reference section.
        const bool last = e + 1 == edges.size();
        // The condition groups as (last || draw): the last edge takes no draw here.
        text += last || random.below(6) != 0 ? "\n" : "\t";
    }

    int lines = 0;
    if (shape.reference == reference_lines::all) lines = n;
    if (shape.reference == reference_lines::some) lines = 1 + static_cast<int>(random.below(static_cast<uint64_t>(n)));
    for (int j = 0; j < lines; ++j) {
        // Multiples of 1/8 up to 4, some negative.
        const int eighths = static_cast<int>(random.below(41)) - 4;
        // The draw gives -4 to 36 eighths, printed as -0.500000 to 4.500000; six decimals hold a
        // multiple of 1/8 exactly.
        text += std::to_string(eighths / 8.0) + "\n";
    }
    return text;
}

}  // namespace test_support
