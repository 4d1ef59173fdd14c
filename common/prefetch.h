// Software prefetching for the loops that reach arrays at random through
// the lists (arc records, weights, keys, list bounds). A loop walking a
// sequence fetches, prefetch_distance steps ahead, the element that step
// will use; where that element's address needs a value loaded first (a list
// bound, a write cursor), the value is fetched twice as far ahead as the
// element. The peeling scans look a quarter as far (utilities.cpp says
// why). The distance hides a miss to memory at the pace of these loops and
// is tuned here, in one place, with bench/dsg_micro_bench.
#pragma once

#include <cstdint>

constexpr int64_t prefetch_distance = 32;

// Hints only: a prefetch never faults and changes no value.
template <class T>
inline void prefetch_for_read(const T* address) {
    __builtin_prefetch(address, 0);
}
template <class T>
inline void prefetch_for_write(const T* address) {
    __builtin_prefetch(address, 1);
}
