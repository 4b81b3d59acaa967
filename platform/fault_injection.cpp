// The process-wide state of the write-fault seam. A mutex keeps it sound should a test write
// from several threads; without an installed fault every query is one check of an empty slot.
#include "platform/fault_injection.h"

#include <mutex>

namespace g513::platform {

namespace {

struct State {
    std::mutex mutex;
    std::optional<WriteFault> fault;
    int hits = 0;
};

State& TheState() {
    static State state;
    return state;
}

}  // namespace

void SetWriteFault(std::optional<WriteFault> fault) {
    State& state = TheState();
    const std::lock_guard lock(state.mutex);
    state.fault = std::move(fault);
    state.hits = 0;
}

int WriteFaultHits() {
    State& state = TheState();
    const std::lock_guard lock(state.mutex);
    return state.hits;
}

std::optional<WriteFault> fault_injection::Take(std::string_view target, WriteStep step) {
    State& state = TheState();
    const std::lock_guard lock(state.mutex);
    if (!state.fault || state.fault->step != step ||
        !target.ends_with(state.fault->target_ending)) {
        return std::nullopt;
    }
    ++state.hits;
    return state.fault;
}

}  // namespace g513::platform
