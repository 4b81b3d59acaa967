// SPDX-License-Identifier: MIT
// The order of the arc-end search: every arc exactly once, whatever its numbers, since an arc
// left out would keep its ends unsearched; neighbours together, and arcs about one centre by
// size.
#include "gapfill/search/arc_search_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>

namespace g513 {
namespace {

TEntArc ArcAt(double cx, double cy, double r) {
    TEntArc a;
    a.cx = cx;
    a.cy = cy;
    a.cr = r;
    a.he = 1;
    a.ea = 90;
    return a;
}

TEST(ArcSearchOrder, EveryArcOnceEvenWithUnboundedNumbers) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<TEntArc> arcs;
    for (int k = 0; k < 200; ++k) {
        arcs.push_back(ArcAt((k * 37) % 101, (k * 53) % 97, k % 3 == 0 ? nan : 1 + k % 7));
    }
    arcs.push_back(ArcAt(nan, 0, 1));
    arcs.push_back(ArcAt(inf, -inf, nan));
    arcs.push_back(ArcAt(1e308, -1e308, inf));
    std::vector<uint32_t> order = ArcSearchOrder(arcs);
    std::sort(order.begin(), order.end());
    std::vector<uint32_t> every(arcs.size());
    std::iota(every.begin(), every.end(), 0u);
    EXPECT_EQ(order, every);
    EXPECT_TRUE(ArcSearchOrder({}).empty());
}

TEST(ArcSearchOrder, NeighboursComeTogetherAndOneCentresArcsBySize) {
    // Two clusters far apart, their arcs interleaved in the table, and rings about the origin
    // stored largest first.
    std::vector<TEntArc> arcs;
    for (int k = 0; k < 4; ++k) {
        arcs.push_back(ArcAt(1000 + k, 1000, 1));
        arcs.push_back(ArcAt(-1000 - k, -1000, 1));
    }
    for (int r = 5; r >= 1; --r) arcs.push_back(ArcAt(0, 0, r));
    const std::vector<uint32_t> order = ArcSearchOrder(arcs);
    ASSERT_EQ(order.size(), arcs.size());
    std::vector<int> cluster;  // -1, 0 (the rings) or 1 along the order
    for (const uint32_t i : order)
        cluster.push_back(arcs[i].cx > 500 ? 1 : arcs[i].cx < -500 ? -1 : 0);
    EXPECT_EQ(std::unique(cluster.begin(), cluster.end()) - cluster.begin(), 3);
    const auto ring =
        std::find_if(order.begin(), order.end(), [&](uint32_t i) { return arcs[i].cx == 0; });
    ASSERT_LE(ring + 5, order.end());
    for (int k = 0; k < 5; ++k) EXPECT_EQ(arcs[ring[k]].cr, k + 1);
}

}  // namespace
}  // namespace g513
