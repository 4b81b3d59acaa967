// SPDX-License-Identifier: MIT
// Crossings of two whole ellipses, found numerically: the distance of one ellipse from the
// other is sampled along the first one's parameter angle, each local minimum is narrowed down
// by finer sampling, and the minima at practically zero distance are the crossings.
#include "geometry/ellipse.h"

#include <algorithm>
#include <array>
#include <bit>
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

// The step of the refinement of a minimum of level `level`: the base step divided by ten once
// more than the level.
double RefineStep(int32_t level) {
    double step = kRefineBaseStep;
    for (int32_t k = 0; k <= level; ++k) step = step * 0.1;
    return step;
}

// The refinement of a minimum that stays far from the other ellipse changes nothing the result
// depends on when nothing appended after its children is ever refined: at the deepest level
// but one (everything later is deepest), or once the list reaches past the walk's bound. Its
// descendants lie within 5.6 steps of it (5 steps at most per level, a tenth each level down),
// with the summed angles' rounding (under 1e-12) on top; it is neither a crossing nor are they.
bool CanSkipFarMinimum(const LocalMinimum& entry, double step, std::size_t listed,
                       const FarFromOther& far) {
    if (entry.level != kDeepestLevel - 1 && listed <= kLastWalkedIndex) return false;
    return far.Around(entry.angle, 7 * step + kRoundingMargin);
}

void RefineMinima(const EllipseDistanceScan& scan, std::vector<LocalMinimum>& list) {
    const auto distances = [&](const double* t, int n, double* out) { scan.AtEach(t, n, out); };
    for (std::size_t i = 0; i < list.size() && i <= kLastWalkedIndex; ++i) {
        const LocalMinimum entry = list[i];
        if (!entry.open || entry.level >= kDeepestLevel) continue;
        const double step = RefineStep(entry.level);
        if (AppendStrictMinima(entry.angle - 6 * step, step, kRefineSamples, entry.level + 1,
                               distances, list)) {
            list[i].open = false;
        }
    }
}

// The distances of the refinements a walk takes next, sampled several entries at a time, so
// that wide units work on many samples at once: when entry i's refinement asks for its
// distances, the entries after it that `likely(entry)` expects to be refined too are sampled
// with it. Every refinement gets the distances of the angles it passes, to the bit: those taken
// ahead are kept with their angles and handed out only for the same angles.
template <class Likely>
class SampledAhead {
  public:
    SampledAhead(const EllipseDistanceScan& scan, const Likely& likely)
        : scan_(scan), likely_(likely) {}

    void Distances(const std::vector<LocalMinimum>& list, std::size_t i, const double* t, int n,
                   double* out) {
        for (int k = 0; k < count_; ++k) {
            if (index_[k] == i && n == kRefineSamples && SameAngles(t_[k], t)) {
                std::copy(d_[k], d_[k] + n, out);
                return;
            }
        }
        if (n != kRefineSamples) return scan_.AtEach(t, n, out);
        count_ = 0;
        Take(i, t);
        for (std::size_t k = i + 1; k < list.size() && k <= i + kLookAhead && count_ < kEntries;
             ++k) {
            const LocalMinimum& e = list[k];
            if (e.level >= kDeepestLevel || !likely_(e)) continue;
            const double step = RefineStep(e.level);
            double angles[kRefineSamples];
            double next = e.angle - 6 * step;
            for (int j = 0; j < kRefineSamples; ++j) {
                angles[j] = next;
                next += step;
            }
            Take(k, angles);
        }
        double all_t[kEntries * kRefineSamples], all_d[kEntries * kRefineSamples];
        for (int k = 0; k < count_; ++k) std::copy(t_[k], t_[k] + n, all_t + k * n);
        scan_.AtEach(all_t, count_ * n, all_d);
        for (int k = 0; k < count_; ++k) std::copy(all_d + k * n, all_d + (k + 1) * n, d_[k]);
        std::copy(d_[0], d_[0] + n, out);
    }

  private:
    static constexpr int kEntries = 4;
    static constexpr std::size_t kLookAhead = 16;

    static bool SameAngles(const double* a, const double* b) {
        for (int j = 0; j < kRefineSamples; ++j) {
            if (std::bit_cast<uint64_t>(a[j]) != std::bit_cast<uint64_t>(b[j])) return false;
        }
        return true;
    }
    void Take(std::size_t index, const double* t) {
        index_[count_] = index;
        std::copy(t, t + kRefineSamples, t_[count_]);
        ++count_;
    }

    const EllipseDistanceScan& scan_;
    const Likely& likely_;
    int count_ = 0;
    std::size_t index_[kEntries];
    double t_[kEntries][kRefineSamples], d_[kEntries][kRefineSamples];
};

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

EllipseDistanceScan::EllipseDistanceScan(const Ellipse& scanned, const Ellipse& other,
                                         ScanUnits units)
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
      sin2_(kernels::Sin(-other.tilt)),
      units_(std::min(units, WidestScanUnits())) {}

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

void EllipseDistanceScan::OnWideUnits(const double* t, const double* cos_t, const double* sin_t,
                                      int n, double* out) const {
    EllipseDistanceScan narrow = *this;
    narrow.units_ = ScanUnits::sse2;
#ifdef G513_SCAN_LANES
    const ScanConstants c{cx1_, cy1_,   r1_,    he1_,  cx2_,  cy2_,  r2_,
                          he2_, turn1_, turn2_, cos1_, sin1_, cos2_, sin2_};
    for (int start = 0; start < n; start += kMostLaneSamples) {
        const int m = std::min(kMostLaneSamples, n - start);
        const double* ts = t ? t + start : nullptr;
        const double* cs = t ? nullptr : cos_t + start;
        const double* ss = t ? nullptr : sin_t + start;
        uint64_t again = units_ == ScanUnits::avx512
                             ? ScanDistancesAvx512(c, ts, cs, ss, m, out + start)
                             : ScanDistancesAvx2(c, ts, cs, ss, m, out + start);
        // The lanes that took a rare path, by the kernels' batch forms, which do it in full.
        for (int i = 0; again != 0; ++i, again >>= 1) {
            if (!(again & 1)) continue;
            if (t) {
                narrow.AtEach(ts + i, 1, out + start + i);
            } else {
                narrow.AtEachAngle(cs + i, ss + i, 1, out + start + i);
            }
        }
    }
#else
    if (t) {
        narrow.AtEach(t, n, out);
    } else {
        narrow.AtEachAngle(cos_t, sin_t, n, out);
    }
#endif
}

void EllipseDistanceScan::AtEach(const double* t, int n, double* out) const {
    if (units_ != ScanUnits::sse2) return OnWideUnits(t, nullptr, nullptr, n, out);
    double cos_t[kBatch], sin_t[kBatch];
    for (int start = 0; start < n; start += kBatch) {
        const int m = std::min(kBatch, n - start);
        kernels::SinCosEach(t + start, m, sin_t, cos_t);
        AtEachAngle(cos_t, sin_t, m, out + start);
    }
}

void EllipseDistanceScan::AtEachAngle(const double* cos_t, const double* sin_t, int n,
                                      double* out) const {
    if (units_ != ScanUnits::sse2) return OnWideUnits(nullptr, cos_t, sin_t, n, out);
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
Crossings ScanForCrossings(Ellipse first, Ellipse second) {
    Crossings found;
    if (!HasExtent(first) || !HasExtent(second)) return found;
    if (CannotCross(first, second)) return found;
    // Scan the ellipse with the larger radius.
    if (first.r < second.r) std::swap(first, second);

    std::vector<LocalMinimum> list;
    list.reserve(100);
    const EllipseDistanceScan scan(first, second);
    ScanCoarsely(scan, list);
    RefineMinima(scan, list);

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

// ---- the scan for two points' windows (EllipseIntersectionsInWindow) ----

// The deepest level at which a minimum far from both windows is left unrefined: a level-k
// minimum's descendants down to the deepest level but one number at most 6 + 6^2 + ... +
// 6^(13 - k) (a refinement's 13 samples hold at most six strict minima, no two side by side),
// which for k = 9 is 1,554, a third of the walk's bound.
constexpr int32_t kShallowestLeftOut = 9;

// The most entries at levels level + 1 .. kDeepestLevel - 1 that an entry's refinement can
// bring into the list, its children's refinements included.
std::size_t MostRefinableDescendants(int32_t level) {
    std::size_t count = 0, generation = 1;
    for (int32_t k = level + 1; k < kDeepestLevel; ++k) {
        generation *= 6;
        count += generation;
    }
    return count;
}

// The points the scan reports near a parameter angle, against the windows of the two points.
class WindowOfEnds {
  public:
    WindowOfEnds(const Ellipse& scanned, const CrossingWindow& window)
        : scanned_(scanned),
          window_(window),
          speed_(scanned.r * std::max(1.0, scanned.flatness)),
          point_rounding_(kPointRounding *
                          (1 + std::fabs(scanned.cx) + std::fabs(scanned.cy) + speed_)) {}

    // How far the points reported at angles within `reach` radians of t can lie from the one
    // reported at t: the scanned point moves by at most its larger semi-axis times the change
    // of angle, and each point carries the rounding of PointOfScanned.
    double Spread(double reach) const { return speed_ * reach + 2 * point_rounding_; }

    // True when every point reported at an angle within `reach` of t lies outside the window of
    // both points by more than the rounding of the distance that offers it, so that neither
    // takes it.
    bool Outside(double t, double reach) const {
        double x = 0, y = 0;
        PointOfScanned(scanned_, t, x, y);
        const double spread = Spread(reach);
        return OutsideOne(window_.x1, window_.y1, x, y, spread) &&
               OutsideOne(window_.x2, window_.y2, x, y, spread);
    }

  private:
    // PointOfScanned's dozen operations, and the subtraction and root of a distance, round by
    // a few units in the last place of their magnitude: this is several times that.
    static constexpr double kPointRounding = 1e-14;

    bool OutsideOne(double ex, double ey, double x, double y, double spread) const {
        const double d = Distance(ex, ey, x, y);
        const double slack = spread + kPointRounding * (1 + std::fabs(ex) + std::fabs(ey) + d);
        return d - slack > window_.hi || d + slack < window_.lo;  // false for NaN
    }

    Ellipse scanned_;
    CrossingWindow window_;
    double speed_, point_rounding_;
};

// A minimum left unrefined because every point its subtree could report lies outside both
// windows.
struct LeftOut {
    double angle, spread;
};

// What the refinement of a list entry appended: list[first .. first + count), when it ran.
struct Children {
    bool known = false;
    uint32_t first = 0, count = 0;
};

// RefineMinima with minima far from the other ellipse or from both windows left unrefined from
// kShallowestLeftOut on. `refinable` counts the entries of levels below the deepest, plus what
// the subtrees left unrefined could have added, so that the place in the literal list of each
// entry still to be walked lies below it; while it stays within the walk's bound, the literal
// walk refines every entry this one refines. Past it, far entries of any level are left
// unrefined too, and those outside both windows. False as soon as any other entry would need
// refining there: the list is then not the literal one, and `children` tells what every
// refinement so far appended.
bool RefineInWindow(const EllipseDistanceScan& scan, const FarFromOther& far,
                    const WindowOfEnds& window, std::vector<LocalMinimum>& list,
                    std::vector<LeftOut>& left_out, std::vector<Children>& children) {
    // Those from the left-out levels on that lie far from the other ellipse or outside both
    // windows are most likely left out.
    const auto likely = [&](const LocalMinimum& e) {
        if (e.level < kShallowestLeftOut) return true;
        const double reach = 7 * RefineStep(e.level) + kRoundingMargin;
        return !far.Around(e.angle, reach) && !window.Outside(e.angle, reach);
    };
    SampledAhead<decltype(likely)> ahead(scan, likely);
    std::size_t refinable = list.size();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const LocalMinimum entry = list[i];
        if (entry.level >= kDeepestLevel) continue;
        const double step = RefineStep(entry.level);
        const double reach = 7 * step + kRoundingMargin;
        // Once the count passes the bound, the literal walk may leave any entry from here on
        // unrefined. That changes nothing for a far entry, whatever its level, nor for one of
        // kShallowestLeftOut or deeper outside both windows; any other entry fails the walk.
        const bool past = refinable > kLastWalkedIndex + 1;
        if (entry.level >= kShallowestLeftOut || past) {
            const std::size_t descendants = MostRefinableDescendants(entry.level);
            if (past || refinable + descendants <= kLastWalkedIndex + 1) {
                if (far.Around(entry.angle, reach)) {
                    refinable += descendants;
                    continue;
                }
                const double spread = window.Spread(reach);
                if (entry.level >= kShallowestLeftOut && 2 * spread <= 1e-7 &&
                    window.Outside(entry.angle, reach)) {
                    list[i].open = false;
                    left_out.push_back({entry.angle, spread});
                    refinable += descendants;
                    continue;
                }
            }
        }
        if (past) return false;
        const std::size_t before = list.size();
        const auto distances = [&](const double* t, int n, double* out) {
            ahead.Distances(list, i, t, n, out);
        };
        if (AppendStrictMinima(entry.angle - 6 * step, step, kRefineSamples, entry.level + 1,
                               distances, list)) {
            list[i].open = false;
        }
        children.resize(list.size());
        children[i] = {true, static_cast<uint32_t>(before),
                       static_cast<uint32_t>(list.size() - before)};
        if (entry.level + 1 < kDeepestLevel) refinable += list.size() - before;
    }
    return true;
}

// The list of the literal scan, with far minima left unrefined where that changes nothing (see
// CanSkipFarMinimum), built from the coarse minima of `tried` (a list that RefineInWindow gave
// up on, or the coarse scan's alone) and with the refinements `children` records taken over
// instead of run again.
std::vector<LocalMinimum> RefineQuickly(const EllipseDistanceScan& scan, const FarFromOther& far,
                                        const std::vector<LocalMinimum>& tried,
                                        std::vector<Children> children) {
    std::vector<LocalMinimum> list;
    std::vector<int64_t> was;  // the entry's place in `tried`, or -1
    children.resize(tried.size());
    for (std::size_t k = 0; k < tried.size() && tried[k].level == 0; ++k) {
        list.push_back({true, 0, tried[k].angle, tried[k].distance});
        was.push_back(static_cast<int64_t>(k));
    }
    // Minima of the deepest level but one that lie far from the other ellipse are left
    // unrefined.
    const auto likely = [&](const LocalMinimum& e) {
        return e.level != kDeepestLevel - 1 ||
               !far.Around(e.angle, 7 * RefineStep(e.level) + kRoundingMargin);
    };
    SampledAhead<decltype(likely)> ahead(scan, likely);
    for (std::size_t i = 0; i < list.size() && i <= kLastWalkedIndex; ++i) {
        const LocalMinimum entry = list[i];
        if (entry.level >= kDeepestLevel) continue;
        const double step = RefineStep(entry.level);
        if (CanSkipFarMinimum(entry, step, list.size(), far)) continue;
        const int64_t w = was[i];
        if (w >= 0 && children[w].known) {
            const Children c = children[w];
            if (c.count > 0) list[i].open = false;
            for (uint32_t k = c.first; k < c.first + c.count; ++k) {
                list.push_back({true, tried[k].level, tried[k].angle, tried[k].distance});
                was.push_back(k);
            }
            continue;
        }
        const auto distances = [&](const double* t, int n, double* out) {
            ahead.Distances(list, i, t, n, out);
        };
        if (AppendStrictMinima(entry.angle - 6 * step, step, kRefineSamples, entry.level + 1,
                               distances, list)) {
            list[i].open = false;
        }
        was.resize(list.size(), -1);
    }
    return list;
}

// The points the list reports, collected as the literal scan collects them, when the minima left
// out cannot change them: no point picked lies within 1e-7 along x and y of a left-out
// subtree's points (the duplicate test then links none of them to a left-out one), and the
// points picked together with one for each left-out subtree (its points lie within 1e-7 of one
// another) number at most four (the literal collection then never stops before the last of
// them). Points that duplicate one picked are duplicates in the literal collection too. False
// when that cannot be shown.
bool CollectCrossings(const Ellipse& scanned, const std::vector<LocalMinimum>& list,
                      const std::vector<LeftOut>& left_out, Crossings& found) {
    constexpr double kLinked = 1.5e-7;  // beyond 1e-7 along x and along y, rounding included
    std::vector<std::array<double, 2>> left_points;
    for (const LeftOut& l : left_out) {
        double x = 0, y = 0;
        PointOfScanned(scanned, l.angle, x, y);
        left_points.push_back({x, y});
    }
    for (const LocalMinimum& entry : list) {
        if (found.n == kMaxCrossings) break;
        if (!entry.open || !(entry.distance < kNoLength)) continue;
        double x = 0, y = 0;
        PointOfScanned(scanned, entry.angle, x, y);
        bool is_new = true;
        for (int k = 0; k < found.n && is_new; ++k) {
            is_new = !SamePointTol(7, x, y, found.x[k], found.y[k]);
        }
        if (!is_new) continue;
        if (!left_out.empty()) {
            if (found.n + 1 + left_out.size() > kMaxCrossings) return false;
            for (std::size_t k = 0; k < left_out.size(); ++k) {
                const double apart = Distance(x, y, left_points[k][0], left_points[k][1]);
                if (!(apart > left_out[k].spread + kLinked)) return false;
            }
        }
        found.x[found.n] = x;
        found.y[found.n] = y;
        ++found.n;
    }
    return true;
}

}  // namespace

Crossings EllipseIntersections(const Ellipse& first, const Ellipse& second) {
    return ScanForCrossings(first, second);
}

bool EllipsesRejectedBeforeScan(const Ellipse& first, const Ellipse& second) {
    return !HasExtent(first) || !HasExtent(second) || CannotCross(first, second);
}

Crossings QuickEllipseIntersections(const Ellipse& first, const Ellipse& second) {
    if (!HasExtent(first) || !HasExtent(second) || CannotCross(first, second)) return {};
    Ellipse scanned = first, other = second;
    if (scanned.r < other.r) std::swap(scanned, other);
    const EllipseDistanceScan scan(scanned, other, WidestScanUnits());
    std::vector<LocalMinimum> list;
    list.reserve(100);
    ScanCoarsely(scan, list);
    Crossings found;
    CollectCrossings(scanned, RefineQuickly(scan, FarFromOther(scanned, other), list, {}), {},
                     found);
    return found;
}

Crossings EllipseIntersectionsInWindow(const Ellipse& first, const Ellipse& second,
                                       const CrossingWindow& window) {
    if (!HasExtent(first) || !HasExtent(second) || CannotCross(first, second)) return {};
    Ellipse scanned = first, other = second;
    if (scanned.r < other.r) std::swap(scanned, other);
    const EllipseDistanceScan scan(scanned, other, WidestScanUnits());
    const WindowOfEnds ends(scanned, window);
    std::vector<LocalMinimum> list;
    list.reserve(100);
    ScanCoarsely(scan, list);
    // Every point the scan reports descends from a coarse minimum and lies within 5.6 of its
    // steps of it: when all of them are outside both windows, no point reported is taken.
    const double coarse_reach = 7 * kRefineBaseStep * 0.1 + kRoundingMargin;
    if (std::all_of(list.begin(), list.end(),
                    [&](const LocalMinimum& m) { return ends.Outside(m.angle, coarse_reach); })) {
        return {};
    }
    const FarFromOther far(scanned, other);
    std::vector<LeftOut> left_out;
    std::vector<Children> children;
    Crossings found;
    if (RefineInWindow(scan, far, ends, list, left_out, children) &&
        CollectCrossings(scanned, list, left_out, found)) {
        return found;
    }
    found = {};
    CollectCrossings(scanned, RefineQuickly(scan, far, list, std::move(children)), {}, found);
    return found;
}

}  // namespace g513
