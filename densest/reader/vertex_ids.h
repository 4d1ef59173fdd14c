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

#include <cstddef>
#include <cstdint>
#include <vector>

// The ids of one block of the input: 4 bytes each while they fit in 32
// bits (as in most files), 8 once one does not.
class id_column {
public:
    void push_back(uint64_t id) {
        if (!wide_ && id > UINT32_MAX) widen();
        if (wide_) wide_ids_.push_back(id);
        else narrow_ids_.push_back(static_cast<uint32_t>(id));
    }
    // Drops the ids after the first `count`.
    void keep_first(size_t count) {
        if (count >= size()) return;
        if (wide_) wide_ids_.resize(count);
        else narrow_ids_.resize(count);
    }
    size_t size() const { return wide_ ? wide_ids_.size() : narrow_ids_.size(); }
    bool wide() const { return wide_; }
    const uint32_t* narrow_data() const { return narrow_ids_.data(); }
    uint32_t* narrow_data() { return narrow_ids_.data(); }
    // Gives back the memory past the ids kept (vertex_ids.cpp).
    void release_unused();
    uint64_t operator[](size_t i) const { return wide_ ? wide_ids_[i] : narrow_ids_[i]; }
    void release() {
        std::vector<uint32_t>().swap(narrow_ids_);
        std::vector<uint64_t>().swap(wide_ids_);
        wide_ = false;
    }

private:
    void widen() {
        wide_ids_.assign(narrow_ids_.begin(), narrow_ids_.end());
        std::vector<uint32_t>().swap(narrow_ids_);
        wide_ = true;
    }
    bool wide_ = false;
    std::vector<uint32_t> narrow_ids_;
    std::vector<uint64_t> wide_ids_;
};

// Replaces the ids of every chunk by dense ids (into `dense`, chunk by
// chunk, each `ids` chunk released once mapped) and returns the original
// id of each dense id, ascending. More than max_vertex_count distinct ids
// raise std::runtime_error.
std::vector<uint64_t> dense_ids(std::vector<id_column>& ids, std::vector<std::vector<int32_t>>& dense, int threads);
