// SPDX-License-Identifier: MIT
// The tree of boxes and rings: a k-d tree over the boxes, and the rings of every node.
#include "gapfill/ring_box_tree.h"

#include <algorithm>
#include <utility>

namespace g513 {

RingBoxTree::RingBoxTree(std::vector<Item> items) : tree_(std::move(items)) {
    // Each node's rings from its children's, or a leaf's from its items: the children come
    // after their parent.
    const auto& nodes = tree_.nodes();
    const auto& points = tree_.items();
    rings_.resize(nodes.size());
    auto merge = [](NodeRing& ring, const NodeRing& r) {
        ring.lo_x = std::min(ring.lo_x, r.lo_x);
        ring.lo_y = std::min(ring.lo_y, r.lo_y);
        ring.hi_x = std::max(ring.hi_x, r.hi_x);
        ring.hi_y = std::max(ring.hi_y, r.hi_y);
        ring.inner = std::min(ring.inner, r.inner);
        ring.outer = std::max(ring.outer, r.outer);
    };
    for (size_t id = nodes.size(); id-- > 0;) {
        const Tree::Node& node = nodes[id];
        NodeRing& ring = rings_[id];
        if (node.IsLeaf()) {
            const Ring& first = points[node.begin].extra.ring;
            ring = {first.cx, first.cy, first.cx, first.cy, first.inner, first.outer};
            for (int32_t i = node.begin + 1; i < node.end; ++i) {
                const Ring& r = points[i].extra.ring;
                merge(ring, {r.cx, r.cy, r.cx, r.cy, r.inner, r.outer});
            }
        } else {
            ring = rings_[node.left];
            merge(ring, rings_[node.right]);
        }
    }
}

}  // namespace g513
