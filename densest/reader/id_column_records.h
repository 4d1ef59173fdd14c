// Id columns handed to the graph builder as its records, without a copy.
// The ids must already be vertex ids, below the vertex count (at most
// 2^31 - 1), as a native file's are; such a column is narrow (a column
// widens only for an id above 2^32), and its 32-bit ids are the int32_t
// values the builder takes, read in place.
#pragma once

#include <stdexcept>
#include <utility>
#include <vector>

#include "graph_builder.h"
#include "vertex_ids.h"

// The pairs of a narrow column of vertex ids, read in place: an id below
// 2^31 has the same value as int32_t, and the two types may alias.
inline const int32_t* vertex_id_pairs(const id_column& ids) { return reinterpret_cast<const int32_t*>(ids.narrow_data()); }

class id_column_records : public record_chunks {
public:
    explicit id_column_records(std::vector<id_column> columns) : columns_(std::move(columns)) {
        for (const id_column& ids : columns_)
            if (ids.wide()) throw std::invalid_argument("id_column_records: an id above 2^32 is no vertex id");
    }

    size_t count() const override { return columns_.size(); }
    const int32_t* pairs_of(size_t k, std::vector<int32_t>&, size_t& pairs) const override {
        pairs = columns_[k].size() / 2;
        return vertex_id_pairs(columns_[k]);
    }
    void release() override { std::vector<id_column>().swap(columns_); }
    int32_t* held_pairs(size_t k, size_t& pairs) override {
        pairs = columns_[k].size() / 2;
        return reinterpret_cast<int32_t*>(columns_[k].narrow_data());
    }
    bool held() const override { return true; }
    void keep_pairs(size_t k, size_t pairs) override {
        columns_[k].keep_first(2 * pairs);
        columns_[k].release_unused();
    }

private:
    std::vector<id_column> columns_;
};
