// SPDX-License-Identifier: MIT
// Adding connecting segments to the candidate list without duplicates, by a scan of the list.
#pragma once

#include "gapfill/gap_types.h"
#include "geometry/plane.h"

namespace g513 {

// The duplicate test of the list: the same segment in either direction, with every coordinate
// equal within kNoLength. Infinite and NaN coordinates are equal to nothing.
inline bool SameSegment(const T2pField& e, double x1, double y1, double x2, double y2) {
    return (SamePoint(e.x1, e.y1, x1, y1) && SamePoint(e.x2, e.y2, x2, y2)) ||
           (SamePoint(e.x1, e.y1, x2, y2) && SamePoint(e.x2, e.y2, x1, y1));
}

// Appends the segment from (x1, y1) to (x2, y2) unless the list already holds it, in either
// direction, as SameSegment decides. Returns true when it was appended.
bool AddGapLine(CandidateList& sl, double x1, double y1, double x2, double y2);

}  // namespace g513
