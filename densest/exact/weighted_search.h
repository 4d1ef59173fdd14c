// The exact densest set of a weighted graph: the rounds of exact_search.h
// with weights.
//
// 1. Start from a set already found, of density rho = p / q (p in units).
// 2. Prune to the weighted core of ceil(rho) (weighted_core.h: it holds
//    every densest set, the largest one included).
// 3. Cut at p / q (weighted_cut.h) and check the result independently
//    (weighted_certificate.h); a failed check throws certificate_fault.
// 4. A side denser than p / q becomes the set, and the search goes back to
//    2; otherwise rho is the optimum and the side the largest densest set.
// Each round's split starts from the previous one's, rescaled. The parts
// are 64-bit integers when the core's total weight times its vertex count
// fits them, 128-bit ones otherwise (weighted_cut.h). A round given up at a
// safe point (step_poll.h) ends the search with the set of the rounds
// before, not proved.
#pragma once

#include <cstdint>
#include <vector>

#include "density_fraction.h"
#include "exact_search.h"
#include "weighted_core.h"

struct weighted_outcome {
    bool proved = false;
    density_fraction density;  // units / |set|, reduced: the optimum when proved
    uint64_t set_units = 0;    // w(E(set)) + a(set)
    std::vector<int32_t> set;  // ids of the whole graph, ascending: the largest densest set when proved
    int64_t rounds = 0;
    uint64_t core_k = 0;  // the last core: its threshold, vertices and edges
    int64_t core_vertices = 0;
    int64_t core_edges = 0;
    bool wide_parts = false;  // the cuts ran on 128-bit parts
    double reduce_seconds = 0.0;
    double cut_seconds = 0.0;
};

// Which integers the cuts use: the narrowest that fits, or (to measure the
// difference) 128 bits always.
enum class cut_width { fitting, wide };

// `start_set` (ids of the whole graph, of weight `start_units`) is the set
// to start from; `core` a weighted core holding every densest set, pruned
// further here, never below `at_least` (weighted_core_order_for).
weighted_outcome prove_weighted_densest(weighted_core core, std::vector<int32_t> start_set, uint64_t start_units,
                                        uint64_t at_least, const round_observer& after_round = {},
                                        cut_width width = cut_width::fitting);

// The most memory prove_weighted_densest takes for a core of this size, in
// bytes, for the check against a budget before the core is extracted.
uint64_t weighted_cut_memory_bytes(int64_t core_vertices, int64_t core_edges);
