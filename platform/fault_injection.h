// SPDX-License-Identifier: MIT
// A test-only seam into the saves: a test installs a fault and the chosen step of every following
// save fails as a real disk would, so that the callers' handling of each failure can be
// exercised; or, with `before_step`, the step runs normally after the test has had its turn (to
// stop or signal the process in the middle of a save). Compiled into the library but inert until
// a test installs a fault.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace g513::platform {

// The steps of a save, in the order they run. A device, pipe or socket, written straight
// through, has only the write and the close.
enum class WriteStep { create_temp, write, flush, close, rename };

struct WriteFault {
    WriteStep step = WriteStep::write;
    // The system error code the step reports (errno, or GetLastError on Windows); 0 takes the
    // step's natural one: a full disk for writing, an input/output error otherwise.
    int error = 0;
    // For the write step: how many bytes reach the temporary file before it fails, as when the
    // disk fills up part-way.
    std::size_t bytes_before_failure = 0;
    // Only writes whose target path ends with this text fail; empty for every write.
    std::string target_ending;
    // When set, the step does not fail: this is called just before it runs.
    std::function<void()> before_step;
};

// Installs a fault for every later write of the process, replacing any earlier one; nullopt
// removes it. Resets the count of WriteFaultHits.
void SetWriteFault(std::optional<WriteFault> fault);

// How many times the installed fault has made a step fail.
int WriteFaultHits();

// Installs a fault for the lifetime of the object.
class ScopedWriteFault {
  public:
    explicit ScopedWriteFault(WriteFault fault) { SetWriteFault(std::move(fault)); }
    ~ScopedWriteFault() { SetWriteFault(std::nullopt); }
    ScopedWriteFault(const ScopedWriteFault&) = delete;
    ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;
};

namespace fault_injection {

// For the implementations of the saves. When a fault for `step` of a write to `target` (the path
// as the caller gave it) is installed, counts a hit and gives the fault, or runs its
// `before_step` and gives nullopt; otherwise nullopt. The write step asks once per file, before
// writing anything.
std::optional<WriteFault> Take(std::string_view target, WriteStep step);

}  // namespace fault_injection

}  // namespace g513::platform
