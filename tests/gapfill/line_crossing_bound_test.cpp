// SPDX-License-Identifier: MIT
// The bound on a line's crossings with groups of circles against the line routine's crossings.
#include "gapfill/index/line_crossing_bound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geometry/plane.h"

namespace g513 {
namespace {

// A line about a centre at (cx, cy) with radius r: touching, within the tolerance of the
// circle or just beyond it; or else anywhere, through the centre, turned less than the angle
// that counts as level, or shorter than the null vector.
void LineAbout(std::mt19937_64& rng, bool touching, double cx, double cy, double r, double scale,
               double line[4]) {
    std::uniform_real_distribution<double> unit(0, 1);
    const double a = unit(rng) * 6.283185307179586;
    const double c = std::cos(a), s = std::sin(a);
    double h = 0;  // the centre's distance from the line
    const int kind = touching ? 4 : static_cast<int>(rng() % 4);
    if (kind == 2 || kind == 3) {
        const double x = cx + scale * (unit(rng) - 0.5), y = cy + r * (unit(rng) - 0.5);
        const double length = kind == 2 ? scale * (0.1 + unit(rng)) : 1e-15 * unit(rng);
        line[0] = x, line[1] = y, line[2] = x + length;
        line[3] = y + (kind == 2 ? length * 1e-11 * unit(rng) : 0);
        return;
    }
    if (kind == 0) h = r * 2 * unit(rng);
    if (kind == 4) h = r + (unit(rng) - 0.3) * (rng() % 2 ? 3e-5 : 1e-9) * (1 + r);
    const double along = scale * (unit(rng) - 0.5), length = scale * (0.01 + unit(rng));
    line[0] = cx - h * s + along * c;
    line[1] = cy + h * c + along * s;
    line[2] = line[0] + length * c;
    line[3] = line[1] + length * s;
}

// Groups of circles (one centre, or centres in a small box) against lines that cut, touch or
// miss them, with the window's bounds on the crossings' own distances: a group is dropped only
// when every crossing the line routine gives lies below the shortest gap or beyond the limit.
// Half the rings have the margins the index gives them, which touching lines need; the others
// none, and lines that cut or miss clearly, where the bound's own allowance for rounding must
// do.
TEST(LineCrossingFrame, DropsOnlyCurvesWhoseCrossingsLieOutsideTheWindow) {
    std::mt19937_64 rng(31);
    std::uniform_real_distribution<double> unit(0, 1);
    const double scales[] = {1, 1e-3, 1e4, 1e8};
    int dropped = 0, kept = 0;
    for (int round = 0; round < 40000; ++round) {
        const double scale = scales[round % 4];
        const double x0 = scale * (unit(rng) - 0.5) * 20, y0 = scale * (unit(rng) - 0.5) * 20;
        const double spread = rng() % 2 ? 0 : scale * 0.1 * unit(rng);
        struct Circle {
            double cx, cy, r;
        };
        std::vector<Circle> group(1 + rng() % 6);
        const bool margins = rng() % 2;
        TargetRing ring{0, INFINITY, 0, true};
        double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
        for (Circle& c : group) {
            c = {x0 + spread * unit(rng), y0 + spread * unit(rng), scale * (0.01 + unit(rng))};
            const double margin =
                2e-5 + 1e-9 * (1 + c.r) + 1e-12 * (1 + std::fabs(c.cx) + std::fabs(c.cy) + c.r);
            ring = {std::max(ring.outer, c.r), std::min(ring.inner, c.r),
                    margins ? std::max(ring.margin, margin) : 0, true};
            lo[0] = std::min(lo[0], c.cx), hi[0] = std::max(hi[0], c.cx);
            lo[1] = std::min(lo[1], c.cy), hi[1] = std::max(hi[1], c.cy);
        }
        const Circle& near = group[rng() % group.size()];
        double line[4];
        const bool touching = margins && rng() % 3 == 0;
        LineAbout(rng, touching, near.cx, near.cy, near.r, scale, line);
        // Without margins, nothing within the touching tolerance of the line routine (about
        // 1e-10 on r^2 - h^2, which for a tiny circle is a wide band).
        auto touches = [&](const Circle& c) {
            const double dx = line[2] - line[0], dy = line[3] - line[1];
            const double length = std::hypot(dx, dy);
            const double h =
                length > 0 ? ((c.cx - line[0]) * dy - (c.cy - line[1]) * dx) / length : 0;
            return std::fabs(c.r * c.r - h * h) <= 1e-9 || !(length > 1e-9 * scale);
        };
        if (!margins && std::any_of(group.begin(), group.end(), touches)) continue;
        const bool second_end = rng() % 2;
        const double qx = line[second_end ? 2 : 0], qy = line[second_end ? 3 : 1];
        std::vector<double> dists;
        for (const Circle& c : group) {
            double ax, ay, bx, by;
            const int n = LineCircleCross(line[0], line[1], line[2], line[3], c.cx, c.cy, c.r, ax,
                                          ay, bx, by);
            if (n >= 1) dists.push_back(Distance(qx, qy, ax, ay));
            if (n == 2) dists.push_back(Distance(qx, qy, bx, by));
        }
        // Bounds on the crossings' distances, exactly or within a few roundings, or anywhere.
        auto bound = [&] {
            const double d =
                dists.empty() || rng() % 4 == 0 ? scale * unit(rng) : dists[rng() % dists.size()];
            return d * (1 + (static_cast<double>(rng() % 5) - 2) * 1e-16 * (rng() % 2));
        };
        double window_lo = bound(), limit = bound();
        if (window_lo > limit) std::swap(window_lo, limit);
        if (rng() % 4 == 0) window_lo = 0;
        const double query_margin = margins ? 1e-12 * (std::fabs(line[0]) + std::fabs(line[1]) +
                                                       std::fabs(line[2]) + std::fabs(line[3]))
                                            : 0;
        const LineCrossingFrame frame(line[0], line[1], line[2], line[3], qx, qy);
        if (!frame.CrossingsOutside(lo, hi, ring, query_margin, window_lo, limit)) {
            ++kept;
            continue;
        }
        ++dropped;
        for (const double d : dists) {
            ASSERT_TRUE(d < window_lo || d > limit)
                << "round " << round << ": a crossing at " << d << " within [" << window_lo << ", "
                << limit << "] dropped";
        }
    }
    EXPECT_GT(dropped, 3000);
    EXPECT_GT(kept, 5000);
}

}  // namespace
}  // namespace g513
