// SPDX-License-Identifier: MIT
// Certified separation of two ellipses; see ellipses_apart.h.
#include "gapfill/index/ellipses_apart.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/math_kernels.h"
#include "geometry/tolerances.h"

namespace g513 {

namespace {

constexpr int kFirstIntervals = 16;
constexpr int kSampleBudget = 4096;
constexpr int kMaxDepth = 24;

bool Usable(const Ellipse& e) {
    return std::isfinite(e.cx) && std::isfinite(e.cy) && std::isfinite(e.r) &&
           std::isfinite(e.flatness) && std::isfinite(e.tilt) && e.r > 0 && e.flatness > 0;
}

// The second ellipse in the unit-circle frame of the first: g(s) = c + M (cos s, sin s).
struct MappedEllipse {
    double cx, cy;
    double m00, m01, m10, m11;

    double NormAt(double s) const {
        double sn, cs;
        kernels::SinCos(s, sn, cs);
        return kernels::Hypot(cx + m00 * cs + m01 * sn, cy + m10 * cs + m11 * sn);
    }
    double Lipschitz() const { return std::sqrt(m00 * m00 + m01 * m01 + m10 * m10 + m11 * m11); }
};

MappedEllipse MapIntoUnitFrame(const Ellipse& first, const Ellipse& second) {
    // Undo the first tilt, then scale its semi-axes to 1.
    double s1, c1;
    kernels::SinCos(first.tilt, s1, c1);
    const double sx = 1 / first.r, sy = 1 / (first.r * first.flatness);
    const double dx = second.cx - first.cx, dy = second.cy - first.cy;
    // R(-a1) R(a2) = R(a2 - a1), applied to diag(r2, r2 he2); from each tilt's own cosine and
    // sine, since a2 - a1 would lose the turn's last digits for tilts of many turns.
    double s2, c2;
    kernels::SinCos(second.tilt, s2, c2);
    const double c = c2 * c1 + s2 * s1, s = s2 * c1 - c2 * s1;
    const double ax = second.r, ay = second.r * second.flatness;
    return {sx * (c1 * dx + s1 * dy),
            sy * (-s1 * dx + c1 * dy),
            sx * c * ax,
            sx * -s * ay,
            sy * s * ax,
            sy * c * ay};
}

}  // namespace

bool EllipsesApart(const Ellipse& first, const Ellipse& second) {
    if (!Usable(first) || !Usable(second)) return false;
    // The search's resolution, with room for rounding at the coordinates' magnitude and for
    // tilts below 1e-10 that its distance ignores (they move points by up to 1e-10 r).
    const double scale = 1 + std::fabs(first.cx) + std::fabs(first.cy) + std::fabs(second.cx) +
                         std::fabs(second.cy) + first.r * std::max(1.0, first.flatness) +
                         second.r * std::max(1.0, second.flatness);
    const double required = kCrossingResolution * scale;
    const double eta = required / (first.r * std::min(1.0, first.flatness));
    const MappedEllipse g = MapIntoUnitFrame(first, second);
    const double lipschitz = g.Lipschitz();
    const double rounding = kRoundingMargin * (1 + kernels::Hypot(g.cx, g.cy) + lipschitz);
    if (!std::isfinite(eta) || !std::isfinite(lipschitz) || !std::isfinite(rounding)) return false;

    const bool outside = g.NormAt(0) > 1;
    const double limit = outside ? 1 + eta : 1 - eta;
    // Whether |g| keeps to the required side on [mid - w, mid + w].
    enum class Verdict { holds, unknown, broken };
    auto judge = [&](double mid, double w) {
        const double n = g.NormAt(mid);
        const double reach = lipschitz * w + rounding;
        if (outside ? n - rounding < limit : n + rounding > limit) return Verdict::broken;
        if (outside ? n - reach >= limit : n + reach <= limit) return Verdict::holds;
        return Verdict::unknown;
    };

    struct Interval {
        double mid, half;
        int depth;
    };
    Interval pending[kMaxDepth + kFirstIntervals + 1];
    int top = 0;
    const double first_half = std::numbers::pi / kFirstIntervals;
    for (int i = 0; i < kFirstIntervals; ++i)
        pending[top++] = {(2 * i + 1) * first_half, first_half, 0};
    int samples = 0;
    while (top > 0) {
        const Interval iv = pending[--top];
        if (++samples > kSampleBudget) return false;
        const Verdict v = judge(iv.mid, iv.half);
        if (v == Verdict::holds) continue;
        if (v == Verdict::broken || iv.depth == kMaxDepth) return false;
        const double half = iv.half / 2;
        pending[top++] = {iv.mid - half, half, iv.depth + 1};
        pending[top++] = {iv.mid + half, half, iv.depth + 1};
    }
    return true;
}

}  // namespace g513
