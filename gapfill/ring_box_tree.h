// SPDX-License-Identifier: MIT
// Elements bounded twice over, each by a box and by a ring about a centre, in a tree for the
// question "which of them may come within reach of this point?": the elements that a grid of
// boxes serves badly, because their boxes span many cells or crowd into a few. A box alone
// cannot tell apart circles about one centre (each box holds the others), nor the spokes of a
// star from the hub's cell; the ring does the first, the tree's nodes, each over a narrow range
// of boxes, the second.
//
// Why an element that comes within reach is never skipped. Each item's box and ring hold every
// point that its element could touch (the caller widens them by the reach and the rounding). A
// node's box holds its items' boxes, its centre box their centres, its inner radius is the
// least and its outer radius the greatest of theirs. A node is skipped when the point lies
// outside its box, or when the point's distance to the nearest centre it could have exceeds
// the outer radius, or its distance to the farthest one falls short of the inner radius: then
// no item's box, or no item's ring, holds the point. The distances are computed with a
// relative error of a few units in the last place, and compared with the radii widened or
// narrowed by kPruneSlack, far more than that error.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <vector>

#include "gapfill/kd_tree.h"
#include "geometry/tolerances.h"

namespace g513 {

// A ring: the points at a distance from `inner` to `outer` of the centre. inner 0 and outer
// infinity hold every point.
struct Ring {
    double cx = 0, cy = 0;
    double inner = 0, outer = 0;
};

class RingBoxTree {
  public:
    using Box = std::array<double, 4>;  // lo x, lo y, hi x, hi y

  private:
    struct Extra {
        Ring ring;
        // Another element of the very same shape as the key, or the key itself when there is
        // none: the copies of one element stand for each other, except to themselves.
        uint64_t other;
    };
    using Tree = KdTree<4, Extra>;

  public:
    // An element: its box (lo x, lo y, hi x, hi y), its key, its ring and the other key.
    using Item = Tree::Item;
    static Item MakeItem(const Box& box, const Ring& ring, uint64_t key, uint64_t other) {
        return {box, key, {ring, other}};
    }

    explicit RingBoxTree(std::vector<Item> items);

    bool empty() const { return tree_.empty(); }

    // Calls found(key, other) for the items whose box and ring both hold (x, y), until it
    // returns true; the result is whether it did. Safe to call from many threads at once.
    template <class Found>
    bool AnyNear(double x, double y, Found&& found) const {
        if (tree_.empty()) return false;
        const auto& nodes = tree_.nodes();
        const auto& items = tree_.items();
        // Depth-first: never more pending nodes than levels plus one.
        constexpr int kCapacity = 130;
        static_assert(kCapacity >= Tree::kMostLevels + 2);
        int32_t pending[kCapacity];
        int n = 0;
        pending[n++] = 0;
        while (n > 0) {
            const int32_t id = pending[--n];
            const Tree::Node& node = nodes[id];
            if (node.lo[0] > x || node.lo[1] > y || node.hi[2] < x || node.hi[3] < y) continue;
            if (Outside(rings_[id], x, y)) continue;
            if (!node.IsLeaf()) {
                // The smaller child first: an end is most often touched by something small
                // beside it, a new segment or the end of another line.
                assert(n + 2 <= kCapacity);
                const bool left_first = Area(nodes[node.left]) <= Area(nodes[node.right]);
                pending[n++] = left_first ? node.right : node.left;
                pending[n++] = left_first ? node.left : node.right;
                continue;
            }
            for (int32_t i = node.begin; i < node.end; ++i) {
                const Tree::Item& it = items[i];
                if (it.p[0] <= x && it.p[1] <= y && it.p[2] >= x && it.p[3] >= y &&
                    !Outside(it.extra.ring, x, y) && found(it.key, it.extra.other)) {
                    return true;
                }
            }
        }
        return false;
    }

  private:
    // A node's rings: the box of their centres and the least inner and greatest outer radius.
    struct NodeRing {
        double lo_x, lo_y, hi_x, hi_y;
        double inner, outer;
    };

    static double Area(const Tree::Node& node) {
        return (node.hi[2] - node.lo[0]) * (node.hi[3] - node.lo[1]);
    }

    static bool Outside(const Ring& r, double x, double y) {
        const double d = Norm(x - r.cx, y - r.cy);
        return d > r.outer * (1 + kPruneSlack) || d < r.inner * (1 - kPruneSlack);
    }

    static bool Outside(const NodeRing& r, double x, double y) {
        const double near_x = std::max({r.lo_x - x, x - r.hi_x, 0.0});
        const double near_y = std::max({r.lo_y - y, y - r.hi_y, 0.0});
        if (Norm(near_x, near_y) > r.outer * (1 + kPruneSlack)) return true;
        const double far_x = std::max(std::fabs(x - r.lo_x), std::fabs(x - r.hi_x));
        const double far_y = std::max(std::fabs(y - r.lo_y), std::fabs(y - r.hi_y));
        return Norm(far_x, far_y) < r.inner * (1 - kPruneSlack);
    }

    // The length of (x, y) within a few units in the last place, without overflow or
    // underflow: scaled by the larger where the squares would leave the range of doubles.
    static double Norm(double x, double y) {
        const double squares = x * x + y * y;
        if (squares > 1e-290 && squares < 1e290) return std::sqrt(squares);
        const double larger = std::max(std::fabs(x), std::fabs(y));
        if (larger == 0 || !std::isfinite(larger)) return larger;
        const double a = x / larger, b = y / larger;
        return larger * std::sqrt(a * a + b * b);
    }

    Tree tree_;
    std::vector<NodeRing> rings_;  // by node
};

}  // namespace g513
