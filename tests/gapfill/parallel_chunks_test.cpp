// SPDX-License-Identifier: MIT
// The searches' work sharing: every item handed out exactly once whatever the chunk size, and a
// failure in one worker reported to the caller after all of them stopped.
#include "gapfill/parallel_chunks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>
#include <vector>

namespace g513 {
namespace {

TEST(ParallelChunks, HandsOutEveryItemOnce) {
    for (const size_t n : {0u, 1u, 7u, 1000u, 4099u}) {
        for (const size_t chunk : {1u, 3u, 256u, 10000u}) {
            const int workers = WorkerCount(n, chunk);
            ASSERT_GE(workers, 1);
            std::vector<std::atomic<int>> seen(n);
            std::atomic<bool> bad_worker{false};
            ParallelChunks(workers, n, chunk, [&](int worker, size_t begin, size_t end) {
                if (worker < 0 || worker >= workers || end - begin > chunk) bad_worker = true;
                for (size_t i = begin; i < end; ++i) ++seen[i];
            });
            EXPECT_FALSE(bad_worker) << n << " " << chunk;
            for (size_t i = 0; i < n; ++i) ASSERT_EQ(seen[i], 1) << n << " " << chunk << " " << i;
        }
    }
}

TEST(ParallelChunks, RethrowsAWorkersFailure) {
    EXPECT_THROW(ParallelChunks(WorkerCount(10000, 10), 10000, 10,
                                [&](int, size_t begin, size_t) {
                                    if (begin == 500) throw std::bad_alloc();
                                }),
                 std::bad_alloc);
}

TEST(BackgroundChunks, WorksWhileThisThreadDoesSomethingElse) {
    if (WorkerCount(100, 1) < 2) GTEST_SKIP() << "a single hardware thread has no background";
    std::atomic<int> done{0};
    BackgroundChunks run(2, 100, 1, [&](int, size_t, size_t) { ++done; });
    for (int waited = 0; waited < 10000 && done == 0; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(done, 0);
    run.Finish();
    EXPECT_EQ(done, 100);
}

TEST(BackgroundChunks, LeftUnfinishedStopsAndDropsItsFailure) {
    std::atomic<int> done{0};
    {
        // No other worker: nothing runs before Finish, which never comes.
        BackgroundChunks alone(1, 100, 1, [&](int, size_t, size_t) { ++done; });
    }
    EXPECT_EQ(done, 0);
    {
        BackgroundChunks failing(2, 100, 1, [&](int, size_t, size_t) { throw std::bad_alloc(); });
    }
}

}  // namespace
}  // namespace g513
