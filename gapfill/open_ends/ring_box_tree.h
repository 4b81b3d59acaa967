// SPDX-License-Identifier: MIT
// Elements bounded twice over, each by a box and by a ring about a centre, in a tree for the
// question "which of them may come within reach of this point?": the elements that a grid of
// boxes serves badly, because their boxes span many cells or crowd into a few. A box alone
// cannot tell apart circles about one centre (each box holds the others), nor the spokes of a
// star from the hub's cell; the ring does the first, the tree's nodes, each over a narrow range
// of boxes, the second.
//
// The tree is complete and kept in heap order: node 1 is the root, the children of node i are
// 2i and 2i + 1, and every leaf lies at the same depth, over at most kLeafSize items. Each node
// splits its items at their median along the widest spread of the box corners, so that its
// shape follows from the number of items alone, and the subtrees below the first few levels are
// built side by side on every hardware thread. The splits only group the items; the bounds that
// a walk trusts are computed afterwards from the items themselves.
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
#include <cstddef>
#include <cstdint>
#include <vector>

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

    // An element: its box and ring, its key, and another element of the very same shape as the
    // key, or the key itself when there is none: the copies of one element stand for each
    // other, except to themselves.
    struct Item {
        Box box;
        Ring ring;
        uint64_t key;
        uint64_t other;
    };
    static Item MakeItem(const Box& box, const Ring& ring, uint64_t key, uint64_t other) {
        return {box, ring, key, other};
    }

    // The items' boxes must be finite.
    explicit RingBoxTree(std::vector<Item> items);

    bool empty() const { return items_.empty(); }

    // Calls found(key, other) for the items whose box and ring both hold (x, y), until it
    // returns true; the result is whether it did. Safe to call from many threads at once.
    template <class Found>
    bool AnyNear(double x, double y, Found&& found) const {
        if (items_.empty()) return false;
        // Depth-first: never more pending nodes than levels plus one.
        uint32_t pending[kMostLevels + 2];
        int n = 0;
        pending[n++] = 1;
        while (n > 0) {
            const uint32_t id = pending[--n];
            const Node& node = nodes_[id];
            if (!Holds(node.box, x, y) || Outside(node.ring, x, y)) continue;
            if (id < leaves_) {
                // The smaller child first: an end is most often touched by something small
                // beside it, a new segment or the end of another line.
                assert(n + 2 <= kMostLevels + 2);
                const uint32_t left = 2 * id, right = left + 1;
                const bool left_first = Area(nodes_[left].box) <= Area(nodes_[right].box);
                pending[n++] = left_first ? right : left;
                pending[n++] = left_first ? left : right;
                continue;
            }
            const size_t leaf = id - leaves_;
            for (uint32_t i = leaf_start_[leaf]; i < leaf_start_[leaf + 1]; ++i) {
                const Item& it = items_[i];
                if (Holds(it.box, x, y) && !Outside(it.ring, x, y) && found(it.key, it.other)) {
                    return true;
                }
            }
        }
        return false;
    }

  private:
    static constexpr size_t kLeafSize = 16;
    // Levels below the root: the leaves of 2^32 items of kLeafSize lie 29 deep.
    static constexpr int kMostLevels = 32;

    // A node's rings: the box of their centres and the least inner and greatest outer radius.
    struct NodeRing {
        double lo_x, lo_y, hi_x, hi_y;
        double inner, outer;
    };
    struct Node {
        Box box;  // around its items' boxes
        NodeRing ring;
    };

    static bool Holds(const Box& b, double x, double y) {
        return b[0] <= x && b[1] <= y && b[2] >= x && b[3] >= y;
    }

    static double Area(const Box& b) { return (b[2] - b[0]) * (b[3] - b[1]); }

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

    struct Splits;
    void Build(const std::vector<Item>& items, Splits& splits, uint32_t id, size_t begin,
               size_t end);
    // The bounds of a node from its items, or from its children's.
    void BoundLeaf(uint32_t id, size_t begin, size_t end);
    void BoundFromChildren(uint32_t id);
    static void Merge(Node& node, const Box& box, const NodeRing& ring);

    std::vector<Item> items_;  // leaf by leaf
    std::vector<Node> nodes_;  // by id; nodes_[0] unused
    uint32_t leaves_ = 1;      // a power of two: the ids of the leaves are leaves_ .. 2 leaves_ - 1
    std::vector<uint32_t> leaf_start_;  // by leaf, where its items begin; one more
};

}  // namespace g513
