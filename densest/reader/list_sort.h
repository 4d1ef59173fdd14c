// Sorting one neighbour list and dropping its repeats, in the way that
// suits its length: insertion sort for the short lists that most vertices
// have, std::sort for the few entries more, and a least-significant-digit
// radix sort (two or three passes over digits of up to 11 bits) from about
// a hundred entries on, where it beats the comparison sort even with its
// counts to clear (measured on R-MAT lists); above a cap the radix sort's
// buffer would be too large and std::sort takes them again. Every way gives the
// same ascending list without repeats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class list_sorter {
public:
    static constexpr size_t insertion_below = 24;
    static constexpr size_t radix_from = 128;
    static constexpr size_t radix_up_to = size_t{1} << 22;  // 16 MiB of buffer

    // For lists of values in [0, largest].
    explicit list_sorter(int32_t largest);

    // Sorts [begin, end) and writes its distinct values, ascending, from
    // `out` (at or before `begin`); returns how many.
    size_t sort_unique(int32_t* begin, int32_t* end, int32_t* out);

private:
    // Sorts [begin, end) by radix; the result is in [begin, end) or in the
    // buffer, whichever is returned.
    int32_t* radix_sort(int32_t* begin, int32_t* end);

    int passes_ = 1;
    int digit_bits_ = 1;
    std::vector<int32_t> buffer_;
    std::vector<uint32_t> counts_;
};

// A list of (neighbour, weight) entries, held in two arrays, sorted by
// neighbour with each neighbour kept once and the sum of its weights. The
// entries are sorted as pairs in a buffer: insertion sort for the short
// lists, std::sort for the rest.
template <class Weight>
class weighted_list_sorter {
public:
    // Sorts the `size` entries at (neighbours, weights) and writes the
    // distinct neighbours, ascending, each with the sum of its weights,
    // from (out_neighbours, out_weights), at or before the input; returns
    // how many. A sum past Weight's range clears `fits`.
    size_t sort_unique(const int32_t* neighbours, const Weight* weights, size_t size, int32_t* out_neighbours,
                       Weight* out_weights, bool& fits);

private:
    std::vector<std::pair<int32_t, Weight>> buffer_;
};

extern template class weighted_list_sorter<uint32_t>;
extern template class weighted_list_sorter<uint64_t>;
