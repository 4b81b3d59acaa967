// SPDX-License-Identifier: MIT
// Crossings of two whole ellipses, found numerically: a coarse scan of the distance between
// them along one ellipse, refinement of each local minimum, and collection of the minima whose
// distance is practically zero.
#pragma once

#include <cstdint>

#include "geometry/crossings.h"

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
// every expression keeps its operands and its order.
class EllipseDistanceScan {
  public:
    EllipseDistanceScan(const Ellipse& scanned, const Ellipse& other);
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

    double cx1_, cy1_, r1_, he1_, cx2_, cy2_, r2_, he2_;
    bool turn1_, turn2_;
    double cos1_, sin1_, cos2_, sin2_;  // of ka1 and of -ka2
};

// Up to four crossings of two whole ellipses. A radius or flatness of 0 or below on either
// ellipse gives none.
Crossings EllipseIntersections(const Ellipse& first, const Ellipse& second);

// True when EllipseIntersections gives 0 crossings without scanning: an ellipse without extent,
// ellipses too far apart or one inside the other's inscribed circle, or two circles, or two
// ellipses of one shape and tilt, about one centre. Costs a few operations.
bool EllipsesRejectedBeforeScan(const Ellipse& first, const Ellipse& second);

// EllipseIntersections with the same results to the bit, faster where the scan branches most:
// near a minimum of the distance that stays well away from zero its samples are flat under
// their rounding noise, and the refinement splits at every level. Such a minimum is left
// unrefined where nothing the result depends on can change (see FarFromOther in the source).
Crossings QuickEllipseIntersections(const Ellipse& first, const Ellipse& second);

}  // namespace g513
