// SPDX-License-Identifier: MIT
// The programs' operator new for large blocks: each large block on a mapping of its own at a
// huge-page boundary, every block usable and freed whichever way it came, from many threads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

std::uintptr_t OffsetInHugePage(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p) % kHugePage;
}

// Fills the block with a pattern of its own and checks it, so that overlapping blocks or a
// block shorter than asked would show.
void FillAndCheck(unsigned char* block, std::size_t size, unsigned char seed) {
    for (std::size_t i = 0; i < size; i += 4093) block[i] = static_cast<unsigned char>(seed + i);
    block[size - 1] = seed;
    for (std::size_t i = 0; i + 1 < size; i += 4093) {
        ASSERT_EQ(block[i], static_cast<unsigned char>(seed + i));
    }
    ASSERT_EQ(block[size - 1], seed);
}

TEST(LargeBlocks, LargeBlocksStartJustPastAHugePageBoundary) {
    for (const std::size_t size :
         {std::size_t{2} << 20, (std::size_t{9} << 20) + 1, std::size_t{64} << 20}) {
        const std::unique_ptr<unsigned char[]> block(new unsigned char[size]);
        EXPECT_EQ(OffsetInHugePage(block.get()), 64u) << size;
        FillAndCheck(block.get(), size, static_cast<unsigned char>(size));
    }
    // Smaller blocks stay with malloc, aligned as operator new promises.
    const std::unique_ptr<unsigned char[]> small(new unsigned char[1 << 20]);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(small.get()) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u);
    FillAndCheck(small.get(), 1 << 20, 7);
}

TEST(LargeBlocks, GrowingVectorKeepsItsContents) {
    std::vector<std::uint64_t> values;
    for (std::uint64_t i = 0; i < (std::uint64_t{3} << 20); ++i) values.push_back(i);
    EXPECT_EQ(OffsetInHugePage(values.data()), 64u);
    EXPECT_EQ(std::accumulate(values.begin(), values.end(), std::uint64_t{0}),
              (std::uint64_t{3} << 20) * ((std::uint64_t{3} << 20) - 1) / 2);
}

TEST(LargeBlocks, MoreBlocksThanMappingsFallBackToMalloc) {
    // 300 blocks of 4 MiB are 1.2 GB of address space; untouched, they take no memory.
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < 300; ++i) {
        blocks.emplace_back(new char[std::size_t{4} << 20]);
        blocks.back()[0] = static_cast<char>(i);
        blocks.back()[(std::size_t{4} << 20) - 1] = static_cast<char>(i);
    }
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(blocks[i][0], static_cast<char>(i));
        EXPECT_EQ(blocks[i][(std::size_t{4} << 20) - 1], static_cast<char>(i));
    }
    blocks.clear();
    // Once freed, the mappings serve new blocks again.
    const std::unique_ptr<char[]> again(new char[std::size_t{4} << 20]);
    EXPECT_EQ(OffsetInHugePage(again.get()), 64u);
}

TEST(LargeBlocks, ThreadsAllocateAndFreeTogether) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int round = 0; round < 50; ++round) {
                const std::size_t size =
                    (std::size_t{4} << 20) + static_cast<std::size_t>(round * 4099);
                const std::unique_ptr<unsigned char[]> block(new unsigned char[size]);
                const std::unique_ptr<unsigned char[]> small(new unsigned char[100]);
                FillAndCheck(block.get(), size, static_cast<unsigned char>(t * 50 + round));
                small[99] = 1;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
}

}  // namespace
