// SPDX-License-Identifier: MIT
// The grid of target points against offering every point.
#include "gapfill/index/point_grid.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

#include "best_ties.h"

namespace g513 {
namespace {

// The grid over many points on a wider lattice (it declines few or crowded points), with ends
// inside and beside it.
TEST(PointGrid, FindsTheSmallestDistanceThenKeyLikeOfferingEveryPoint) {
    std::mt19937_64 rng(13);
    int grids = 0;
    for (int round = 0; round < 300; ++round) {
        const double offset = round % 3 == 0 ? 1e8 : 0;
        auto coord = [&] { return offset + 0.5 * static_cast<double>(rng() % 61); };
        std::vector<PointTree::Item> items;
        const int n = 64 + static_cast<int>(rng() % 400);
        for (int i = 0; i < n; ++i) items.push_back({{coord(), coord()}, rng() % 1000, {}});
        const std::vector<PointTree::Item> all = items;
        const GapBounds bounds[] = {{1e-6, 1}, {1.5, 2.5}, {0, 0.5}, {3, 1}, {0.5, 0.5}};
        const DistanceWindow b(bounds[round % 5]);
        const std::optional<PointGrid> grid = PointGrid::Build(items, b.hi);
        if (!grid) continue;
        ++grids;
        for (int q = 0; q < 20; ++q) {
            const double qx = q % 5 == 0 ? offset - 1 : coord(), qy = coord();
            EndBest brute, indexed;
            for (const auto& it : all) OfferKeyed(brute, qx, qy, it.p[0], it.p[1], it.key, b);
            grid->Search(qx, qy, b, indexed, [&](const PointTree::Item& it) {
                OfferKeyed(indexed, qx, qy, it.p[0], it.p[1], it.key, b);
            });
            ASSERT_TRUE(SameBest(brute, indexed)) << "round " << round << " query " << q;
        }
    }
    EXPECT_GT(grids, 200);
}

}  // namespace
}  // namespace g513
