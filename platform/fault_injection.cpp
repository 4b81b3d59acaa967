// SPDX-License-Identifier: MIT
// The process-wide state of the write-fault seam. Tests install and remove faults while no write
// is running; the hit count may be bumped by writes on any thread. Without an installed fault
// every query is one check of an empty slot.
#include "platform/fault_injection.h"

#include <atomic>

namespace g513::platform {

namespace {

std::optional<WriteFault>& InstalledFault() {
    static std::optional<WriteFault> fault;
    return fault;
}

std::atomic<int>& Hits() {
    static std::atomic<int> hits{0};
    return hits;
}

}  // namespace

void SetWriteFault(std::optional<WriteFault> fault) {
    InstalledFault() = std::move(fault);
    Hits() = 0;
}

int WriteFaultHits() {
    return Hits();
}

std::optional<WriteFault> fault_injection::Take(std::string_view target, WriteStep step) {
    const std::optional<WriteFault>& fault = InstalledFault();
    if (!fault || fault->step != step || !target.ends_with(fault->target_ending)) {
        return std::nullopt;
    }
    ++Hits();
    if (fault->before_step) {
        fault->before_step();
        return std::nullopt;
    }
    return fault;
}

}  // namespace g513::platform
