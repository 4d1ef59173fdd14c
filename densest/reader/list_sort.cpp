// Sorting a list by its length: insertion, comparison or radix sort.
#include "list_sort.h"

#include <algorithm>
#include <limits>

namespace {

void insertion_sort(int32_t* begin, int32_t* end) {
    // The start skips one element only when the range is non-empty, so an empty list never forms a
    // pointer past its end.
    for (int32_t* i = begin + (begin != end ? 1 : 0); i < end; ++i) {
        const int32_t value = *i;
        int32_t* j = i;
        for (; j > begin && j[-1] > value; --j) *j = j[-1];
        *j = value;
    }
}

// The distinct values of the sorted [begin, end), from `out` on (at or
// before `begin`, or outside the range).
size_t copy_unique(const int32_t* begin, const int32_t* end, int32_t* out) {
    int32_t* write = out;
    // The write position never overtakes the read position, so the output may overlap the input
    // when it starts at or before it.
    for (const int32_t* p = begin; p < end; ++p)
        if (write == out || write[-1] != *p) *write++ = *p;
    return static_cast<size_t>(write - out);
}

}  // namespace

list_sorter::list_sorter(int32_t largest) {
    int bits = 1;
    while (bits < 31 && (uint32_t{1} << bits) <= static_cast<uint32_t>(std::max(largest, 0))) ++bits;
    // Rounds up to the fewest passes of at most 11 bits, then spreads the bits evenly. A largest
    // value of 1000000 needs 20 bits, giving 2 passes of 10; 31 bits give 3 passes of 11. Radix
    // sorting ignores bits above these, so larger values would be misordered.
    passes_ = (bits + 10) / 11;
    digit_bits_ = (bits + passes_ - 1) / passes_;
    counts_.assign(static_cast<size_t>(passes_) << digit_bits_, 0);
}

int32_t* list_sorter::radix_sort(int32_t* begin, int32_t* end) {
    const size_t size = static_cast<size_t>(end - begin);
    if (buffer_.size() < size) buffer_.resize(size);
    const size_t digits = size_t{1} << digit_bits_;
    const uint32_t mask = static_cast<uint32_t>(digits - 1);
    // 1. Every pass's digit counts in one read.
    std::fill(counts_.begin(), counts_.end(), 0);
    // Scattering only reorders the values, so counts taken from the original order hold for later
    // passes too.
    for (const int32_t* p = begin; p < end; ++p) {
        const uint32_t value = static_cast<uint32_t>(*p);
        for (int pass = 0; pass < passes_; ++pass)
            ++counts_[(static_cast<size_t>(pass) << digit_bits_) + ((value >> (pass * digit_bits_)) & mask)];
    }
    // 2. Each pass scatters by its digit, from the lowest; a pass whose
    //    digit is the same for all values is skipped.
    int32_t* from = begin;
    int32_t* to = buffer_.data();
    for (int pass = 0; pass < passes_; ++pass) {
        uint32_t* count = counts_.data() + (static_cast<size_t>(pass) << digit_bits_);
        const int shift = pass * digit_bits_;
        // Reading the first value requires a non-empty list, which the caller's lower size bound
        // ensures. Skipping also leaves the two arrays unswapped.
        if (count[(static_cast<uint32_t>(*from) >> shift) & mask] == size) continue;
        uint32_t start = 0;
        // Turns counts into starting positions: 3, 0, 2 becomes 0, 3, 3.
        for (size_t d = 0; d < digits; ++d) {
            const uint32_t c = count[d];
            count[d] = start;
            start += c;
        }
        // Reading forwards and advancing each position keeps equal digits in order, which
        // preserves the work of the lower-digit passes.
        for (const int32_t* p = from; p < from + size; ++p) to[count[(static_cast<uint32_t>(*p) >> shift) & mask]++] = *p;
        std::swap(from, to);
    }
    // An odd number of scatters leaves the result in the buffer, an even number in the caller's
    // range.
    return from;
}

size_t list_sorter::sort_unique(int32_t* begin, int32_t* end, int32_t* out) {
    const size_t size = static_cast<size_t>(end - begin);
    if (size < insertion_below) {
        insertion_sort(begin, end);
    } else if (size < radix_from || size > radix_up_to) {
        std::sort(begin, end);
    } else {
        const int32_t* sorted = radix_sort(begin, end);
        return copy_unique(sorted, sorted + size, out);
    }
    return copy_unique(begin, end, out);
}

template <class Weight>
size_t weighted_list_sorter<Weight>::sort_unique(const int32_t* neighbours, const Weight* weights, size_t size,
                                                 int32_t* out_neighbours, Weight* out_weights, bool& fits) {
    if (buffer_.size() < size) buffer_.resize(size);
    using entry = std::pair<int32_t, Weight>;
    entry* begin = buffer_.data();
    entry* end = begin + size;
    // Copying every entry first lets the outputs overwrite the input arrays.
    for (size_t i = 0; i < size; ++i) begin[i] = entry(neighbours[i], weights[i]);
    // By neighbour alone: the order among a neighbour's weights does not
    // change their sum.
    const auto before = [](const entry& a, const entry& b) { return a.first < b.first; };
    if (size < list_sorter::insertion_below) {
        for (entry* i = begin + (size != 0 ? 1 : 0); i < end; ++i) {
            const entry value = *i;
            entry* j = i;
            for (; j > begin && j[-1].first > value.first; --j) *j = j[-1];
            *j = value;
        }
    } else {
        std::sort(begin, end, before);
    }
    size_t written = 0;
    for (const entry* p = begin; p < end;) {
        const int32_t v = p->first;
        uint64_t sum = 0;  // the graph's total fits 62 bits
        // Entries (5,2), (3,1), (5,4) come out as (3,1), (5,6).
        for (; p < end && p->first == v; ++p) sum += p->second;
        // The flag is only ever cleared here, so one flag can cover many lists if the caller sets
        // it to true first.
        if (sum > std::numeric_limits<Weight>::max()) fits = false;
        out_neighbours[written] = v;
        out_weights[written] = static_cast<Weight>(sum);
        ++written;
    }
    return written;
}

// The template's body is visible only here, so another weight type needs its own instantiation
// beside these.
template class weighted_list_sorter<uint32_t>;
template class weighted_list_sorter<uint64_t>;
