// Vertex numbers for integer edge columns (see edge_records.h).
//
// One parallel pass finds the range of the ids (or the first index out of
// range); ids as they are then need nothing more until the graph builder
// reads the rows. Dense numbers come from a hash table keyed by the ids'
// 64-bit patterns (signed and unsigned ids of the same bits never meet in
// one array, so the patterns tell ids apart exactly).
#include "edge_records.h"

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "parallel_failure.h"

namespace {

// Vertex numbers are 32-bit signed.
constexpr uint64_t most_vertices = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());

template <class T>
bool is_negative(T value) {
    // The comparison exists only for signed types, so callers can test an id of any column type
    // with the same expression.
    if constexpr (std::is_signed_v<T>)
        return value < 0;
    else
        return false;
}

template <class T>
T value_at(const id_column& column, int64_t row) {
    T value;
    // A stride may put a value at an address not aligned for T, and the memory is known only as
    // bytes, so the value is copied out rather than read through a cast pointer.
    std::memcpy(&value, column.base + row * column.stride, sizeof value);
    return value;
}

// Calls Body<T>::run(args...) for the integer type of the columns.
template <template <class> class Body, class... Args>
auto by_type(const id_columns& ids, Args&&... args) {
    switch (ids.item_size) {
        case 1:
            return ids.is_signed ? Body<int8_t>::run(ids, args...) : Body<uint8_t>::run(ids, args...);
        case 2:
            return ids.is_signed ? Body<int16_t>::run(ids, args...) : Body<uint16_t>::run(ids, args...);
        case 4:
            return ids.is_signed ? Body<int32_t>::run(ids, args...) : Body<uint32_t>::run(ids, args...);
        case 8:
            // Eight-byte ids leave the switch for the return after it. The return type is deduced,
            // so a Body's run must return the same type for every T.
            break;
        default:
            throw std::invalid_argument("integers of " + std::to_string(ids.item_size) + " bytes are not supported");
    }
    return ids.is_signed ? Body<int64_t>::run(ids, args...) : Body<uint64_t>::run(ids, args...);
}

// Dense numbers in the order of first appearance: open addressing with
// linear probing over the ids' bit patterns, doubled when half full.
class first_appearance {
public:
    int32_t number_of(uint64_t id) {
        // Growing before the probe keeps at least half the slots empty, which is what ends the
        // loop below. With 1024 slots the 512th id still fits (2 * 512 = 1024); the next call
        // doubles the table, even for an id already known. The first call always grows, so home()
        // never shifts by the initial 64.
        if (2 * (labels_.size() + 1) > slots_.size()) grow();
        size_t slot = home(id);
        while (slots_[slot] >= 0) {
            // A slot holds only a vertex number; the id itself is compared through labels_, so ids
            // that share a home slot stay apart.
            if (labels_[static_cast<size_t>(slots_[slot])] == id) return slots_[slot];
            slot = (slot + 1) & mask_;
        }
        // Only a new id gets here. The check comes before the cast, so the largest number given is
        // 2^31 - 2 and -1 stays free to mean an empty slot.
        if (labels_.size() >= most_vertices)
            throw std::runtime_error("more than " + std::to_string(most_vertices) + " distinct vertex ids");
        slots_[slot] = static_cast<int32_t>(labels_.size());
        labels_.push_back(id);
        return slots_[slot];
    }
    // Ends the use of the table: its slots still refer to the labels moved out, so number_of must
    // not be called afterwards.
    std::vector<uint64_t> take_labels() { return std::move(labels_); }

private:
    std::vector<int32_t> slots_;  // -1: empty; else a vertex number
    std::vector<uint64_t> labels_;
    size_t mask_ = 0;
    int shift_ = 64;

    // The product wraps modulo 2^64 and its top bits pick the slot: 1024 slots give a shift of 54,
    // leaving 10 bits, 0 to 1023.
    size_t home(uint64_t id) const { return static_cast<size_t>((id * 0x9E3779B97F4A7C15ull) >> shift_) & mask_; }

    void grow() {
        // The size stays a power of two, which both the mask and the shift derived from its
        // trailing zeros depend on.
        const size_t size = slots_.empty() ? 1024 : 2 * slots_.size();
        slots_.assign(size, -1);
        mask_ = size - 1;
        shift_ = 64 - __builtin_ctzll(size);
        // The table is rebuilt from labels_ alone. They are distinct, so each needs only the next
        // empty slot and no comparison.
        for (size_t u = 0; u < labels_.size(); ++u) {
            size_t slot = home(labels_[u]);
            while (slots_[slot] >= 0) slot = (slot + 1) & mask_;
            slots_[slot] = static_cast<int32_t>(u);
        }
    }
};

template <class T>
struct number_body {
    static numbering run(const id_columns& ids, int threads) {
        using wide = std::conditional_t<std::is_signed_v<T>, int64_t, uint64_t>;
        numbering out;
        out.ids = ids;
        out.signed_labels = std::is_signed_v<T>;
        // Without rows, low and high would keep their starting extremes, so the empty graph
        // returns here with n = 0.
        if (ids.rows == 0) return out;
        wide low = std::numeric_limits<wide>::max();
        wide high = std::numeric_limits<wide>::lowest();
#pragma omp parallel for num_threads(threads) schedule(static) reduction(min : low) reduction(max : high)
        for (int64_t r = 0; r < ids.rows; ++r) {
            const wide u = static_cast<wide>(value_at<T>(ids.first, r));
            const wide v = static_cast<wide>(value_at<T>(ids.second, r));
            low = std::min(low, std::min(u, v));
            high = std::max(high, std::max(u, v));
        }
        // Bounds the isolated vertices that keeping the ids can create. For 10 rows the limit is
        // 1064: a largest id of 1063 stays in place with n = 1064, while 1064 leads to dense
        // numbering.
        const uint64_t dense_limit = 4 * static_cast<uint64_t>(ids.rows) + 1024;
        // Once low is known not to be negative, high is not either, and its cast keeps its value.
        // The strict comparison with most_vertices keeps n = high + 1 within 32 signed bits.
        if (!is_negative(low) && static_cast<uint64_t>(high) < std::min(dense_limit, most_vertices)) {
            out.in_place = true;
            out.n = static_cast<int64_t>(high) + 1;
            return out;
        }
        // This pass is serial because the numbers depend on row order, first column before second.
        // Signed rows (7, -3), (-3, 9) give records 0, 1, 1, 2 and labels 7, -3, 9.
        first_appearance numbers;
        out.records.resize(2 * static_cast<size_t>(ids.rows));
        for (int64_t r = 0; r < ids.rows; ++r) {
            // Widening first extends the sign, so a narrow -1 gets the same 64-bit pattern as an
            // int64 -1, as signed_labels promises.
            const auto u = static_cast<wide>(value_at<T>(ids.first, r));
            const auto v = static_cast<wide>(value_at<T>(ids.second, r));
            out.records[2 * static_cast<size_t>(r)] = numbers.number_of(static_cast<uint64_t>(u));
            out.records[2 * static_cast<size_t>(r) + 1] = numbers.number_of(static_cast<uint64_t>(v));
        }
        out.labels = numbers.take_labels();
        out.n = static_cast<int64_t>(out.labels.size());
        return out;
    }
};

template <class T>
struct check_body {
    // The first row with a value outside [0, n), and that value, or -1.
    static std::pair<int64_t, std::string> run(const id_columns& ids, int64_t n, int threads) {
        // Needs n >= 0, which number_indices checks first. Comparing as unsigned also handles
        // uint64 values beyond the int64 range.
        const auto outside = [n](T value) {
            return is_negative(value) || static_cast<uint64_t>(value) >= static_cast<uint64_t>(n);
        };
        // The maximum stands for no bad row. The min reduction yields the earliest one whatever
        // the number of threads.
        int64_t first_bad = std::numeric_limits<int64_t>::max();
#pragma omp parallel for num_threads(threads) schedule(static) reduction(min : first_bad)
        for (int64_t r = 0; r < ids.rows; ++r)
            if (outside(value_at<T>(ids.first, r)) || outside(value_at<T>(ids.second, r)))
                first_bad = std::min(first_bad, r);
        if (first_bad == std::numeric_limits<int64_t>::max()) return {-1, ""};
        const T u = value_at<T>(ids.first, first_bad);
        // When both values are outside, the first column's is reported: row (9, 12) with n = 5
        // gives 9.
        return {first_bad, std::to_string(+(outside(u) ? u : value_at<T>(ids.second, first_bad)))};
    }
};

template <class T>
struct convert_body {
    // The narrowing casts rely on the range checks made when the rows were numbered. Input rows
    // start at `first`, but output starts at out[0].
    static int run(const id_columns& ids, int64_t first, int64_t count, int32_t* out) {
        for (int64_t r = 0; r < count; ++r) {
            out[2 * r] = static_cast<int32_t>(value_at<T>(ids.first, first + r));
            out[2 * r + 1] = static_cast<int32_t>(value_at<T>(ids.second, first + r));
        }
        return 0;
    }
};

template <class T>
struct occurring_body {
    static int run(const id_columns& ids, std::vector<char>& isolated, int threads) {
        // Few vertices occur only in self-loops: each thread lists the ones
        // it meets, and they are cleared afterwards, on one thread.
        std::vector<std::vector<int64_t>> met(static_cast<size_t>(std::max(threads, 1)));
        // No exception may leave an OpenMP region, and push_back can run out of memory, so it runs
        // through `failure`.
        parallel_failure failure;
#pragma omp parallel num_threads(threads)
        {
            std::vector<int64_t>& mine = met[static_cast<size_t>(omp_get_thread_num())];
#pragma omp for schedule(static)
            for (int64_t r = 0; r < ids.rows; ++r)
                for (const id_column& column : {ids.first, ids.second}) {
                    const auto u = static_cast<size_t>(value_at<T>(column, r));
                    // The flags are only read inside the region, so the threads do not race. A
                    // vertex may be listed more than once; clearing it again changes nothing.
                    if (isolated[u]) failure.run([&] { mine.push_back(static_cast<int64_t>(u)); });
                }
        }
        // Comes before the clearing, so a failure leaves `isolated` untouched.
        failure.rethrow();
        for (const std::vector<int64_t>& list : met)
            for (const int64_t u : list) isolated[static_cast<size_t>(u)] = 0;
        return 0;
    }
};

}  // namespace

numbering number_edges(const id_columns& ids, int threads) { return by_type<number_body>(ids, threads); }

numbering number_indices(const id_columns& ids, int64_t n, int threads) {
    // Checked before the rows, whose test casts n to unsigned. n = 0 passes, and then any row at
    // all is refused.
    if (n < 0 || static_cast<uint64_t>(n) > most_vertices)
        throw std::runtime_error("a graph of " + std::to_string(n) + " vertices: at most " +
                                 std::to_string(most_vertices) + " are supported");
    const auto [row, value] = by_type<check_body>(ids, n, threads);
    if (row >= 0)
        throw std::runtime_error("row " + std::to_string(row) + ": vertex index " + value + " is outside [0, " +
                                 std::to_string(n) + ")");
    numbering out;
    out.ids = ids;
    out.n = n;
    out.in_place = true;
    return out;
}

const int32_t* vertex_numbers(const numbering& numbered, int64_t first, int64_t count, int32_t* out) {
    // Dense records are already packed two per row, so `out` stays unused and the pointer lives
    // only as long as `numbered`.
    if (!numbered.in_place) return numbered.records.data() + 2 * first;
    const id_columns& ids = numbered.ids;
    // Every id is below 2^31 here, so 32-bit pairs read as int32 whatever their sign.
    if (ids.item_size == 4 && ids.first.stride == 8 && ids.second.base == ids.first.base + 4 &&
        reinterpret_cast<uintptr_t>(ids.first.base) % alignof(int32_t) == 0)
        return reinterpret_cast<const int32_t*>(ids.first.base) + 2 * first;
    // Other layouts and widths are copied into `out`, so threads calling at once each need their
    // own buffer.
    by_type<convert_body>(ids, first, count, out);
    return out;
}

void clear_occurring(const numbering& numbered, std::vector<char>& isolated, int threads) {
    // The flags are indexed by the raw ids, not by dense numbers, so this is valid only when
    // `in_place` is set and `isolated` has n entries.
    by_type<occurring_body>(numbered.ids, isolated, threads);
}
