// The peeling's team of threads: every step's work done exactly once by the
// calls that start, each call with its own index below the number asked
// for, and nothing of a step left running when run() returns (the next
// step reuses the same counters; under ThreadSanitizer this is also the race
// check of the team's hand-overs).
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "step_team.h"

namespace {

TEST(StepTeam, EachStepIsDoneOnceByTheCallsThatStartAndFinishedOnReturn) {
    for (const int threads : {1, 2, 4, 16}) {
        step_team team(threads);
        EXPECT_EQ(team.threads(), threads);
        constexpr int pieces = 64;
        std::vector<int> done(pieces, 0);  // written by the calls, read after run()
        for (int step = 0; step < 300; ++step) {
            const int wanted = 1 + step % threads;
            std::atomic<int> next{0};
            std::vector<std::atomic<int>> index_used(static_cast<size_t>(wanted));
            bool index_in_range = true;
            std::atomic<bool> out_of_range{false};
            team.run(wanted, [&](int i) {
                if (i < 0 || i >= wanted) {
                    out_of_range.store(true);
                    return;
                }
                index_used[static_cast<size_t>(i)].fetch_add(1);
                for (int p; (p = next.fetch_add(1)) < pieces;) done[static_cast<size_t>(p)] += 1;
            });
            index_in_range = !out_of_range.load();
            ASSERT_TRUE(index_in_range) << threads << " threads, step " << step;
            ASSERT_EQ(index_used[0].load(), 1) << "the caller works as index 0";
            for (const std::atomic<int>& used : index_used) ASSERT_LE(used.load(), 1);
            for (int p = 0; p < pieces; ++p) ASSERT_EQ(done[static_cast<size_t>(p)], step + 1) << "piece " << p;
        }
    }
}

}  // namespace
