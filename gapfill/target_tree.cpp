// Building the index of the gap search's targets.
#include "gapfill/target_tree.h"

namespace g513 {

namespace {

// The ring travels with its point as the item's extra, so the constructor can read it back in
// whatever order the tree stores the items.
std::vector<TargetTree::Item> ToItems(const std::vector<TargetTree::Target>& targets) {
    std::vector<TargetTree::Item> items;
    items.reserve(targets.size());
    for (const TargetTree::Target& t : targets) items.push_back({{t.x, t.y}, t.key, t.ring});
    return items;
}

}  // namespace

// Works out one ring per node that covers every target below it, for the bounds Search uses to
// skip whole subtrees.
TargetTree::TargetTree(const std::vector<Target>& targets) : tree_(ToItems(targets)) {
    const auto& nodes = tree_.nodes();
    const auto& items = tree_.items();
    node_rings_.resize(nodes.size());
    // Children come after their parent, so walking backwards sees them first.
    for (size_t id = nodes.size(); id-- > 0;) {
        const Tree::Node& n = nodes[id];
        TargetRing r;
        if (n.IsLeaf()) {
            // Starts from a real item, because a default ring would hold `inner` at 0; a leaf
            // therefore needs at least one item.
            r = items[n.begin].extra;
            for (int32_t i = n.begin + 1; i < n.end; ++i) {
                r.outer = std::max(r.outer, items[i].extra.outer);
                r.inner = std::min(r.inner, items[i].extra.inner);
                r.margin = std::max(r.margin, items[i].extra.margin);
            }
        } else {
            const TargetRing& a = node_rings_[n.left];
            const TargetRing& b = node_rings_[n.right];
            // Children with outer 5, inner 2 and outer 3, inner 1 give outer 5, inner 1.
            r = {std::max(a.outer, b.outer), std::min(a.inner, b.inner),
                 std::max(a.margin, b.margin)};
        }
        node_rings_[id] = r;
    }
}

}  // namespace g513
