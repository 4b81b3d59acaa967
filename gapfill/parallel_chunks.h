// SPDX-License-Identifier: MIT
// Runs independent pieces of work on every hardware thread: the searches from different ends
// share nothing but the read-only indexes, so each worker takes the next chunk of ends until
// none are left. The results never depend on the number of workers or on who ran what.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace g513 {

// How many workers ParallelChunks uses for n items in chunks of `chunk`: at least 1, at most the
// hardware threads (and kMaxWorkers).
inline constexpr int kMaxWorkers = 16;
int WorkerCount(size_t n, size_t chunk);

using ChunkWork = std::function<void(int worker, size_t begin, size_t end)>;

// Calls work(worker, begin, end) for consecutive ranges of at most `chunk` items covering
// [0, n), on up to `workers` threads (this one among them); worker numbers are 0 .. workers - 1,
// and one worker's calls never overlap. The first exception thrown by any call is rethrown here
// after every thread has stopped; from the failure on, workers take no new chunks.
void ParallelChunks(int workers, size_t n, size_t chunk, const ChunkWork& work);

// ParallelChunks split in two: the construction starts workers 1 .. workers - 1 at once, and
// this thread joins in as worker 0 when it calls Finish, so that it can do something else
// first. Destroying it unfinished stops the handing out of chunks and waits for the workers.
class BackgroundChunks {
  public:
    BackgroundChunks(int workers, size_t n, size_t chunk, ChunkWork work);
    BackgroundChunks(const BackgroundChunks&) = delete;
    BackgroundChunks& operator=(const BackgroundChunks&) = delete;
    ~BackgroundChunks();

    // Works until no chunk is left, waits for the other workers and rethrows the first
    // exception of any of them. Once only.
    void Finish();

  private:
    void Run(int worker);
    void Join();

    const size_t n_, chunk_;
    const ChunkWork work_;
    std::atomic<size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::exception_ptr first_error_;
    std::mutex error_mutex_;
    std::vector<std::thread> threads_;
};

}  // namespace g513
