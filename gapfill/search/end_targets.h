// SPDX-License-Identifier: MIT
// The targets of every end a search looked from, by end number (end_ref.h), in the order the
// pass hands them over: the lines' ends, then those of the arcs. Only an end that gets a segment
// keeps its target. Workers of a parallel search record into lists of their own, so that they need
// no lock, the lines' ends apart from the arcs' ends, so that the lines' targets can be read while
// the arcs' ends are still being recorded; an end's slot says whose list and where in it, in 4
// bytes (a drawing holds millions of ends): a drawing with too many ends for that is refused with
// std::length_error, as one too large for memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gapfill/end_ref.h"
#include "gapfill/parallel_chunks.h"
#include "gapfill/search/end_target.h"

namespace g513 {

class EndTargets {
  public:
    EndTargets(size_t lines, size_t arcs);

    // The most ends whose slots fit: every place in a worker's list is below the number of ends.
    static constexpr size_t kMostEnds = (UINT32_MAX - 1) / kMaxWorkers;

    size_t lines() const { return lines_; }
    size_t arcs() const { return arcs_; }
    static size_t LineEnd(size_t line, int end) { return EndNumber(line, end); }
    size_t ArcEnd(size_t arc, int end) const { return EndNumber(lines_ + arc, end); }

    // Keeps the target of `end` when it makes a segment. Each worker (below kMaxWorkers) records
    // only from its own thread; no two record the same end.
    void Record(size_t end, int worker, const EndTarget& t);

    // The target of `end`, or null when it gets no segment.
    const std::array<double, 2>* At(size_t end) const {
        const uint32_t s = slot_[end];
        return s == kNone ? nullptr : &ListsOf(end)[s % kMaxWorkers][s / kMaxWorkers];
    }

    // The ends with a segment: of lines, and of lines and arcs.
    size_t LineEndCount() const;
    size_t Count() const;

    // Asks for the memory of the target of `end` (when there is one): a hint for an end handed
    // over soon, with no effect on the result.
    void Prefetch(size_t end) const;
    // Asks for the memory of the slot of `end`: a hint for an end recorded soon.
    void ExpectRecord(size_t end) const;

  private:
    static constexpr uint32_t kNone = UINT32_MAX;
    using Lists = std::vector<std::vector<std::array<double, 2>>>;  // per worker

    const Lists& ListsOf(size_t end) const {
        return end < EndsOf(lines_) ? line_found_ : arc_found_;
    }

    size_t lines_, arcs_;
    std::vector<uint32_t> slot_;  // per end: kNone, else place * kMaxWorkers + worker
    Lists line_found_, arc_found_;
};

}  // namespace g513
