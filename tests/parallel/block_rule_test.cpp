// The static division of a loop among threads (block_rule.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "block_rule.h"

namespace {

std::vector<index_block> all_blocks(int64_t count, int64_t threads) {
    std::vector<index_block> blocks;
    for (int64_t j = 0; j < threads; ++j) blocks.push_back(static_block(count, threads, j));
    return blocks;
}

TEST(StaticBlock, TenVerticesOverFourThreads) {
    // 10 = 4 * 2 + 2: the first two threads take one vertex more.
    const std::vector<index_block> blocks = all_blocks(10, 4);
    const int64_t expected[4][2] = {{0, 3}, {3, 6}, {6, 8}, {8, 10}};
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(blocks[j].begin, expected[j][0]) << "thread " << j;
        EXPECT_EQ(blocks[j].end, expected[j][1]) << "thread " << j;
    }
}

TEST(StaticBlock, ThreeVerticesOverEightThreads) {
    const std::vector<index_block> blocks = all_blocks(3, 8);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(blocks[j].begin, j) << "thread " << j;
        EXPECT_EQ(blocks[j].end, j + 1) << "thread " << j;
    }
    for (int j = 3; j < 8; ++j) EXPECT_EQ(blocks[j].begin, blocks[j].end) << "thread " << j << " must be empty";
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
