// SPDX-License-Identifier: MIT
// The targets of every end, recorded by many workers at once.
#include "gapfill/search/end_targets.h"

#include <cassert>
#include <stdexcept>

#include "platform/platform.h"

namespace g513 {

EndTargets::EndTargets(size_t lines, size_t arcs) : lines_(lines), arcs_(arcs) {
    // The separate tests come first because the doubled sum could wrap: with a 64-bit size_t, 2^63
    // lines would double to 0 and pass.
    if (lines > kMostEnds / 2 || arcs > kMostEnds / 2 || 2 * (lines + arcs) > kMostEnds) {
        throw std::length_error("too many ends for the slots of their targets");
    }
    const size_t ends = EndsOf(lines + arcs);
    platform::ReserveInHugePages(slot_, ends);
    slot_.assign(ends, kNone);
    line_found_.resize(kMaxWorkers);
    arc_found_.resize(kMaxWorkers);
}

// Each worker appends only to its own lists, so no lock is needed as long as each end is recorded
// once. The slot packs position and worker: were kMaxWorkers 64, position 3 of worker 5 would be 3
// * 64 + 5 = 197.
void EndTargets::Record(size_t end, int worker, const EndTarget& t) {
    if (!HasGapSegment(t)) return;
    assert(worker >= 0 && worker < kMaxWorkers && end < slot_.size());
    auto& list = (end < EndsOf(lines_) ? line_found_ : arc_found_)[worker];
    assert(list.size() < kMostEnds);
    slot_[end] = static_cast<uint32_t>(list.size() * kMaxWorkers + static_cast<size_t>(worker));
    list.push_back({t.x, t.y});
}

size_t EndTargets::LineEndCount() const {
    size_t n = 0;
    for (const auto& list : line_found_) n += list.size();
    return n;
}

size_t EndTargets::Count() const {
    size_t n = LineEndCount();
    for (const auto& list : arc_found_) n += list.size();
    return n;
}

// Numbers past the last end are ignored, so a caller may look ahead freely. This reads the slot
// itself; ExpectRecord only fetches it.
void EndTargets::Prefetch(size_t end) const {
    if (end >= slot_.size()) return;
    if (const std::array<double, 2>* t = At(end)) platform::PrefetchForReading(t);
}

void EndTargets::ExpectRecord(size_t end) const {
    if (end < slot_.size()) platform::PrefetchForReading(&slot_[end]);
}

}  // namespace g513
