// Adding connecting segments to the candidate list without duplicates, with a hash of the
// segments' end points in place of the scan of the whole list: the same entries, in the same
// order, as the scan gives.
#pragma once

#include <cstdint>
#include <vector>

#include "gapfill/pass.h"

namespace g513 {

class CandidateIndex {
  public:
    // Appends the segment from (x1, y1) to (x2, y2) to `sl` unless an entry equal to it (every
    // coordinate within 1e-10, in either direction) is there. `sl` must hold only what this
    // index added. Returns true when it was appended.
    bool AddGapLine(CandidateList& sl, double x1, double y1, double x2, double y2);

  private:
    bool Holds(const CandidateList& sl, double x1, double y1, double x2, double y2) const;
    void Insert(const CandidateList& sl, int32_t entry);
    bool Grow(const CandidateList& sl);

    std::vector<int32_t> heads_;  // bucket -> first entry, -1 when empty
    std::vector<int32_t> next_;   // entry -> next entry in its bucket
};

}  // namespace g513
