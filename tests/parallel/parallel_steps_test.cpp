// The prefix sums on threads give the serial sums at every thread count,
// for sizes around the pieces the array is cut into (one, a piece, a
// piece and one more, many pieces with a partial last one).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "parallel_steps.h"

namespace {

std::vector<int64_t> values_of(size_t size) {
    std::vector<int64_t> values(size);
    uint64_t state = 12345;
    for (int64_t& value : values) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        value = static_cast<int64_t>(state >> 40) - (int64_t{1} << 23);  // negative ones too
    }
    return values;
}

TEST(ParallelStepsTest, PrefixSumsMatchTheSerialSumsAtEveryThreadCount) {
    const size_t piece = size_t{1} << 16;
    for (const size_t size : {size_t{0}, size_t{1}, piece - 1, piece, piece + 1, 5 * piece + 17, size_t{1} << 20}) {
        const std::vector<int64_t> values = values_of(size);
        std::vector<int64_t> inclusive(size);
        std::vector<int64_t> exclusive(size);
        int64_t running = 0;
        for (size_t i = 0; i < size; ++i) {
            exclusive[i] = running;
            running += values[i];
            inclusive[i] = running;
        }
        for (const int threads : {1, 2, 3, 8, 16}) {
            SCOPED_TRACE(std::to_string(size) + " values, " + std::to_string(threads) + " threads");
            std::vector<int64_t> a = values;
            inclusive_prefix_sum(a.data(), a.size(), threads);
            EXPECT_EQ(a, inclusive);
            a = values;
            exclusive_prefix_sum(a.data(), a.size(), threads);
            EXPECT_EQ(a, exclusive);
        }
    }
}

}  // namespace
