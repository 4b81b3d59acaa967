// SPDX-License-Identifier: MIT
// Where a searched line's crossings with curves can lie; see line_crossing_bound.h.
#include "gapfill/index/line_crossing_bound.h"

#include <algorithm>
#include <cmath>

#include "geometry/math_kernels.h"
#include "geometry/plane.h"
#include "geometry/tolerances.h"

namespace g513 {

namespace {

// Whether distances from an end at 0 to the points of [a, b] on a line, and at most `across`
// beside it, lie wholly below `window_lo` or wholly above `limit`, with `slack` to spare.
bool DistancesOutside(double a, double b, double across, double slack, double window_lo,
                      double limit) {
    const double near = a <= 0 && b >= 0 ? 0 : std::min(std::fabs(a), std::fabs(b));
    const double far = std::max(std::fabs(a), std::fabs(b)) + across;
    return near * (1 - kLineCrossingSlack) - slack > limit ||
           far * (1 + kLineCrossingSlack) + slack < window_lo;
}

}  // namespace

LineCrossingFrame::LineCrossingFrame(double x1, double y1, double x2, double y2, double qx,
                                     double qy)
    : ox_(x1), oy_(y1) {
    kernels::SinCos(VectorAngle(x2 - x1, y2 - y1), s_, c_);
    const double dx = qx - x1, dy = qy - y1;
    sq_ = dx * c_ + dy * s_;
    hq_ = dy * c_ - dx * s_;
    magnitude_ = 1 + std::fabs(x1) + std::fabs(y1) + std::fabs(qx) + std::fabs(qy);
}

bool LineCrossingFrame::CrossingsOutside(const double* lo, const double* hi, const TargetRing& ring,
                                         double query_margin, double window_lo,
                                         double limit) const {
    // The centres along and across the line: linear in the centre, so extreme at the corners.
    double s_min = INFINITY, s_max = -INFINITY, h_min = INFINITY, h_max = -INFINITY;
    for (const double x : {lo[0], hi[0]}) {
        for (const double y : {lo[1], hi[1]}) {
            const double dx = x - ox_, dy = y - oy_;
            const double s = dx * c_ + dy * s_, h = dy * c_ - dx * s_;
            s_min = std::min(s_min, s);
            s_max = std::max(s_max, s);
            h_min = std::min(h_min, h);
            h_max = std::max(h_max, h);
        }
    }
    const double centre =
        std::max({std::fabs(lo[0]), std::fabs(hi[0]), std::fabs(lo[1]), std::fabs(hi[1])});
    const double slack = kLineCrossingSlack * (magnitude_ + 2 * centre + ring.outer);
    const double m = ring.margin + query_margin;
    const double outer = ring.outer + m + slack;
    const double inner = ring.inner - m - slack;
    const bool straddles = h_min <= 0 && h_max >= 0;
    const double across_min =
        std::max(0.0, (straddles ? 0 : std::min(std::fabs(h_min), std::fabs(h_max))) - slack);
    const double across_max = std::max(std::fabs(h_min), std::fabs(h_max)) + slack;
    // The line passes outside every ring.
    if (outer - across_min < 0) return true;
    // How far along the line from a centre's foot its points can lie.
    const double along_max =
        std::sqrt((outer - across_min) * (outer + across_min)) * (1 + kLineCrossingSlack) + slack;
    const double along_min =
        inner - across_max > 0
            ? std::max(0.0, std::sqrt((inner - across_max) * (inner + across_max)) *
                                    (1 - kLineCrossingSlack) -
                                slack)
            : 0.0;
    s_min -= slack;
    s_max += slack;
    const double across = std::fabs(hq_) + slack;
    return DistancesOutside(s_min + along_min - sq_, s_max + along_max - sq_, across, slack,
                            window_lo, limit) &&
           DistancesOutside(s_min - along_max - sq_, s_max - along_min - sq_, across, slack,
                            window_lo, limit);
}

}  // namespace g513
