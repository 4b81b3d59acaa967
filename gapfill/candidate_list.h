// Adding connecting segments to the candidate list without duplicates, by a scan of the list.
#pragma once

#include "gapfill/pass.h"

namespace g513 {

// Appends the segment from (x1, y1) to (x2, y2) unless the list already holds it, in either
// direction, with every coordinate equal within 1e-10. Returns true when it was appended.
bool AddGapLine(CandidateList& sl, double x1, double y1, double x2, double y2);

}  // namespace g513
