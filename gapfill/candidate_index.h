// SPDX-License-Identifier: MIT
// Adding connecting segments to the candidate list without duplicates, with a hash of the
// segments' end points in place of the scan of the whole list: the same entries, in the same
// order, as the scan gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gapfill/gap_types.h"

namespace g513 {

class CandidateIndex {
  public:
    // Appends the segment from (x1, y1) to (x2, y2) to `sl` unless an entry equal to it (every
    // coordinate within 1e-10, in either direction) is there. `sl` must hold only what this
    // index added. Returns true when it was appended.
    bool AddGapLine(CandidateList& sl, double x1, double y1, double x2, double y2);

    // Room for `entries` entries in all, so that adding up to that many grows neither `sl` nor
    // the hash: each growth copies the list and rehashes every entry into fresh memory.
    void Reserve(CandidateList& sl, size_t entries);

    // Asks for the part of the hash that adding this segment reads first to be brought into
    // the cache; a hint for segments added soon after, with no effect on the result.
    void Prefetch(double x1, double y1, double x2, double y2) const;
    // The same for the entries at the head of those buckets, which the test reads next: best
    // asked for once the buckets themselves have arrived.
    void PrefetchEntries(const CandidateList& sl, double x1, double y1, double x2, double y2) const;

  private:
    bool Holds(const CandidateList& sl, double x1, double y1, double x2, double y2) const;
    void Insert(const CandidateList& sl, int32_t entry);
    bool Grow(const CandidateList& sl);
    void Rehash(const CandidateList& sl, size_t buckets);

    std::vector<int32_t> heads_;  // bucket -> first entry, -1 when empty
    std::vector<int32_t> next_;   // entry -> next entry in its bucket
};

}  // namespace g513
