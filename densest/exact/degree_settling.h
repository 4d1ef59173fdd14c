// Steps the density decompositions (density_decomposition.cpp,
// weighted_decomposition.cpp) share, with or without weights: the
// settling of a test's vertices by their degrees, and the probe density.
//
// A test at l = p / q looks for the largest maximiser of W(T) - l |T| among
// the sets T with (A + ins) <= T <= (A + ins + tested), W(T) = w(E(T)) +
// a(T) (unweighted: |E(T)|). For a tested vertex x write
//     sure(x)     = a(x) + w(edges from x to A and the ins),
//     possible(x) = sure(x) + w(edges from x to the tested).
// With weights >= 0, every T in range gives x the weighted degree
// a(x) + w(x, T - x) between the two, so:
// - sure(x) >= l: adding x to any T loses nothing, so the largest
//   maximiser holds x, which becomes an in;
// - possible(x) < l: dropping x from any T that holds it gains, so no
//   maximiser holds x, which becomes an out.
// Each decision only raises some sure or lowers some possible, so the
// settling repeats until no vertex is left to decide; the largest
// maximiser of the narrower range is the same set.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "density_fraction.h"
#include "simple_graph.h"

// What a vertex is for a decomposition's test at l: `placed` in a level
// proved (in A), `elsewhere` outside C - A; in C - A decided `out` or `in`
// before the test, `tested` by it, `chosen` on its side. One byte a
// vertex, so that the lists' scans touch little memory.
enum class test_part : char { elsewhere, placed, out, in, tested, chosen };

// Settles `tested` (vertices of `graph`, each `tested` in `parts`;
// local[u] its index in `tested`) for the test at p / q, making each vertex
// it decides `in` or `out`; A is the `placed` vertices. `entry_weight(a)`
// is the weight of list entry a and `own(u)` the weight of vertex u, as
// Units; sure and possible are compared with l in Wide products. What stays
// tested, ascending, is renumbered in `local`; returned: sure(x) for each
// of them.
template <class Units, class Wide, class EntryWeight, class Own>
std::vector<Units> settle_by_degrees(const simple_graph& graph, std::vector<test_part>& parts,
                                     std::vector<int32_t>& tested, std::vector<int32_t>& local, Wide p, Wide q,
                                     EntryWeight entry_weight, Own own) {
    const size_t count = tested.size();
    std::vector<Units> sure(count, 0);
    std::vector<Units> possible(count, 0);
    std::vector<int32_t> queue;
    const auto at_least_l = [&](Units units) { return static_cast<Wide>(units) * q >= p; };
    const auto part_of = [&parts](int32_t u) { return parts[static_cast<size_t>(u)]; };
    for (size_t i = 0; i < count; ++i) {
        const int32_t u = tested[i];
        sure[i] = own(u);
        for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a) {
            const test_part mark = part_of(graph.neighbours[static_cast<size_t>(a)]);
            if (mark == test_part::placed || mark == test_part::in)
                sure[i] += entry_weight(a);
            else if (mark == test_part::tested)
                possible[i] += entry_weight(a);
        }
        possible[i] += sure[i];
        if (at_least_l(sure[i]) || !at_least_l(possible[i])) queue.push_back(static_cast<int32_t>(i));
    }
    while (!queue.empty()) {
        const size_t i = static_cast<size_t>(queue.back());
        queue.pop_back();
        const int32_t u = tested[i];
        if (part_of(u) != test_part::tested) continue;
        const bool in = at_least_l(sure[i]);
        if (!in && at_least_l(possible[i])) continue;
        parts[static_cast<size_t>(u)] = in ? test_part::in : test_part::out;
        for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a) {
            const int32_t w = graph.neighbours[static_cast<size_t>(a)];
            if (part_of(w) != test_part::tested) continue;
            const size_t j = static_cast<size_t>(local[static_cast<size_t>(w)]);
            const Units weight = entry_weight(a);
            if (in ? at_least_l(sure[j] += weight) : !at_least_l(possible[j] -= weight))
                queue.push_back(static_cast<int32_t>(j));
        }
    }
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        const int32_t u = tested[i];
        if (part_of(u) != test_part::tested) continue;
        local[static_cast<size_t>(u)] = static_cast<int32_t>(kept);
        sure[kept] = sure[i];
        tested[kept++] = u;
    }
    tested.resize(kept);
    sure.resize(kept);
    return sure;
}

// The interval [begin, end) of `order` split stably by a test: the chosen
// vertices first, both parts keeping their ascending order, so that each
// later interval is again ascending; every vertex's part is reset to
// elsewhere. `scratch` holds the others meanwhile (its room kept between
// tests).
template <class Chosen>
void chosen_first(std::vector<int32_t>& order, int64_t begin, int64_t end, std::vector<test_part>& parts,
                  std::vector<int32_t>& scratch, Chosen is_chosen) {
    scratch.clear();
    int64_t write = begin;
    for (int64_t i = begin; i < end; ++i) {
        const int32_t u = order[static_cast<size_t>(i)];
        if (is_chosen(u))
            order[static_cast<size_t>(write++)] = u;
        else
            scratch.push_back(u);
        parts[static_cast<size_t>(u)] = test_part::elsewhere;
    }
    std::copy(scratch.begin(), scratch.end(), order.begin() + write);
}

// Half a density (a little less when the denominator cannot double within
// the tests' 31 bits): the decompositions probe at half the density of the
// last level proved, so that the densest levels are found by tests on the
// vertices of core number below twice the probe only.
inline density_fraction half_density(const density_fraction& f) {
    return f.den <= INT32_MAX / 2 ? reduced(f.num, 2 * f.den) : reduced(f.num / 2, f.den);
}
