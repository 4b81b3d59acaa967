// Chunks of work on every hardware thread; see parallel_chunks.h.
#include "gapfill/parallel_chunks.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace g513 {

int WorkerCount(size_t n, size_t chunk) {
    const size_t chunks = chunk == 0 ? 0 : (n + chunk - 1) / chunk;
    const size_t hardware = std::max<size_t>(std::thread::hardware_concurrency(), 1);
    return static_cast<int>(std::clamp<size_t>(std::min(chunks, hardware), 1, kMaxWorkers));
}

void ParallelChunks(int workers, size_t n, size_t chunk,
                    const std::function<void(int worker, size_t begin, size_t end)>& work) {
    if (n == 0 || chunk == 0) return;
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr first_error;
    std::mutex error_mutex;
    auto run = [&](int worker) {
        try {
            for (;;) {
                const size_t begin = next.fetch_add(chunk);
                if (begin >= n || failed.load()) return;
                work(worker, begin, std::min(n, begin + chunk));
            }
        } catch (...) {
            const std::lock_guard<std::mutex> lock(error_mutex);
            if (!first_error) first_error = std::current_exception();
            failed = true;
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(workers - 1);
    try {
        for (int w = 1; w < workers; ++w) threads.emplace_back(run, w);
    } catch (const std::system_error&) {
        // No more threads to be had: the ones started and this one share all the work.
    }
    run(0);
    for (std::thread& t : threads) t.join();
    if (first_error) std::rethrow_exception(first_error);
}

}  // namespace g513
