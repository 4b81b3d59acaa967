// SPDX-License-Identifier: MIT
// Crossings of two whole ellipses, found numerically: the distance of one ellipse from the
// other is sampled along the first one's parameter angle, each local minimum is narrowed down
// by finer sampling, and the minima at practically zero distance are the crossings.
#include "geometry/ellipse.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/math_kernels.h"
#include "geometry/plane.h"
#include "geometry/tolerances.h"

namespace g513 {

namespace {

// One local minimum of the distance along the scanned ellipse.
struct LocalMinimum {
    bool open;        // still a candidate: no finer minimum found beneath it
    int32_t level;    // refinement level, 0 for the coarse scan
    double angle;     // parameter angle, radians
    double distance;  // distance from the other ellipse at `angle`
};

// The two steps are the doubles nearest pi/36 and pi/18, not multiples of DegToRad.
constexpr double kCoarseStep = 0.08726646259971647;      // 5 degrees
constexpr int kCoarseSamples = 74;                       // -5 .. 360 degrees
constexpr double kRefineBaseStep = 0.17453292519943295;  // 10 degrees, divided per level
constexpr int kRefineSamples = 13;                       // -6 .. +6 steps about the minimum
constexpr int32_t kDeepestLevel = 14;
constexpr std::size_t kLastWalkedIndex = 5000;
constexpr int kMaxCrossings = Crossings::kMost;

// Semi-axes ordered so that `major` >= `minor` for a positive radius and flatness.
struct SemiAxes {
    double major, minor;
};

SemiAxes SemiAxesOf(const Ellipse& e) {
    SemiAxes axes{e.r, e.r * e.flatness};
    if (e.flatness > 1) SwapReal(axes.major, axes.minor);
    return axes;
}

bool HasExtent(const Ellipse& e) {
    return e.r > 0 && e.flatness > 0;
}

// Ellipses that provably do not cross, or that coincide or nest about one centre: no scan.
bool CannotCross(const Ellipse& e1, const Ellipse& e2) {
    const SemiAxes a1 = SemiAxesOf(e1);
    const SemiAxes a2 = SemiAxesOf(e2);
    const double d = Distance(e1.cx, e1.cy, e2.cx, e2.cy);
    if (a1.major + a2.major + kNoLength < d) return true;
    if (d <= kNoLength) {
        if (std::fabs(e1.flatness - 1) <= kNoLength && std::fabs(e2.flatness - 1) <= kNoLength) {
            return true;
        }
        const double g = std::fabs(e1.tilt - e2.tilt);
        if (std::fabs(e1.flatness - e2.flatness) <= kNoLength &&
            (g <= kNoLength || std::fabs(g - 2 * PI) <= kNoLength ||
             std::fabs(g - 4 * PI) <= kNoLength)) {
            return true;
        }
    }
    if (a1.major < a2.minor && a2.minor - a1.major - kNoLength > d) return true;
    if (a1.minor > a2.major && a1.minor - a2.major - kNoLength > d) return true;
    return false;
}

// The coarse scan's angles are the same for every pair, and so are their cosines and sines.
struct CoarseAngles {
    double cos_t[kCoarseSamples], sin_t[kCoarseSamples];

    CoarseAngles() {
        double t = -kCoarseStep;
        for (int i = 0; i < kCoarseSamples; ++i) {
            kernels::SinCos(t, sin_t[i], cos_t[i]);
            t += kCoarseStep;
        }
    }
};

// Samples the distance at t = start, start + step, ... (summed step by step; `samples` of them,
// at most kMostSamples) and appends every strict local minimum among the samples (never the
// first or last) at level `level`. `distances(t, n, out)` fills out[i] for the n angles t[i].
// Returns whether any was found.
constexpr int kMostSamples = kCoarseSamples;

template <class Distances>
bool AppendStrictMinima(double start, double step, int samples, int32_t level,
                        const Distances& distances, std::vector<LocalMinimum>& list) {
    double t[kMostSamples], d[kMostSamples];
    double next = start;
    for (int i = 0; i < samples; ++i) {
        t[i] = next;
        next += step;
    }
    distances(t, samples, d);
    bool found = false;
    for (int i = 2; i < samples; ++i) {
        if (d[i - 2] > d[i - 1] && d[i - 1] < d[i]) {
            // The angle as the summing walk had it: one step back from the latest sample.
            list.push_back({true, level, t[i] - step, d[i - 1]});
            found = true;
        }
    }
    return found;
}

void ScanCoarsely(const EllipseDistanceScan& scan, std::vector<LocalMinimum>& list) {
    static const CoarseAngles angles;
    AppendStrictMinima(
        -kCoarseStep, kCoarseStep, kCoarseSamples, 0,
        [&](const double*, int n, double* out) {
            scan.AtEachAngle(angles.cos_t, angles.sin_t, n, out);
        },
        list);
}

// Tells whether every point of the scanned ellipse within `reach` radians of parameter angle t
// lies farther from the other ellipse than the scan's resolution, its rounding and the tilts
// below 1e-10 that its distance ignores: then no sample there can get below 1e-10, since the
// sampled distance runs from such a point to a point of the other ellipse.
//
// Why it holds: with the other ellipse mapped to the unit circle (q = D^-1 R(-tilt) (P - c)),
// the distance of P from it is at least its smaller semi-axis times ||q| - 1|; the scanned
// point moves by at most its larger semi-axis times the change of angle.
class FarFromOther {
  public:
    FarFromOther(const Ellipse& scanned, const Ellipse& other)
        : scanned_(scanned),
          other_(other),
          cos_scanned_(kernels::Cos(scanned.tilt)),
          sin_scanned_(kernels::Sin(scanned.tilt)),
          cos_other_(kernels::Cos(other.tilt)),
          sin_other_(kernels::Sin(other.tilt)),
          speed_(scanned.r * std::max(1.0, scanned.flatness)),
          smaller_axis_(other.r * std::min(1.0, other.flatness)) {
        const double scale = 1 + std::fabs(scanned.cx) + std::fabs(scanned.cy) +
                             std::fabs(other.cx) + std::fabs(other.cy) + speed_ +
                             other.r * std::max(1.0, other.flatness);
        required_ = kCrossingResolution * scale;
    }

    bool Around(double t, double reach) const {
        double sin_t, cos_t;
        kernels::SinCos(t, sin_t, cos_t);
        const double ux = scanned_.r * cos_t, uy = scanned_.r * scanned_.flatness * sin_t;
        const double px = scanned_.cx + cos_scanned_ * ux - sin_scanned_ * uy;
        const double py = scanned_.cy + sin_scanned_ * ux + cos_scanned_ * uy;
        const double dx = px - other_.cx, dy = py - other_.cy;
        const double qx = (cos_other_ * dx + sin_other_ * dy) / other_.r;
        const double qy = (-sin_other_ * dx + cos_other_ * dy) / (other_.r * other_.flatness);
        const double gap = smaller_axis_ * std::fabs(kernels::Hypot(qx, qy) - 1);
        return gap - speed_ * reach > required_;  // false for NaN
    }

  private:
    Ellipse scanned_, other_;
    double cos_scanned_, sin_scanned_, cos_other_, sin_other_;
    double speed_, smaller_axis_, required_;
};

// The refinement of a minimum that stays far from the other ellipse changes nothing the result
// depends on when nothing appended after its children is ever refined: at the deepest level
// but one (everything later is deepest), or once the list reaches past the walk's bound. Its
// descendants lie within 5.6 steps of it (5 steps at most per level, a tenth each level down),
// with the summed angles' rounding (under 1e-12) on top; it is neither a crossing nor are they.
bool CanSkipFarMinimum(const LocalMinimum& entry, double step, std::size_t listed,
                       const FarFromOther* far) {
    if (far == nullptr) return false;
    if (entry.level != kDeepestLevel - 1 && listed <= kLastWalkedIndex) return false;
    return far->Around(entry.angle, 7 * step + kRoundingMargin);
}

void RefineMinima(const EllipseDistanceScan& scan, const FarFromOther* far,
                  std::vector<LocalMinimum>& list) {
    const auto distances = [&](const double* t, int n, double* out) { scan.AtEach(t, n, out); };
    for (std::size_t i = 0; i < list.size() && i <= kLastWalkedIndex; ++i) {
        const LocalMinimum entry = list[i];
        if (!entry.open || entry.level >= kDeepestLevel) continue;
        double step = kRefineBaseStep;
        for (int32_t k = 0; k <= entry.level; ++k) step = step * 0.1;
        if (CanSkipFarMinimum(entry, step, list.size(), far)) continue;
        if (AppendStrictMinima(entry.angle - 6 * step, step, kRefineSamples, entry.level + 1,
                               distances, list)) {
            list[i].open = false;
        }
    }
}

void PointOfScanned(const Ellipse& e, double an, double& x, double& y) {
    double sin_an, cos_an;
    kernels::SinCos(an, sin_an, cos_an);
    x = e.r * cos_an;
    y = e.r * e.flatness * sin_an;
    if (std::fabs(e.tilt) > kUntiltedPlace) RotatePoint(x, y, 0, 0, e.tilt, x, y);
    x = x + e.cx;
    y = y + e.cy;
}

}  // namespace

void SwapReal(double& a, double& b) {
    const double kept = a;
    a = b;
    b = kept;
}

bool SamePointTol(int32_t digits, double x1, double y1, double x2, double y2) {
    static constexpr double kTolerances[] = {1,    0.1,  0.01,  1e-3,  1e-4,  1e-5,  1e-6, 1e-7,
                                             1e-8, 1e-9, 1e-10, 1e-11, 1e-12, 1e-13, 1e-14};
    const double tol = digits >= 0 && digits <= 14 ? kTolerances[digits] : kNoLength;
    return std::fabs(x2 - x1) <= tol && std::fabs(y2 - y1) <= tol;
}

double EllipsePointDistance(double t, const Ellipse& scanned, const Ellipse& other) {
    double sin_t, cos_t;
    kernels::SinCos(t, sin_t, cos_t);
    double x = scanned.r * cos_t;
    double y = scanned.r * scanned.flatness * sin_t;
    if (std::fabs(scanned.tilt) > kNoLength) RotatePoint(x, y, 0, 0, scanned.tilt, x, y);
    x = x + scanned.cx;
    y = y + scanned.cy;
    if (std::fabs(other.tilt) > kNoLength) {
        RotatePoint(x, y, other.cx, other.cy, -other.tilt, x, y);
    }
    const double dx = x - other.cx;
    const double dy = y - other.cy;
    const double u = VectorAngle(dx, dy / other.flatness);
    double sin_u, cos_u;
    kernels::SinCos(u, sin_u, cos_u);
    const double ex = other.r * cos_u;
    const double ey = other.r * other.flatness * sin_u;
    return Distance(dx, dy, ex, ey);
}

EllipseDistanceScan::EllipseDistanceScan(const Ellipse& scanned, const Ellipse& other)
    : cx1_(scanned.cx),
      cy1_(scanned.cy),
      r1_(scanned.r),
      he1_(scanned.flatness),
      cx2_(other.cx),
      cy2_(other.cy),
      r2_(other.r),
      he2_(other.flatness),
      turn1_(std::fabs(scanned.tilt) > kNoLength),
      turn2_(std::fabs(other.tilt) > kNoLength),
      cos1_(kernels::Cos(scanned.tilt)),
      sin1_(kernels::Sin(scanned.tilt)),
      cos2_(kernels::Cos(-other.tilt)),
      sin2_(kernels::Sin(-other.tilt)) {}

double EllipseDistanceScan::At(double t) const {
    double out = 0;
    AtEach(&t, 1, &out);
    return out;
}

void EllipseDistanceScan::Relative(double cos_t, double sin_t, double& dx, double& dy) const {
    double x = r1_ * cos_t;
    double y = r1_ * he1_ * sin_t;
    if (turn1_) {
        const double turned_x = RotateXBy(x, y, 0, 0, cos1_, sin1_);
        y = RotateYBy(x, y, 0, 0, cos1_, sin1_);
        x = turned_x;
    }
    x = x + cx1_;
    y = y + cy1_;
    if (turn2_) {
        const double turned_x = RotateXBy(x, y, cx2_, cy2_, cos2_, sin2_);
        y = RotateYBy(x, y, cx2_, cy2_, cos2_, sin2_);
        x = turned_x;
    }
    dx = x - cx2_;
    dy = y - cy2_;
}

double EllipseDistanceScan::DistanceFrom(double dx, double dy, double cos_u, double sin_u) const {
    const double ex = r2_ * cos_u;
    const double ey = r2_ * he2_ * sin_u;
    return Distance(dx, dy, ex, ey);
}

namespace {
constexpr int kBatch = 16;
}  // namespace

void EllipseDistanceScan::AtEach(const double* t, int n, double* out) const {
    double cos_t[kBatch], sin_t[kBatch];
    for (int start = 0; start < n; start += kBatch) {
        const int m = std::min(kBatch, n - start);
        kernels::SinCosEach(t + start, m, sin_t, cos_t);
        AtEachAngle(cos_t, sin_t, m, out + start);
    }
}

void EllipseDistanceScan::AtEachAngle(const double* cos_t, const double* sin_t, int n,
                                      double* out) const {
    double dx[kBatch], dy[kBatch], w[kBatch], u[kBatch], cos_u[kBatch], sin_u[kBatch];
    for (int start = 0; start < n; start += kBatch) {
        const int m = std::min(kBatch, n - start);
        for (int i = 0; i < m; ++i) {
            Relative(cos_t[start + i], sin_t[start + i], dx[i], dy[i]);
            w[i] = dy[i] / he2_;
        }
        kernels::Atan2Each(w, dx, m, u);
        for (int i = 0; i < m; ++i) u[i] = VectorAngleOf(dx[i], w[i], u[i]);
        kernels::SinCosEach(u, m, sin_u, cos_u);
        for (int i = 0; i < m; ++i) out[start + i] = DistanceFrom(dx[i], dy[i], cos_u[i], sin_u[i]);
    }
}

namespace {

// A radius or flatness of 0 or below (or NaN) on either ellipse gives no crossing before any
// division by the flatness: such a shape has no inside, and the scan would be meaningless.
Crossings ScanForCrossings(Ellipse first, Ellipse second, bool skip_far_minima) {
    Crossings found;
    if (!HasExtent(first) || !HasExtent(second)) return found;
    if (CannotCross(first, second)) return found;
    // Scan the ellipse with the larger radius.
    if (first.r < second.r) std::swap(first, second);

    std::vector<LocalMinimum> list;
    list.reserve(100);
    const EllipseDistanceScan scan(first, second);
    ScanCoarsely(scan, list);
    const FarFromOther far(first, second);
    RefineMinima(scan, skip_far_minima ? &far : nullptr, list);

    for (const LocalMinimum& entry : list) {
        if (found.n == kMaxCrossings) break;
        if (!entry.open || !(entry.distance < kNoLength)) continue;
        double x = 0;
        double y = 0;
        PointOfScanned(first, entry.angle, x, y);
        bool distinct = true;
        for (int k = 0; k < found.n && distinct; ++k) {
            distinct = !SamePointTol(7, x, y, found.x[k], found.y[k]);
        }
        if (!distinct) continue;
        found.x[found.n] = x;
        found.y[found.n] = y;
        ++found.n;
    }
    return found;
}

}  // namespace

Crossings EllipseIntersections(const Ellipse& first, const Ellipse& second) {
    return ScanForCrossings(first, second, false);
}

bool EllipsesRejectedBeforeScan(const Ellipse& first, const Ellipse& second) {
    return !HasExtent(first) || !HasExtent(second) || CannotCross(first, second);
}

Crossings QuickEllipseIntersections(const Ellipse& first, const Ellipse& second) {
    return ScanForCrossings(first, second, true);
}

}  // namespace g513
