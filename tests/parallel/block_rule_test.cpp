// The static division of a loop among threads (block_rule.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "block_rule.h"

namespace {

std::vector<index_block> all_blocks(int64_t count, int64_t threads) {
    std::vector<index_block> blocks;
    for (int64_t j = 0; j < threads; ++j) blocks.push_back(static_block(count, threads, j));
    return blocks;
}

struct block_case {
    const char* what;
    int64_t count;
    int64_t threads;
    std::vector<std::pair<int64_t, int64_t>> blocks;  // thread j's begin and end
};

TEST(StaticBlock, WorkedExamples) {
    const block_case cases[] = {
        // 10 = 4 * 2 + 2: the first two threads take one vertex more (not
        // the last two, nor blocks of ceil(10 / 4) = 3 with a short last one)
        {"ten vertices over four threads", 10, 4, {{0, 3}, {3, 6}, {6, 8}, {8, 10}}},
        // 7 = 3 * 2 + 1: blocks of ceil(7 / 3) = 3 would give 3, 3, 1
        {"seven vertices over three threads", 7, 3, {{0, 3}, {3, 5}, {5, 7}}},
        // fewer vertices than threads: one each, then empty blocks at the end
        {"three vertices over eight threads", 3, 8, {{0, 1}, {1, 2}, {2, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}}},
    };
    for (const block_case& c : cases) {
        std::vector<std::pair<int64_t, int64_t>> got;
        for (const index_block& block : all_blocks(c.count, c.threads)) got.emplace_back(block.begin, block.end);
        EXPECT_EQ(got, c.blocks) << c.what;
    }
}

// Thread j takes q + 1 iterations when j < r, else q (q = N / T, r = N mod
// T), and the blocks follow each other in thread order from 0 to N.
void expect_static_tiling(int64_t count, int64_t threads) {
    const std::vector<index_block> blocks = all_blocks(count, threads);
    const int64_t q = count / threads;
    const int64_t r = count % threads;
    int64_t next = 0;
    for (int64_t j = 0; j < threads; ++j) {
        ASSERT_EQ(blocks[j].begin, next) << "N=" << count << " T=" << threads << " thread " << j;
        ASSERT_EQ(blocks[j].end - blocks[j].begin, q + (j < r ? 1 : 0))
            << "N=" << count << " T=" << threads << " thread " << j;
        next = blocks[j].end;
    }
    ASSERT_EQ(next, count) << "N=" << count << " T=" << threads;
}

TEST(StaticBlock, BlocksTileTheLoopInThreadOrder) {
    for (int64_t count = 0; count <= 200; ++count)
        for (int64_t threads = 1; threads <= 20; ++threads) expect_static_tiling(count, threads);
}

TEST(StaticBlock, ArcLoopOfTheLargestAdmittedGraph) {
    // m = 2^30 edges give 2^31 arcs, one more than a 32-bit count holds.
    for (int64_t threads : {1, 2, 7, 15, 16, 64}) expect_static_tiling(int64_t{1} << 31, threads);
    expect_static_tiling((int64_t{1} << 31) - 1, 15);
}

}  // namespace
