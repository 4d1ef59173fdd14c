// Vertex numbers for integer edge columns (see edge_records.h).
//
// One pass finds the range of the ids, a second writes the records: either
// the ids themselves, or dense numbers from a hash table keyed by the ids'
// 64-bit patterns (signed and unsigned ids of the same bits never meet in
// one array, so the patterns tell ids apart exactly).
#include "edge_records.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace {

// Vertex numbers are 32-bit signed.
constexpr uint64_t most_vertices = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());

template <class T>
bool is_negative(T value) {
    if constexpr (std::is_signed_v<T>)
        return value < 0;
    else
        return false;
}

template <class T>
T value_at(const id_column& column, int64_t row) {
    T value;
    std::memcpy(&value, column.base + row * column.stride, sizeof value);
    return value;
}

// Dense numbers in the order of first appearance: open addressing with
// linear probing over the ids' bit patterns, doubled when half full.
class first_appearance {
public:
    int32_t number_of(uint64_t id) {
        if (2 * (labels_.size() + 1) > slots_.size()) grow();
        size_t slot = home(id);
        while (slots_[slot] >= 0) {
            if (labels_[static_cast<size_t>(slots_[slot])] == id) return slots_[slot];
            slot = (slot + 1) & mask_;
        }
        if (labels_.size() >= most_vertices)
            throw std::runtime_error("more than " + std::to_string(most_vertices) + " distinct vertex ids");
        slots_[slot] = static_cast<int32_t>(labels_.size());
        labels_.push_back(id);
        return slots_[slot];
    }
    std::vector<uint64_t> take_labels() { return std::move(labels_); }

private:
    std::vector<int32_t> slots_;  // -1: empty; else a vertex number
    std::vector<uint64_t> labels_;
    size_t mask_ = 0;
    int shift_ = 64;

    size_t home(uint64_t id) const { return static_cast<size_t>((id * 0x9E3779B97F4A7C15ull) >> shift_) & mask_; }

    void grow() {
        const size_t size = slots_.empty() ? 1024 : 2 * slots_.size();
        slots_.assign(size, -1);
        mask_ = size - 1;
        shift_ = 64 - __builtin_ctzll(size);
        for (size_t u = 0; u < labels_.size(); ++u) {
            size_t slot = home(labels_[u]);
            while (slots_[slot] >= 0) slot = (slot + 1) & mask_;
            slots_[slot] = static_cast<int32_t>(u);
        }
    }
};

template <class T>
numbered_edges number_as(const id_columns& ids) {
    using wide = std::conditional_t<std::is_signed_v<T>, int64_t, uint64_t>;
    numbered_edges out;
    out.signed_labels = std::is_signed_v<T>;
    if (ids.rows == 0) return out;
    wide low = std::numeric_limits<wide>::max();
    wide high = std::numeric_limits<wide>::lowest();
    for (const id_column& column : {ids.first, ids.second})
        for (int64_t r = 0; r < ids.rows; ++r) {
            const wide v = static_cast<wide>(value_at<T>(column, r));
            if (v < low) low = v;
            if (v > high) high = v;
        }
    out.records.resize(2 * static_cast<size_t>(ids.rows));
    const uint64_t dense_limit = 4 * static_cast<uint64_t>(ids.rows) + 1024;
    if (!is_negative(low) && static_cast<uint64_t>(high) < std::min(dense_limit, most_vertices)) {
        out.n = static_cast<int64_t>(high) + 1;
        out.absent.assign(static_cast<size_t>(out.n), 1);
        for (int64_t r = 0; r < ids.rows; ++r) {
            const auto u = static_cast<int32_t>(value_at<T>(ids.first, r));
            const auto v = static_cast<int32_t>(value_at<T>(ids.second, r));
            out.records[2 * static_cast<size_t>(r)] = u;
            out.records[2 * static_cast<size_t>(r) + 1] = v;
            out.absent[static_cast<size_t>(u)] = 0;
            out.absent[static_cast<size_t>(v)] = 0;
        }
        if (std::find(out.absent.begin(), out.absent.end(), 1) == out.absent.end()) out.absent.clear();
        return out;
    }
    first_appearance numbers;
    for (int64_t r = 0; r < ids.rows; ++r) {
        const wide u = static_cast<wide>(value_at<T>(ids.first, r));
        const wide v = static_cast<wide>(value_at<T>(ids.second, r));
        out.records[2 * static_cast<size_t>(r)] = numbers.number_of(static_cast<uint64_t>(u));
        out.records[2 * static_cast<size_t>(r) + 1] = numbers.number_of(static_cast<uint64_t>(v));
    }
    out.labels = numbers.take_labels();
    out.n = static_cast<int64_t>(out.labels.size());
    return out;
}

template <class T>
numbered_edges indices_as(const id_columns& ids, int64_t n) {
    numbered_edges out;
    out.n = n;
    out.records.resize(2 * static_cast<size_t>(ids.rows));
    for (int64_t r = 0; r < ids.rows; ++r) {
        for (int k = 0; k < 2; ++k) {
            const T value = value_at<T>(k == 0 ? ids.first : ids.second, r);
            if (is_negative(value) || static_cast<uint64_t>(value) >= static_cast<uint64_t>(n))
                throw std::runtime_error("row " + std::to_string(r) + ": vertex index " + std::to_string(+value) +
                                         " is outside [0, " + std::to_string(n) + ")");
            out.records[2 * static_cast<size_t>(r) + static_cast<size_t>(k)] = static_cast<int32_t>(value);
        }
    }
    return out;
}

// Calls body<T>() for the integer type of the columns.
template <template <class> class Body, class... Args>
numbered_edges by_type(const id_columns& ids, Args... args) {
    switch (ids.item_size) {
        case 1:
            return ids.is_signed ? Body<int8_t>::run(ids, args...) : Body<uint8_t>::run(ids, args...);
        case 2:
            return ids.is_signed ? Body<int16_t>::run(ids, args...) : Body<uint16_t>::run(ids, args...);
        case 4:
            return ids.is_signed ? Body<int32_t>::run(ids, args...) : Body<uint32_t>::run(ids, args...);
        case 8:
            return ids.is_signed ? Body<int64_t>::run(ids, args...) : Body<uint64_t>::run(ids, args...);
        default:
            break;
    }
    throw std::invalid_argument("integers of " + std::to_string(ids.item_size) + " bytes are not supported");
}

template <class T>
struct number_body {
    static numbered_edges run(const id_columns& ids) { return number_as<T>(ids); }
};
template <class T>
struct indices_body {
    static numbered_edges run(const id_columns& ids, int64_t n) { return indices_as<T>(ids, n); }
};

}  // namespace

numbered_edges number_edges(const id_columns& ids) { return by_type<number_body>(ids); }

numbered_edges number_indices(const id_columns& ids, int64_t n) {
    if (n < 0 || static_cast<uint64_t>(n) > most_vertices)
        throw std::runtime_error("a graph of " + std::to_string(n) + " vertices: at most " +
                                 std::to_string(most_vertices) + " are supported");
    return by_type<indices_body>(ids, n);
}
