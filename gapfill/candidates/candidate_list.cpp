// SPDX-License-Identifier: MIT
// Adding connecting segments to the candidate list without duplicates.
#include "gapfill/candidates/candidate_list.h"

namespace g513 {

bool AddGapLine(CandidateList& sl, double x1, double y1, double x2, double y2) {
    for (const T2pField& e : sl) {
        if (SameSegment(e, x1, y1, x2, y2)) return false;
    }
    sl.push_back(T2pField{x1, y1, x2, y2});
    return true;
}

}  // namespace g513
