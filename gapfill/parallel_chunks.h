// Runs independent pieces of work on every hardware thread: the searches from different ends
// share nothing but the read-only indexes, so each worker takes the next chunk of ends until
// none are left. The results never depend on the number of workers or on who ran what.
#pragma once

#include <cstddef>
#include <functional>

namespace g513 {

// How many workers ParallelChunks uses for n items in chunks of `chunk`: at least 1, at most the
// hardware threads (and kMaxWorkers).
inline constexpr int kMaxWorkers = 16;
int WorkerCount(size_t n, size_t chunk);

// Calls work(worker, begin, end) for consecutive ranges of at most `chunk` items covering
// [0, n), on up to `workers` threads (this one among them); worker numbers are 0 .. workers - 1,
// and one worker's calls never overlap. The first exception thrown by any call is rethrown here
// after every thread has stopped; from the failure on, workers take no new chunks.
void ParallelChunks(int workers, size_t n, size_t chunk,
                    const std::function<void(int worker, size_t begin, size_t end)>& work);

}  // namespace g513
