// SPDX-License-Identifier: MIT
// Chunks of work on every hardware thread; see parallel_chunks.h.
#include "gapfill/parallel_chunks.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace g513 {

// Workers claim ranges of items from one shared counter until it passes the end. Construction
// starts the extra threads, Finish works as number 0 on the calling thread and then joins them,
// and the destructor stops and joins whatever is still running. The first exception is kept under
// a mutex until Finish has joined every thread.
int WorkerCount(size_t n, size_t chunk) {
    // Rounded up: 10 items in chunks of 4 make 3 chunks, so at most 3 workers.
    const size_t chunks = chunk == 0 ? 0 : (n + chunk - 1) / chunk;
    const size_t hardware = std::max<size_t>(std::thread::hardware_concurrency(), 1);
    return static_cast<int>(std::clamp<size_t>(std::min(chunks, hardware), 1, kMaxWorkers));
}

void ParallelChunks(int workers, size_t n, size_t chunk, const ChunkWork& work) {
    BackgroundChunks run(workers, n, chunk, work);
    run.Finish();
}

BackgroundChunks::BackgroundChunks(int workers, size_t n, size_t chunk, ChunkWork work)
    : n_(n), chunk_(chunk), work_(std::move(work)) {
    if (n_ == 0 || chunk_ == 0) return;
    threads_.reserve(std::max(workers - 1, 0));
    try {
        for (int w = 1; w < workers; ++w) threads_.emplace_back(&BackgroundChunks::Run, this, w);
    } catch (const std::system_error&) {
        // No more threads to be had: the ones started and the finishing one share all the work.
    }
}

BackgroundChunks::~BackgroundChunks() {
    stop_ = true;
    Join();
}

void BackgroundChunks::Run(int worker) {
    try {
        for (;;) {
            // Each claim is atomic, so no chunk runs twice: 10 items by 4 give begins 0, 4 and 8,
            // the last cut to 8..10.
            const size_t begin = next_.fetch_add(chunk_);
            if (begin >= n_ || stop_.load()) return;
            work_(worker, begin, std::min(n_, begin + chunk_));
        }
    } catch (...) {
        const std::lock_guard<std::mutex> lock(error_mutex_);
        if (!first_error_) first_error_ = std::current_exception();
        stop_ = true;
    }
}

void BackgroundChunks::Join() {
    for (std::thread& t : threads_) {
        if (t.joinable()) t.join();
    }
}

void BackgroundChunks::Finish() {
    if (n_ != 0 && chunk_ != 0) Run(0);
    Join();
    if (first_error_) std::rethrow_exception(std::exchange(first_error_, nullptr));
}

}  // namespace g513
