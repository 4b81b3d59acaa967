// Adding connecting segments to the candidate list without duplicates.
#include "gapfill/candidate_list.h"

#include "geometry/plane.h"

namespace g513 {

namespace {

bool SameSegment(const T2pField& e, double x1, double y1, double x2, double y2) {
    // Both ends must match under one pairing: with A and B apart, stored A-B equals B-A but not
    // A-A.
    return (SamePoint(e.x1, e.y1, x1, y1) && SamePoint(e.x2, e.y2, x2, y2)) ||
           (SamePoint(e.x1, e.y1, x2, y2) && SamePoint(e.x2, e.y2, x1, y1));
}

}  // namespace

bool AddGapLine(CandidateList& sl, double x1, double y1, double x2, double y2) {
    for (const T2pField& e : sl) {
        // The earlier entry stays as stored, its direction included; adding n distinct segments
        // costs about n*n/2 of these tests.
        if (SameSegment(e, x1, y1, x2, y2)) return false;
    }
    sl.push_back(T2pField{x1, y1, x2, y2});
    return true;
}

}  // namespace g513
