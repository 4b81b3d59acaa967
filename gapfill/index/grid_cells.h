// SPDX-License-Identifier: MIT
// The cells of one axis of a uniform grid: the index of a coordinate is floor((x - origin) *
// scale), scale the inverse of the cell's width, a monotone function of x (each rounding is),
// which is what lets the grids promise that a search looks into every cell a target can lie in,
// as long as the grid is built and searched with the same function.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "geometry/tolerances.h"

namespace g513 {

// The cells [first, last] of an axis of n cells that [from, to] reaches; first > last when it
// lies beside the grid or is NaN. Always inlined, as GridCellOf below: every search of a grid
// starts with them, and as calls they cost a tenth of the search.
[[gnu::always_inline]] inline void GridCellRange(double from, double to, double origin,
                                                 double scale, int32_t n, int32_t& first,
                                                 int32_t& last) {
    const double a = std::floor((from - origin) * scale);
    const double b = std::floor((to - origin) * scale);
    if (!(b >= 0) || !(a < n)) {
        first = 1;
        last = 0;
        return;
    }
    first = static_cast<int32_t>(std::max(a, 0.0));
    last = static_cast<int32_t>(std::min(b, static_cast<double>(n - 1)));
}

// The cell of (x, y) in a grid of nx by ny cells numbered row by row from (x0, y0); -1 when the
// point lies beside the grid or is NaN.
[[gnu::always_inline]] inline int32_t GridCellOf(double x, double y, double x0, double y0,
                                                 double scale, int32_t nx, int32_t ny) {
    int32_t ix, last_x, iy, last_y;
    GridCellRange(x, x, x0, scale, nx, ix, last_x);
    GridCellRange(y, y, y0, scale, ny, iy, last_y);
    return ix > last_x || iy > last_y ? -1 : iy * nx + ix;
}

}  // namespace g513
