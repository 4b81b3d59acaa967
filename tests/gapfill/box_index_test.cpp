// SPDX-License-Identifier: MIT
// The open-ends check's grid of boxes against testing every box.
#include "gapfill/open_ends/box_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace g513 {
namespace {

// Boxes kept in single precision: a point exactly on the edge of a box whose edges no float
// holds is still found; a box beyond the range of floats, one across the drawing and the boxes
// of a crowded cell are handed back, and the rest of that cell's boxes are still found.
TEST(BoxIndex, FindsOrHandsBackEveryBoxHoldingThePointLikeTestingEveryBox) {
    std::mt19937_64 random(19);
    std::uniform_real_distribution<double> at(-1000, 1000), side(0, 5);
    std::vector<BoxIndex::Box> boxes;
    for (int i = 0; i < 2000; ++i) {
        const double x = at(random), y = at(random);
        boxes.push_back({x, y, x + side(random), y + side(random)});
    }
    boxes.push_back({0.1, 0.1, 0.1, 0.1});  // a point no float holds
    boxes.push_back({-3e38, -1, 1e39, 1});  // beyond the range of floats
    boxes.push_back({-1e300, 1e300, -1e300, 1e300});
    boxes.push_back({-1000, 3, 1000, 3.5});  // across the drawing
    const size_t first_crowded = boxes.size();
    for (int i = 0; i < 100; ++i) boxes.push_back({500.25, 500.25, 500.5, 500.5});
    std::vector<BoxIndex::Item> items;
    std::vector<BoxIndex::WideItem> wide;
    for (size_t k = 0; k < boxes.size(); ++k) BoxIndex::Add(boxes[k], k, items, wide);
    EXPECT_EQ(wide.size(), 2u);
    BoxIndex index(std::move(items), std::move(wide));
    std::vector<uint64_t> handed_back = index.TakeUngridded();
    std::sort(handed_back.begin(), handed_back.end());
    for (const uint64_t k : {first_crowded - 3, first_crowded - 2, first_crowded - 1, first_crowded,
                             first_crowded + 99}) {
        EXPECT_TRUE(std::binary_search(handed_back.begin(), handed_back.end(), k)) << k;
    }
    EXPECT_LT(handed_back.size(), 200u);

    std::vector<std::array<double, 2>> points;
    for (const auto& b : boxes) {  // the corners: on the edges exactly
        points.push_back({b[0], b[1]});
        points.push_back({b[2], b[3]});
    }
    for (int i = 0; i < 2000; ++i) points.push_back({at(random), at(random)});
    points.push_back({0.1, 0.1});
    points.push_back({5e38, 0});
    points.push_back({500.3, 500.3});
    for (const auto& p : points) {
        std::vector<uint64_t> found, expected;
        index.AnyHolding(p[0], p[1], [&](uint64_t key) {
            found.push_back(key);
            return false;
        });
        found.insert(found.end(), handed_back.begin(), handed_back.end());
        for (size_t k = 0; k < boxes.size(); ++k) {
            const auto& b = boxes[k];
            if (b[0] <= p[0] && b[1] <= p[1] && b[2] >= p[0] && b[3] >= p[1]) {
                expected.push_back(k);
            }
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        // Outward rounding may add a box that only nearly holds the point, never drop one.
        EXPECT_TRUE(std::includes(found.begin(), found.end(), expected.begin(), expected.end()))
            << p[0] << " " << p[1];
    }
}

}  // namespace
}  // namespace g513
