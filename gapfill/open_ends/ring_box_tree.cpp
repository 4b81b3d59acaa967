// SPDX-License-Identifier: MIT
// The tree of boxes and rings: the items split level by level, the subtrees below the first
// levels side by side, and the bounds of every node from its items.
#include "gapfill/open_ends/ring_box_tree.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "gapfill/parallel_chunks.h"
#include "platform/platform.h"

namespace g513 {

// What the splits read: the corners of each item's box to the nearest float, which only decide
// the grouping, and the items in the tree's order. Each entry of `order` is an item's place in the
// caller's order, with the corner a split sorts by above it while the split is made.
struct RingBoxTree::Splits {
    std::vector<std::array<float, 4>> corners;  // by the caller's order
    std::vector<uint64_t> order;
};

namespace {

// The levels split one level at a time, each level's nodes side by side, before the subtrees
// below them are built whole: 2^5 subtrees keep every worker busy to the end.
constexpr int kSharedLevels = 5;

// The float's bits as an unsigned number in the order of the floats themselves.
uint32_t SortableBits(float v) {
    const auto bits = std::bit_cast<uint32_t>(v);
    return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
}

uint32_t ItemOf(uint64_t entry) {
    return static_cast<uint32_t>(entry);
}

// Splits order[begin, end) at its middle along the widest spread of the box corners; ties by
// the caller's order, so that every run groups the items alike. Sorting plain numbers that hold
// the corner and the item keeps the selection to one comparison a step.
template <class Splits>
size_t SplitAtMedian(Splits& s, size_t begin, size_t end) {
    std::array<float, 4> lo = s.corners[ItemOf(s.order[begin])], hi = lo;
    for (size_t i = begin + 1; i < end; ++i) {
        const std::array<float, 4>& p = s.corners[ItemOf(s.order[i])];
        for (int k = 0; k < 4; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    int split = 0;
    for (int k = 1; k < 4; ++k) {
        if (hi[k] - lo[k] > hi[split] - lo[split]) split = k;
    }
    for (size_t i = begin; i < end; ++i) {
        const uint32_t item = ItemOf(s.order[i]);
        s.order[i] = uint64_t{SortableBits(s.corners[item][split])} << 32 | item;
    }
    const size_t mid = begin + (end - begin) / 2;
    std::nth_element(s.order.begin() + begin, s.order.begin() + mid, s.order.begin() + end);
    return mid;
}

}  // namespace

RingBoxTree::RingBoxTree(std::vector<Item> items) {
    if (items.empty()) return;
    const size_t n = items.size();
    int depth = 0;
    while (((n - 1) >> depth) + 1 > kLeafSize) ++depth;  // ceil(n / 2^depth) items a leaf
    assert(depth <= kMostLevels);
    leaves_ = uint32_t{1} << depth;
    platform::ResizeInWholeHugePages(nodes_, 2 * size_t{leaves_});
    leaf_start_.resize(size_t{leaves_} + 1);
    leaf_start_[leaves_] = static_cast<uint32_t>(n);

    Splits splits;
    platform::ResizeInWholeHugePages(splits.corners, n);
    platform::ResizeInWholeHugePages(splits.order, n);
    for (size_t i = 0; i < n; ++i) {
        const Box& b = items[i].box;
        splits.corners[i] = {static_cast<float>(b[0]), static_cast<float>(b[1]),
                             static_cast<float>(b[2]), static_cast<float>(b[3])};
        splits.order[i] = i;
    }

    // The first levels: where each node's items begin, level by level.
    const int shared = std::min(depth, kSharedLevels);
    std::vector<size_t> start = {0, n};
    for (int level = 0; level < shared; ++level) {
        const size_t nodes = start.size() - 1;
        std::vector<size_t> next(2 * nodes + 1);
        next[2 * nodes] = n;
        ParallelChunks(WorkerCount(nodes, 1), nodes, 1, [&](int, size_t k, size_t) {
            next[2 * k] = start[k];
            next[2 * k + 1] = SplitAtMedian(splits, start[k], start[k + 1]);
        });
        start = std::move(next);
    }

    // Below them, each subtree whole; then the first levels' bounds from their children's.
    platform::ResizeInWholeHugePages(items_, n);
    const size_t subtrees = start.size() - 1;
    const uint32_t first = uint32_t{1} << shared;
    ParallelChunks(WorkerCount(subtrees, 1), subtrees, 1, [&](int, size_t k, size_t) {
        Build(items, splits, first + static_cast<uint32_t>(k), start[k], start[k + 1]);
    });
    for (uint32_t id = first; id-- > 1;) BoundFromChildren(id);
}

// The subtree of node `id` over the items at order[begin, end): its splits, its leaves' items in
// their places, and its bounds.
void RingBoxTree::Build(const std::vector<Item>& items, Splits& splits, uint32_t id, size_t begin,
                        size_t end) {
    if (id >= leaves_) {
        leaf_start_[id - leaves_] = static_cast<uint32_t>(begin);
        for (size_t i = begin; i < end; ++i) items_[i] = items[ItemOf(splits.order[i])];
        BoundLeaf(id, begin, end);
        return;
    }
    const size_t mid = SplitAtMedian(splits, begin, end);
    Build(items, splits, 2 * id, begin, mid);
    Build(items, splits, 2 * id + 1, mid, end);
    BoundFromChildren(id);
}

// A node's box and rings, grown to hold another box and rings.
void RingBoxTree::Merge(Node& node, const Box& b, const NodeRing& r) {
    node.box = {std::min(node.box[0], b[0]), std::min(node.box[1], b[1]),
                std::max(node.box[2], b[2]), std::max(node.box[3], b[3])};
    NodeRing& ring = node.ring;
    ring = {std::min(ring.lo_x, r.lo_x),   std::min(ring.lo_y, r.lo_y),
            std::max(ring.hi_x, r.hi_x),   std::max(ring.hi_y, r.hi_y),
            std::min(ring.inner, r.inner), std::max(ring.outer, r.outer)};
}

void RingBoxTree::BoundLeaf(uint32_t id, size_t begin, size_t end) {
    auto of_item = [](const Item& it) {
        const Ring& r = it.ring;
        return NodeRing{r.cx, r.cy, r.cx, r.cy, r.inner, r.outer};
    };
    Node& node = nodes_[id];
    node = {items_[begin].box, of_item(items_[begin])};
    for (size_t i = begin + 1; i < end; ++i) Merge(node, items_[i].box, of_item(items_[i]));
}

void RingBoxTree::BoundFromChildren(uint32_t id) {
    Node& node = nodes_[id];
    node = nodes_[2 * id];
    Merge(node, nodes_[2 * id + 1].box, nodes_[2 * id + 1].ring);
}

}  // namespace g513
