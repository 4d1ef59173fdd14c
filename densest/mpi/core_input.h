// The core gathered on rank 0 as the input densest's solve and summary take:
// its compact simple graph, its vertices numbered in ascending order of
// their global ids (the order densest numbers them in, so that its set comes
// out in densest's order), each named as the input named it; the counts,
// n and m are the whole graph's.
#pragma once

#include <cstdint>
#include <vector>

#include "input_formats.h"
#include "rank_reading.h"

// The bytes building it takes beside the gathered pairs.
uint64_t core_input_bytes(int64_t vertices, int64_t edges);

// `pairs`: gather_core's (u, v), u < v, or (v, v) for a vertex of a core
// with no edges.
loaded_graph core_input(const rank_input& input, std::vector<uint32_t>& pairs, int threads);
