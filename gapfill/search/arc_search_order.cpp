// SPDX-License-Identifier: MIT
// The order of the arc-end search; see arc_search_order.h.
#include "gapfill/search/arc_search_order.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <tuple>

namespace g513 {

namespace {

// The bits of v (below 2^16) spread to the even places.
uint32_t SpreadBits(uint32_t v) {
    v = (v | (v << 8)) & 0x00ff00ffu;
    v = (v | (v << 4)) & 0x0f0f0f0fu;
    v = (v | (v << 2)) & 0x33333333u;
    v = (v | (v << 1)) & 0x55555555u;
    return v;
}

// The column of v among 2^16 from lo on, `scale` columns a unit; 0 for NaN.
uint32_t Column(double v, double lo, double scale) {
    const double c = (v - lo) * scale;
    return c >= 0 ? static_cast<uint32_t>(std::min(c, 65535.0)) : 0;
}

}  // namespace

std::vector<uint32_t> ArcSearchOrder(std::span<const TEntArc> arcs) {
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const TEntArc& a : arcs) {
        if (!std::isfinite(a.cx) || !std::isfinite(a.cy)) continue;
        x0 = std::min(x0, a.cx);
        x1 = std::max(x1, a.cx);
        y0 = std::min(y0, a.cy);
        y1 = std::max(y1, a.cy);
    }
    const double sx = x1 > x0 ? 65535 / (x1 - x0) : 0, sy = y1 > y0 ? 65535 / (y1 - y0) : 0;
    struct Place {
        uint32_t cell;
        // The radius's bits: as integers they order positive radii as the numbers do, and give
        // NaN a place too.
        uint64_t radius;
        uint32_t arc;
    };
    std::vector<Place> places(arcs.size());
    for (size_t i = 0; i < arcs.size(); ++i) {
        const TEntArc& a = arcs[i];
        const uint32_t column = Column(a.cx, x0, sx), row = Column(a.cy, y0, sy);
        const uint32_t cell = SpreadBits(column) | SpreadBits(row) << 1;
        places[i] = {cell, std::bit_cast<uint64_t>(a.cr), static_cast<uint32_t>(i)};
    }
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        return std::tie(a.cell, a.radius, a.arc) < std::tie(b.cell, b.radius, b.arc);
    });
    std::vector<uint32_t> order(arcs.size());
    for (size_t k = 0; k < places.size(); ++k) order[k] = places[k].arc;
    return order;
}

}  // namespace g513
