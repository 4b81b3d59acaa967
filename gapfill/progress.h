// SPDX-License-Identifier: MIT
// How far long work has got, for whoever shows it: the phase, and how much of the phase's total
// is done. The work reports at coarse steps (a chunk of ends, a piece of the response), from any
// thread, by adding to one counter; a display reads the meter from a thread of its own whenever
// it likes, so the work never waits for it and knows nothing of how it is shown. Work given no
// meter (a null pointer) pays one test per step.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace g513 {

// In the order a run goes through them.
enum class WorkPhase : uint8_t {
    reading,
    indexing,
    searching,
    filtering,
    responding,  // the line commands of the segments kept
    checking,    // the ends still open
    drawing,     // the picture
    writing,     // the files saved
};

struct ProgressReading {
    WorkPhase phase = WorkPhase::reading;
    uint64_t done = 0;
    uint64_t total = 0;  // 0: the phase cannot tell how much it has to do
};

class ProgressMeter {
  public:
    // A new phase, with none of its total done. The work of the phase before has ended.
    void Begin(WorkPhase phase, uint64_t total) {
        const std::lock_guard<std::mutex> lock(mutex_);
        phase_ = phase;
        total_ = total;
        done_.store(0, std::memory_order_relaxed);
    }

    void Advance(uint64_t done) { done_.fetch_add(done, std::memory_order_relaxed); }

    ProgressReading Read() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return {phase_, done_.load(std::memory_order_relaxed), total_};
    }

  private:
    mutable std::mutex mutex_;
    WorkPhase phase_ = WorkPhase::reading;
    uint64_t total_ = 0;
    std::atomic<uint64_t> done_{0};
};

// The same for work that may have no meter.
inline void BeginPhase(ProgressMeter* meter, WorkPhase phase, uint64_t total) {
    if (meter) meter->Begin(phase, total);
}
inline void Advance(ProgressMeter* meter, uint64_t done) {
    if (meter) meter->Advance(done);
}

}  // namespace g513
