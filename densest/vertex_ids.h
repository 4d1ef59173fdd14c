// Dense vertex ids for the ids an input writes: 0, 1, ... in ascending
// order of the original ids, whatever their size, on all threads. Memory
// follows the ids present, never their size.
//
// Ids that are small next to their number (below twice the endpoints, as
// in most files) go through a table indexed by id: one pass marks the ids
// present, a prefix sum numbers them, one pass maps. Others are sorted:
// each chunk's distinct ids, then all of them, and each id is found by
// binary search.
#pragma once

#include <cstdint>
#include <vector>

// Replaces the ids of every chunk by dense ids (into `dense`, chunk by
// chunk, each `ids` chunk released once mapped) and returns the original
// id of each dense id, ascending. More than max_vertex_count distinct ids
// raise std::runtime_error.
std::vector<uint64_t> dense_ids(std::vector<std::vector<uint64_t>>& ids, std::vector<std::vector<int32_t>>& dense,
                                int threads);
