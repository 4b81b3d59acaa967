// SPDX-License-Identifier: MIT
// The containment filter with a 4-D k-d tree over the candidates' two end points. A candidate l
// can lie within k only when both of its ends lie within k's box widened by a margin that covers
// the on-segment test's tolerance of 1e-10 across and along the segment, the snap of directions
// within 1e-10 of the x axis (an error of up to 1e-10 times the length across it) and rounding
// at large coordinates; so a box query around k, followed by the exact test, finds every l that
// the literal comparison finds. Existence is all that matters, not which l.
#include "gapfill/containment_index.h"

#include <algorithm>
#include <cmath>

#include "gapfill/kd_tree.h"
#include "gapfill/parallel_chunks.h"
#include "geometry/plane.h"
#include "geometry/tolerances.h"

namespace g513 {

namespace {

using Tree = KdTree<4>;
constexpr int32_t kCandidatesPerLeaf = 32;

// The literal test: both ends of l on k, ends included.
bool LiesWithin(const T2pField& k, const T2pField& l) {
    return WhereOnSegment({k.x1, k.y1}, {k.x2, k.y2}, {l.x1, l.y1}) != OnSegment::off &&
           WhereOnSegment({k.x1, k.y1}, {k.x2, k.y2}, {l.x2, l.y2}) != OnSegment::off;
}

bool IsFinite(const T2pField& c) {
    return std::isfinite(c.x1) && std::isfinite(c.y1) && std::isfinite(c.x2) && std::isfinite(c.y2);
}

bool ContainsAnyByScan(const CandidateList& sl, size_t k) {
    for (size_t l = 0; l < sl.size(); ++l) {
        if (l != k && LiesWithin(sl[k], sl[l])) return true;
    }
    return false;
}

struct Box {
    double lox, loy, hix, hiy;
};

// k's box widened so that every point the on-segment test accepts lies inside; false when the
// widened box is not finite (the test is then done by scanning).
bool WidenedBox(const T2pField& k, Box& box) {
    const double len = Distance(k.x1, k.y1, k.x2, k.y2);
    const double margin = 2 * kNoLength + 2 * kNoLength * len +
                          kRoundingMargin * (std::fabs(k.x1) + std::fabs(k.y1) + std::fabs(k.x2) +
                                             std::fabs(k.y2) + len + 1);
    box = {std::min(k.x1, k.x2) - margin, std::min(k.y1, k.y2) - margin,
           std::max(k.x1, k.x2) + margin, std::max(k.y1, k.y2) + margin};
    return std::isfinite(box.lox) && std::isfinite(box.loy) && std::isfinite(box.hix) &&
           std::isfinite(box.hiy);
}

bool Overlaps(const Tree::Node& n, const Box& b) {
    for (int e = 0; e < 2; ++e) {
        const int x = 2 * e, y = 2 * e + 1;
        if (n.hi[x] < b.lox || n.lo[x] > b.hix || n.hi[y] < b.loy || n.lo[y] > b.hiy) return false;
    }
    return true;
}

bool Inside(const Tree::Item& item, const Box& b) {
    for (int e = 0; e < 2; ++e) {
        const double x = item.p[2 * e], y = item.p[2 * e + 1];
        if (x < b.lox || x > b.hix || y < b.loy || y > b.hiy) return false;
    }
    return true;
}

bool ContainsAnyInTree(const CandidateList& sl, const Tree& tree, size_t k, const Box& box,
                       std::vector<int32_t>& stack) {
    const auto& nodes = tree.nodes();
    const auto& items = tree.items();
    stack.assign(1, 0);
    while (!stack.empty()) {
        const Tree::Node& n = nodes[stack.back()];
        stack.pop_back();
        if (!Overlaps(n, box)) continue;
        if (!n.IsLeaf()) {
            stack.push_back(n.left);
            stack.push_back(n.right);
            continue;
        }
        for (int32_t i = n.begin; i < n.end; ++i) {
            const size_t l = items[i].key;
            if (l != k && Inside(items[i], box) && LiesWithin(sl[k], sl[l])) return true;
        }
    }
    return false;
}

}  // namespace

std::vector<bool> IndexedUncontained(const CandidateList& sl) {
    std::vector<Tree::Item> items;
    items.reserve(sl.size());
    for (size_t l = 0; l < sl.size(); ++l) {
        // A candidate with an infinite or NaN end lies on no segment with finite ends.
        if (IsFinite(sl[l])) items.push_back({{sl[l].x1, sl[l].y1, sl[l].x2, sl[l].y2}, l, {}});
    }
    // Leaves of a few dozen candidates: building the tree is most of the filter's work, and
    // with such leaves it takes about 60% of the time that leaves of eight take, while the
    // queries, which test a leaf's candidates one by one, stay about as fast.
    const Tree tree(std::move(items), kCandidatesPerLeaf);
    // The candidates in the tree's order first, so that consecutive queries walk the same
    // nodes while they are in the cache, then those the tree does not hold.
    std::vector<uint32_t> order;
    order.reserve(sl.size());
    std::vector<char> in_tree(sl.size(), 0);
    for (const Tree::Item& item : tree.items()) {
        order.push_back(static_cast<uint32_t>(item.key));
        in_tree[item.key] = 1;
    }
    for (size_t k = 0; k < sl.size(); ++k) {
        if (!in_tree[k]) order.push_back(static_cast<uint32_t>(k));
    }
    // Each candidate's test only reads the list and the tree, so the candidates are shared out
    // among the threads; a byte per flag, as neighbouring bits of a vector<bool> would race.
    std::vector<char> contained(sl.size(), 0);
    const size_t per_chunk = 1024;
    const int workers = WorkerCount(sl.size(), per_chunk);
    std::vector<std::vector<int32_t>> stacks(workers);
    ParallelChunks(workers, order.size(), per_chunk, [&](int w, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const size_t k = order[i];
            Box box;
            contained[k] = IsFinite(sl[k]) && WidenedBox(sl[k], box)
                               ? !tree.empty() && ContainsAnyInTree(sl, tree, k, box, stacks[w])
                               : ContainsAnyByScan(sl, k);
        }
    });
    std::vector<bool> keep(sl.size());
    for (size_t k = 0; k < sl.size(); ++k) keep[k] = !contained[k];
    return keep;
}

}  // namespace g513
