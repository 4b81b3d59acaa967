// SPDX-License-Identifier: MIT
// Crossings of two whole ellipses, found numerically: a coarse scan of the distance between
// them along one ellipse, refinement of each local minimum, and collection of the minima whose
// distance is practically zero.
#pragma once

#include <cstdint>

#include "geometry/crossings.h"
#include "geometry/scan_lanes.h"

namespace g513 {

// A circle flattened along its own y axis and turned about its centre: the radius along its own
// x axis, the flatness (the y semi-axis over the radius; 1 for a circle), the tilt in radians.
struct Ellipse {
    double cx = 0, cy = 0, r = 0, flatness = 1, tilt = 0;
};

void SwapReal(double& a, double& b);

// |dx| and |dy| at most 10^-digits (digits 0 to 14; any other count means 1e-10).
bool SamePointTol(int32_t digits, double x1, double y1, double x2, double y2);

// Distance, along the ray from the other ellipse's centre, of the scanned ellipse's point at
// parameter angle t from the other ellipse.
double EllipsePointDistance(double t, const Ellipse& scanned, const Ellipse& other);

// EllipsePointDistance for one pair of ellipses at many parameter angles, with the cosines and
// sines of both tilts taken once: At(t) equals EllipsePointDistance(t, ...) to the bit, since
// every expression keeps its operands and its order. The batch forms go through the given
// vector units: SSE2 (the kernels' batch forms), or wider ones where the processor has them
// (scan_lanes.h), with the same bits.
class EllipseDistanceScan {
  public:
    EllipseDistanceScan(const Ellipse& scanned, const Ellipse& other,
                        ScanUnits units = ScanUnits::sse2);
    double At(double t) const;
    // out[i] = At(t[i]) for i < n, to the bit. The samples go through each stage of the
    // distance together, so that their sines, cosines and arctangents are taken by the
    // kernels' batch forms, several samples at once.
    void AtEach(const double* t, int n, double* out) const;
    // The same with cos(t[i]) and sin(t[i]) already known.
    void AtEachAngle(const double* cos_t, const double* sin_t, int n, double* out) const;

  private:
    // The scanned point with cosine and sine of its angle given, relative to the other centre
    // in the other ellipse's own frame.
    void Relative(double cos_t, double sin_t, double& dx, double& dy) const;
    // The distance of that point from the other ellipse's point at angle u, given cos and sin.
    double DistanceFrom(double dx, double dy, double cos_u, double sin_u) const;

    // The batch forms on the wide units: t null for angles given by cosine and sine.
    void OnWideUnits(const double* t, const double* cos_t, const double* sin_t, int n,
                     double* out) const;

    double cx1_, cy1_, r1_, he1_, cx2_, cy2_, r2_, he2_;
    bool turn1_, turn2_;
    double cos1_, sin1_, cos2_, sin2_;  // of ka1 and of -ka2
    ScanUnits units_;
};

// Up to four crossings of two whole ellipses. A radius or flatness of 0 or below on either
// ellipse gives none.
Crossings EllipseIntersections(const Ellipse& first, const Ellipse& second);

// True when EllipseIntersections gives 0 crossings without scanning: an ellipse without extent,
// ellipses too far apart or one inside the other's inscribed circle, or two circles, or two
// ellipses of one shape and tilt, about one centre. Costs a few operations.
bool EllipsesRejectedBeforeScan(const Ellipse& first, const Ellipse& second);

// EllipseIntersections with the same results to the bit, faster: its samples go through the
// widest vector units the processor has, several refinements at once (scan_lanes.h); and where
// the scan branches most (near a minimum of the distance that stays well away from zero its
// samples are flat under their rounding noise, and the refinement splits at every level) such a
// minimum is left unrefined where nothing the result depends on can change (see FarFromOther in
// the source).
Crossings QuickEllipseIntersections(const Ellipse& first, const Ellipse& second);

// The distances at which a search from two points (the ends of an arc) takes a crossing: from
// `lo` to `hi` of either point.
struct CrossingWindow {
    double x1, y1, x2, y2;
    double lo, hi;
};

// The crossings of EllipseIntersections that lie within the window of either point, to the bit
// and in the same order; crossings outside both windows may be left out, and those after one
// then move up a place. For a search that offers the crossings to those two points alone: it
// takes the same points at the same distances, and since the crossings' places keep their order
// among themselves, it breaks its ties as before.
//
// Why it holds. The scan's reported points descend from the minima of its coarse scan; a
// minimum refined at level k (step 10 degrees / 10^(k+1)) has its descendants within 5.6 of its
// steps, so every point they report lies within the scanned ellipse's larger semi-axis times 7
// steps (plus rounding) of the point reported at its angle.
// - When that holds for every coarse minimum and lies outside both windows, the scan reports
//   nothing the search takes: no crossing is given.
// - From level 9 on, a minimum is left unrefined when every point of its subtree lies outside
//   both windows (and its subtree reports at most one distinct point: its points lie within
//   1e-7 of one another), or when its subtree lies far from the other ellipse (it reports
//   nothing; see FarFromOther in the source).
// - Leaving a subtree out shifts the later entries of the list to lower places, which would
//   change what the walk's bound of 5,001 entries cuts off. So an entry is refined only where
//   its place in the literal list is shown within the bound: the entries before it of the
//   levels that are refined, plus at most 6 + 6^2 + ... + 6^(13 - k) for each left-out minimum
//   of level k (a refinement holds at most six strict minima); the literal walk refines it too.
//   Past the bound, where the literal walk may leave any entry unrefined, an entry is left
//   unrefined only when that changes nothing: far from the other ellipse, at any level, or
//   outside both windows as above.
// - The literal collection keeps the first of points within 1e-7 along x and y and stops at
//   four. No point the list reports lies within that of a left-out subtree's points, and the
//   distinct points of both number at most four; then the collection picks the same points
//   from the list, with the left-out ones' (outside both windows) among them.
// Where any of this cannot be shown, the result is QuickEllipseIntersections'.
Crossings EllipseIntersectionsInWindow(const Ellipse& first, const Ellipse& second,
                                       const CrossingWindow& window);

}  // namespace g513
