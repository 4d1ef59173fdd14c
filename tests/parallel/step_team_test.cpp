// The peeling's team of threads: every step's work done exactly once by the
// calls that start, each call with its own index below the number asked
// for, and nothing of a step left running when run() returns (the next
// step reuses the same counters; under ThreadSanitizer this is also the race
// check of the team's hand-overs).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "sanitized_build.h"
#include "step_team.h"
#include "thread_limit.h"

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

// A team asked for more threads than the address space has room for the
// stacks of (the graph took the rest): the threads that can be started make
// a smaller team, which still does every step's work, and the team ends
// cleanly. A thread that failed to start must neither end the process nor
// leave the ones started before it waiting forever.
#ifndef DSG_SANITIZED
// In a child process: room for two or three more stacks of the usual 8 MiB
// (nine of 2 MiB), a team of 16 asked.
[[noreturn]] void run_a_team_without_room_for_its_stacks() {
    ::alarm(30);  // a team that waits forever fails by this signal
    const uint64_t limit = address_space_in_use() + (uint64_t{20} << 20);
    const rlimit capped{limit, limit};
    if (::setrlimit(RLIMIT_AS, &capped) != 0) std::_Exit(2);
    int threads = 0;
    int pieces_done = 0;
    {
        step_team team(16);
        threads = team.threads();
        for (int step = 0; step < 100; ++step) {
            std::atomic<int> next{0};
            std::atomic<int> done{0};
            team.run(16, [&](int) {
                while (next.fetch_add(1) < 64) done.fetch_add(1);
            });
            pieces_done += done.load();
        }
    }
    std::fprintf(stderr, "%d threads, %d pieces\n", threads, pieces_done);
    std::_Exit(threads >= 1 && threads < 16 && pieces_done == 100 * 64 ? 0 : 1);
}

TEST(StepTeamDeathTest, ThreadsWithoutRoomForTheirStacksMakeASmallerTeam) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_a_team_without_room_for_its_stacks(), testing::ExitedWithCode(0), "threads, 6400 pieces");
}
#endif

}  // namespace
