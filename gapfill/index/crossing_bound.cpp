// SPDX-License-Identifier: MIT
// Lower bound of the distance to the points two annuli share; see crossing_bound.h.
#include "gapfill/index/crossing_bound.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "geometry/math_kernels.h"
#include "geometry/tolerances.h"

namespace g513 {

namespace {

// cos of the angle at the first centre for radii r1, r2 and centre distance d.
double CosAt(double r1, double r2, double d) {
    return (r1 * r1 + d * d - r2 * r2) / (2 * r1 * d);
}

}  // namespace

double SharedPointDistanceBound(double x, double y, const Annulus& first, const Annulus& second) {
    const double vx = second.cx - first.cx, vy = second.cy - first.cy;
    const double ux = x - first.cx, uy = y - first.cy;
    const double d = std::sqrt(vx * vx + vy * vy);
    const double rho_x = std::sqrt(ux * ux + uy * uy);
    const double a1 = first.inner, b1 = first.outer, a2 = std::max(second.inner, 0.0),
                 b2 = second.outer;
    const double scale = b1 + b2 + d;
    if (!(a1 > 0) || !(b2 >= a2) || !(b1 >= a1) || !(d > kPruneSlack * scale) ||
        !std::isfinite(scale)) {
        return 0;
    }
    // cos(phi) is largest for the smallest rho2 at an end of the rho1 range, and smallest for the
    // largest rho2 at rho1 = sqrt(d^2 - rho2^2) (clamped), where its derivative vanishes.
    const double c_max = std::max(CosAt(a1, a2, d), CosAt(b1, a2, d));
    const double k = d * d - b2 * b2;
    const double r_min = std::clamp(k > 0 ? std::sqrt(k) : 0.0, a1, b1);
    const double c_min = CosAt(r_min, b2, d);
    // Rounding of cos(phi), relative to the largest term, and what it does to acos near +-1.
    const double dc =
        kCosineRoundingRelative * (scale * scale) / (a1 * d) + kCosineRoundingAbsolute;
    if (!(dc < 1e-4)) return 0;
    if (c_min > 1 + dc || c_max < -1 - dc) return std::numeric_limits<double>::infinity();
    const double eps = 2 * std::sqrt(dc) + kPruneSlack;
    const double phi_lo = kernels::Acos(std::clamp(c_max, -1.0, 1.0));
    const double phi_hi = kernels::Acos(std::clamp(c_min, -1.0, 1.0));
    const double psi = std::fabs(kernels::Atan2(ux * vy - uy * vx, ux * vx + uy * vy));
    const double gap = std::max({0.0, phi_lo - psi, psi - phi_hi}) - eps;
    if (!(gap > 0)) return 0;
    const double bound =
        2 * std::sqrt(rho_x * a1) * kernels::Sin(std::min(gap, std::numbers::pi) / 2);
    return bound * (1 - kPruneSlack);
}

}  // namespace g513
