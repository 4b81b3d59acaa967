// SPDX-License-Identifier: MIT
// The open-ends check's tree of boxes and rings against testing every item.
#include "gapfill/open_ends/ring_box_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace g513 {
namespace {

// Items made of ties (copies of one box, rings about one centre, boxes that no float holds,
// boxes beyond the range of floats) in trees of every depth: a leaf alone, the first levels
// alone, and subtrees below them. Every item whose box and ring hold the point is found, with
// its other key, however the items were grouped.
TEST(RingBoxTree, FindsEveryItemWhoseBoxAndRingHoldThePointLikeTestingEveryItem) {
    std::mt19937_64 random(23);
    std::uniform_real_distribution<double> at(-100, 100), side(0, 8), radius(0, 30);
    for (const size_t n : {1, 7, 9, 100, 5000}) {
        std::vector<RingBoxTree::Item> items;
        for (size_t k = 0; k < n; ++k) {
            RingBoxTree::Box box;
            Ring ring;
            switch (k % 5) {
                case 0:  // a copy of one box
                    box = {0.1, 0.1, 0.3, 0.7};
                    ring = {0.2, 0.4, 0, 0.5};
                    break;
                case 1: {  // about one centre
                    const double r = radius(random);
                    box = {-r - 0.1, -r - 0.1, r + 0.1, r + 0.1};
                    ring = {0, 0, std::max(0.0, r - 0.1), r + 0.1};
                    break;
                }
                case 2:
                    if (k % 7 == 2) {  // beyond the range of floats
                        box = {-1e300, -1, 1e39, 1};
                        ring = {0, 0, 0, std::numeric_limits<double>::infinity()};
                        break;
                    }
                    [[fallthrough]];
                default: {
                    const double x = at(random), y = at(random), w = side(random), h = side(random);
                    box = {x, y, x + w, y + h};
                    ring = {x + w / 2, y + h / 2, 0, std::hypot(w, h) / 2};
                }
            }
            items.push_back(RingBoxTree::MakeItem(box, ring, k, k + 1000000));
        }
        const RingBoxTree tree(items);

        std::vector<std::array<double, 2>> points;
        for (const auto& it : items) {  // on the edges of the boxes and the rings exactly
            points.push_back({it.box[0], it.box[1]});
            points.push_back({it.box[2], it.box[3]});
            points.push_back({it.ring.cx + it.ring.outer, it.ring.cy});
            points.push_back({it.ring.cx, it.ring.cy - it.ring.inner});
        }
        for (int i = 0; i < 500; ++i) points.push_back({at(random), at(random)});
        for (const auto& p : points) {
            std::vector<uint64_t> found, expected;
            tree.AnyNear(p[0], p[1], [&](uint64_t key, uint64_t other) {
                EXPECT_EQ(other, key + 1000000);
                found.push_back(key);
                return false;
            });
            for (const auto& it : items) {
                const auto& b = it.box;
                const double d = std::hypot(p[0] - it.ring.cx, p[1] - it.ring.cy);
                if (b[0] <= p[0] && b[1] <= p[1] && b[2] >= p[0] && b[3] >= p[1] &&
                    d <= it.ring.outer && d >= it.ring.inner) {
                    expected.push_back(it.key);
                }
            }
            std::sort(found.begin(), found.end());
            EXPECT_EQ(std::adjacent_find(found.begin(), found.end()), found.end());
            EXPECT_TRUE(std::includes(found.begin(), found.end(), expected.begin(), expected.end()))
                << n << " items, at " << p[0] << " " << p[1];
        }
        // found() ends the walk: only the item it accepted is called for after it.
        if (n > 1) {
            size_t calls = 0;
            EXPECT_TRUE(tree.AnyNear(0.2, 0.4, [&](uint64_t, uint64_t) { return ++calls == 2; }));
            EXPECT_EQ(calls, 2u);
        }
    }
}

}  // namespace
}  // namespace g513
