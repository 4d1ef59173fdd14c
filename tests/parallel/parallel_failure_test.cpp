// parallel_failure: an exception thrown by a piece of work on any thread
// of a region is thrown again after the region, on the calling thread,
// with its own type and message; with none, nothing is thrown.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <string>

#include "parallel_failure.h"

namespace {

// Runs `pieces` pieces on `threads` threads; piece `failing` (if any)
// throws what `fail` throws. Returns how many pieces ran.
template <class Fail>
int run_region(int threads, int pieces, int failing, Fail fail, parallel_failure& failure) {
    std::atomic<int> ran{0};
#pragma omp parallel for num_threads(threads) schedule(static, 1)
    for (int k = 0; k < pieces; ++k) {
        failure.run([&] {
            ran.fetch_add(1, std::memory_order_relaxed);
            if (k == failing) fail();
        });
    }
    return ran.load();
}

TEST(ParallelFailureTest, TheExceptionOfAPieceLeavesAfterTheRegion) {
    for (const int threads : {1, 2, 4}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        {
            parallel_failure failure;
            run_region(threads, 64, 37, [] { throw std::bad_alloc(); }, failure);
            EXPECT_TRUE(failure.failed());
            EXPECT_THROW(failure.rethrow(), std::bad_alloc);
        }
        {
            parallel_failure failure;
            run_region(threads, 64, 5, [] { throw std::runtime_error("record 6: bad"); }, failure);
            try {
                failure.rethrow();
                ADD_FAILURE() << "nothing thrown";
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "record 6: bad");
            }
        }
        {
            parallel_failure failure;
            EXPECT_EQ(run_region(threads, 64, -1, [] {}, failure), 64);
            EXPECT_FALSE(failure.failed());
            EXPECT_NO_THROW(failure.rethrow());
        }
    }
}

// The pieces after a failure are not started: on one thread, in order.
TEST(ParallelFailureTest, PiecesAfterAFailureAreSkipped) {
    parallel_failure failure;
    EXPECT_EQ(run_region(1, 64, 3, [] { throw std::bad_alloc(); }, failure), 4);
}

}  // namespace
