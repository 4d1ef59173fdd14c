// How a parallel loop of N iterations is divided among T threads: thread j
// takes one consecutive block, the first N mod T threads one iteration more
// (the static schedule without a chunk size). Counts are 64-bit so that the
// 2^31 arcs of the largest admitted graph fit.
#pragma once

#include <cstdint>

struct index_block {
    int64_t begin;
    int64_t end;  // one past the last
};

inline index_block static_block(int64_t count, int64_t threads, int64_t thread) {
    const int64_t q = count / threads;
    const int64_t r = count % threads;
    if (thread < r) return {thread * (q + 1), thread * (q + 1) + q + 1};
    return {thread * q + r, thread * q + r + q};
}
