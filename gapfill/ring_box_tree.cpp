// The tree of boxes and rings: a k-d tree over the boxes, and the rings of every node.
#include "gapfill/ring_box_tree.h"

#include <algorithm>
#include <utility>

namespace g513 {

RingBoxTree::RingBoxTree(std::vector<Item> items)
    : tree_([&] {
          std::vector<Tree::Item> points;
          points.reserve(items.size());
          for (const Item& it : items) {
              const Ring& r = it.ring;
              points.push_back(
                  {it.box, it.key, Extra{{r.cx, r.cy, r.cx, r.cy, r.inner, r.outer}, it.other}});
          }
          std::vector<Item>().swap(items);
          return points;
      }()) {
    // Each node's rings from its items: every item lies in as many nodes as the tree has
    // levels above it.
    const auto& nodes = tree_.nodes();
    const auto& points = tree_.items();
    rings_.resize(nodes.size());
    for (size_t id = 0; id < nodes.size(); ++id) {
        NodeRing ring = points[nodes[id].begin].extra.ring;
        for (int32_t i = nodes[id].begin + 1; i < nodes[id].end; ++i) {
            const NodeRing& r = points[i].extra.ring;
            ring.lo_x = std::min(ring.lo_x, r.lo_x);
            ring.lo_y = std::min(ring.lo_y, r.lo_y);
            ring.hi_x = std::max(ring.hi_x, r.hi_x);
            ring.hi_y = std::max(ring.hi_y, r.hi_y);
            ring.inner = std::min(ring.inner, r.inner);
            ring.outer = std::max(ring.outer, r.outer);
        }
        rings_[id] = ring;
    }
}

}  // namespace g513
