// SPDX-License-Identifier: MIT
// Where the crossings of a searched line with curves can lie, seen from one of the line's ends.
// A line crosses a curve only on itself: of the curves about one centre, those whose radius is
// within the longest gap of the end's distance to that centre (all that a ring bound leaves) are
// mostly crossed nowhere near the end, or nearer than the shortest gap, so this lets the curve
// search drop whole groups of them, and single ones, without computing their crossings.
//
// Why it never drops a crossing the search could take: the crossing routines place each point
// on the line through the line's first end in the direction of the angle they take from it
// (VectorAngle; the frame here uses the same angle), within a tiny rounding error, and, as the
// curve index already relies on, within the curve's ring widened by its margins. With the
// frame's origin at that first end, a point at position tau along the line and (rounded) on it
// is at distance |tau - s_c| along the line from the foot of a centre at (s_c, h_c), so
// |tau - s_c| = sqrt(rho^2 - h_c^2) for its distance rho from the centre; over a box of centres
// and a range of radii this gives two intervals of tau, and the end at (s_q, h_q) sees each point
// at a distance of at least |tau - s_q| and at most |tau - s_q| + |h_q|. Every quantity is
// widened by 1e-12 of the magnitudes, thousands of times the rounding of the routines and of
// this bound (the square roots are taken of factored differences, which the widening keeps on
// the safe side). A group is dropped only when each interval of distances lies wholly below the
// shortest gap or wholly above the limit, strictly, so a tie with the best so far is never
// dropped.
#pragma once

#include "gapfill/index/target_tree.h"

namespace g513 {

// The searched line (x1, y1)-(x2, y2) and one of its ends (qx, qy), in the frame in which the
// crossing routines place their points.
class LineCrossingFrame {
  public:
    LineCrossingFrame(double x1, double y1, double x2, double y2, double qx, double qy);

    // True only when no curve with its centre in the box [lo, hi] (x and y) and its points
    // within [ring.inner - m, ring.outer + m] of the centre, m = ring.margin + query_margin,
    // crosses the line at a computed distance from the end within [window_lo, limit].
    bool CrossingsOutside(const double* lo, const double* hi, const TargetRing& ring,
                          double query_margin, double window_lo, double limit) const;

  private:
    double ox_, oy_;  // the line's first end
    double c_, s_;    // the line's direction
    double sq_, hq_;  // the end along and across the line
    double magnitude_;
};

}  // namespace g513
