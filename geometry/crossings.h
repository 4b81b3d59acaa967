// SPDX-License-Identifier: MIT
// The points where a line and a curve, or two curves, meet: at most four, in the order found.
#pragma once

namespace g513 {

struct Crossings {
    static constexpr int kMost = 4;
    int n = 0;
    double x[kMost] = {0, 0, 0, 0};
    double y[kMost] = {0, 0, 0, 0};
};

}  // namespace g513
