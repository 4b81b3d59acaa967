// SPDX-License-Identifier: MIT
// The index of the gap search's targets: a k-d tree over point targets (ends of lines and open
// arcs), or over curves (circles and closed arcs) by their centre and their larger semi-axis,
// walked by branch and bound in the order of a lower bound of the distance.
//
// Why it never misses a target that the literal search would take: the literal result of an end
// is the offer with the smallest (distance, key) among those whose distance lies in the window
// [lo, hi]. A subtree is skipped only when
//   - a lower bound of the computed distance of every offer in it exceeds hi, or exceeds the best
//     distance found so far, or equals it while every key in it is larger than the best key; or
//   - an upper bound of the computed distance of every offer in it is below lo.
// For points the bounds come from the box: fl(lo.x - X.x) <= fl(P.x - X.x) for every P in the
// box because rounding is monotone, so the box's distance, computed like Distance, is below the
// computed Distance of each of its points (and the far corner's is above). A relative slack of
// 1e-14 keeps this true for any sound implementation of Distance. For a curve with centre c and
// semi-axes inner <= outer, every crossing P lies within `margin` of the ring
// inner <= |P - c| <= outer, so |X - P| >= max(|X - c| - outer, inner - |X - c|) - margin; the
// margins (stated where the curves are added) cover the crossing routines' tolerances and
// rounding many times over, since a larger margin only costs time. Of the points at one place,
// which have one distance, only those with the smallest keys are visited (see VisitLeafPoints).
#pragma once

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "gapfill/index/kd_tree.h"
#include "gapfill/search/end_best.h"
#include "geometry/tolerances.h"

namespace g513 {

// How far a curve's points may lie from its centre: between inner - margin and outer + margin.
// Round: a line crosses it (and, in a node, every curve below) as a circle, in the line's own
// frame.
struct TargetRing {
    double outer = 0, inner = 0, margin = 0;
    bool round = false;
};

// A test a curve search may add: skip(lo, hi, ring) true only when no curve with its centre in
// the box [lo, hi] and its points within the ring can change the end's best.
struct NoCurveSkip {
    bool operator()(const double*, const double*, const TargetRing&) const { return false; }
};

// kCurves false: point targets, 2-D. kCurves true: curves as 3-D points (centre x, centre y,
// outer), so that subtrees also split by size and their rings stay tight.
template <bool kCurves>
class TargetTree {
    using Payload = std::conditional_t<kCurves, TargetRing, NoPayload>;

  public:
    using Tree = KdTree<kCurves ? 3 : 2, Payload>;
    using Item = typename Tree::Item;
    static constexpr int32_t kLeafSize = 8;

    TargetTree() : tree_({}) {}
    // The items' coordinates must be finite.
    explicit TargetTree(std::vector<Item> items);

    bool empty() const { return tree_.empty(); }
    // The items in the tree's order, in which neighbours in the plane lie close together.
    const std::vector<Item>& items() const { return tree_.items(); }

    // Calls visit(item) for every target that could still change `best` of the end (qx, qy)
    // within the window; visit offers the target's points to `best`. query_margin widens the
    // rings for this query (tolerances that depend on the searched end or entity).
    template <class Visit, class Skip = NoCurveSkip>
    void Search(double qx, double qy, double query_margin, const DistanceWindow& window,
                const EndBest& best, Visit&& visit, const Skip& skip = {}) const;

    // Curves: whether one curve could still change `best`, by the same test as the tree's
    // leaves, for indexes that find the curves some other way.
    static bool CurveCouldImprove(double qx, double qy, const Item& curve, double query_margin,
                                  const DistanceWindow& window, const EndBest& best) {
        const Bounds b =
            BoxBounds(qx, qy, curve.p.data(), curve.p.data(), curve.extra, query_margin);
        return !CannotImprove(b, curve.key, window, best);
    }

  private:
    template <class Visit, class Skip>
    void SearchCurves(double qx, double qy, double query_margin, const DistanceWindow& window,
                      const EndBest& best, Visit& visit, const Skip& skip) const;
    template <class Visit>
    void SearchPoints(double qx, double qy, const DistanceWindow& window, const EndBest& best,
                      Visit& visit) const;
    struct Bounds {
        double lower, upper;
    };
    static Bounds BoxBounds(double qx, double qy, const double* lo, const double* hi,
                            const TargetRing& ring, double query_margin);
    bool MustWalk(double qx, double qy, int32_t id, double query_margin,
                  const DistanceWindow& window, const EndBest& best, Bounds& bounds) const;
    Bounds NodeBounds(double qx, double qy, int32_t id, double query_margin) const {
        const auto& n = tree_.nodes()[id];
        return BoxBounds(qx, qy, n.lo.data(), n.hi.data(), RingOf(id), query_margin);
    }
    TargetRing RingOf(int32_t node) const {
        if constexpr (kCurves) {
            return node_rings_[node];
        } else {
            return {};
        }
    }
    static bool CannotImprove(const Bounds& b, uint64_t min_key, const DistanceWindow& window,
                              const EndBest& best) {
        if (b.lower > window.hi || b.upper < window.lo) return true;
        return best.found && (b.lower > best.dist || (b.lower == best.dist && min_key > best.key));
    }

    // The nodes still to walk, with their lower bounds. Each step down replaces a node by at
    // most its two children, and the tree has at most about 64 levels for 2^31 items (see
    // KdTree::Build), so the walk never holds more than about 65 nodes. A search keeps it on
    // its own stack, so that searches from many threads can share the tree.
    class PendingNodes {
      public:
        // Left unset until pushed: the stack is made for every query, and clearing it would
        // cost a tenth of a tree walk.
        struct Pending {
            int32_t id;
            double bound;
        };
        bool empty() const { return size_ == 0; }
        void push(int32_t id, double bound) {
            assert(size_ < kCapacity);
            nodes_[size_++] = {id, bound};
        }
        Pending pop() { return nodes_[--size_]; }

      private:
        static constexpr int kCapacity = 128;
        static_assert(kCapacity >= Tree::kMostLevels + 1);
        Pending nodes_[kCapacity];
        int size_ = 0;
    };

    // The steps of SearchPoints, which compares squared distances (see there).
    using Node = typename Tree::Node;
    struct PointQuery {
        PointQuery(double x, double y, const DistanceWindow& w, const EndBest& b)
            : qx(x),
              qy(y),
              lo(w.lo > 0 ? w.lo * (1 - kPruneSlack) : 0),
              lo2(lo * lo),
              window(w),
              best(b) {}

        // The square of the largest distance that can still change the best, widened.
        double Limit2() const {
            const double limit = best.Limit(window) * (1 + kPruneSlack);
            return limit * limit;
        }
        // The squared distance to the box's nearest point.
        double Near2(const Node& n) const {
            const double nx = qx < n.lo[0] ? n.lo[0] - qx : (qx > n.hi[0] ? qx - n.hi[0] : 0);
            const double ny = qy < n.lo[1] ? n.lo[1] - qy : (qy > n.hi[1] ? qy - n.hi[1] : 0);
            return nx * nx + ny * ny;
        }
        // True when every point of the box is nearer than the shortest gap.
        bool TooNear(const Node& n) const {
            const double fx = std::max(std::fabs(n.lo[0] - qx), std::fabs(n.hi[0] - qx));
            const double fy = std::max(std::fabs(n.lo[1] - qy), std::fabs(n.hi[1] - qy));
            return fx < lo && fy < lo && fx * fx + fy * fy < lo2;
        }
        // True when no point of the box, at squared distance near2 or more, can change the
        // best: beyond the squared limit limit2, or nearer than the shortest gap.
        bool Prunes(const Node& n, double near2, double limit2) const {
            return near2 > limit2 || TooNear(n);
        }
        // Whether a point at the squared distance r2 may change the best.
        bool Takes(double r2) const { return r2 <= Limit2() && r2 >= lo2; }

        double qx, qy;
        double lo, lo2;  // the shortest gap, narrowed, and its square
        DistanceWindow window;
        const EndBest& best;
    };
    template <class Visit>
    void VisitLeafPoints(const Node& leaf, const PointQuery& q, Visit& visit) const;
    void PushChildren(const Node& n, const PointQuery& q, double limit2,
                      PendingNodes& pending) const;

    Tree tree_;
    std::vector<TargetRing> node_rings_;  // curves: outer max, inner min, margin max per node
};

using PointTree = TargetTree<false>;
using CurveTree = TargetTree<true>;

template <bool kCurves>
typename TargetTree<kCurves>::Bounds TargetTree<kCurves>::BoxBounds(double qx, double qy,
                                                                    const double* lo,
                                                                    const double* hi,
                                                                    const TargetRing& ring,
                                                                    double query_margin) {
    const double nx = qx < lo[0] ? lo[0] - qx : (qx > hi[0] ? qx - hi[0] : 0);
    const double ny = qy < lo[1] ? lo[1] - qy : (qy > hi[1] ? qy - hi[1] : 0);
    const double fx = std::max(std::fabs(lo[0] - qx), std::fabs(hi[0] - qx));
    const double fy = std::max(std::fabs(lo[1] - qy), std::fabs(hi[1] - qy));
    const double near = std::sqrt(nx * nx + ny * ny);
    const double far = std::sqrt(fx * fx + fy * fy);
    const double margin = ring.margin + query_margin;
    const double lower = std::max({0.0, near - ring.outer, ring.inner - far}) - margin;
    const double upper = far + ring.outer + margin;
    return {lower - std::fabs(lower) * kTreeBoundSlack, upper + std::fabs(upper) * kTreeBoundSlack};
}

template <bool kCurves>
TargetTree<kCurves>::TargetTree(std::vector<Item> items)
    : tree_(std::move(items), kLeafSize, kCurves ? Tree::Places::apart : Tree::Places::together) {
    if constexpr (kCurves) {
        const auto& nodes = tree_.nodes();
        const auto& all = tree_.items();
        node_rings_.resize(nodes.size());
        // Children come after their parent, so walking backwards sees them first.
        for (size_t id = nodes.size(); id-- > 0;) {
            const auto& n = nodes[id];
            TargetRing r;
            if (n.IsLeaf()) {
                r = all[n.begin].extra;
                for (int32_t i = n.begin + 1; i < n.end; ++i) {
                    r.outer = std::max(r.outer, all[i].extra.outer);
                    r.inner = std::min(r.inner, all[i].extra.inner);
                    r.margin = std::max(r.margin, all[i].extra.margin);
                    r.round = r.round && all[i].extra.round;
                }
            } else {
                const TargetRing& a = node_rings_[n.left];
                const TargetRing& b = node_rings_[n.right];
                r = {std::max(a.outer, b.outer), std::min(a.inner, b.inner),
                     std::max(a.margin, b.margin), a.round && b.round};
            }
            node_rings_[id] = r;
        }
    }
}

template <bool kCurves>
template <class Visit, class Skip>
void TargetTree<kCurves>::Search(double qx, double qy, double query_margin,
                                 const DistanceWindow& window, const EndBest& best, Visit&& visit,
                                 [[maybe_unused]] const Skip& skip) const {
    // Distances are never negative, so an empty or negative window lets nothing pass.
    if (tree_.empty() || !(window.hi >= 0) || !(window.lo <= window.hi)) return;
    if constexpr (!kCurves) {
        SearchPoints(qx, qy, window, best, visit);
    } else {
        SearchCurves(qx, qy, query_margin, window, best, visit, skip);
    }
}

template <bool kCurves>
template <class Visit, class Skip>
void TargetTree<kCurves>::SearchCurves(double qx, double qy, double query_margin,
                                       const DistanceWindow& window, const EndBest& best,
                                       Visit& visit, const Skip& skip) const {
    const auto& nodes = tree_.nodes();
    const auto& items = tree_.items();
    PendingNodes pending;
    const Bounds root = NodeBounds(qx, qy, 0, query_margin);
    if (CannotImprove(root, nodes[0].min_key, window, best) ||
        skip(nodes[0].lo.data(), nodes[0].hi.data(), node_rings_[0])) {
        return;
    }
    pending.push(0, root.lower);
    while (!pending.empty()) {
        const auto [id, lower] = pending.pop();
        const auto& n = nodes[id];
        if (best.found && (lower > best.dist || (lower == best.dist && n.min_key > best.key))) {
            continue;
        }
        if (n.IsLeaf()) {
            for (int32_t i = n.begin; i < n.end; ++i) {
                const Item& item = items[i];
                if (CurveCouldImprove(qx, qy, item, query_margin, window, best) &&
                    !skip(item.p.data(), item.p.data(), item.extra)) {
                    visit(item);
                }
            }
            continue;
        }
        Bounds a{}, b{};
        auto walk = [&](int32_t child, Bounds& bounds) {
            const auto& c = nodes[child];
            return MustWalk(qx, qy, child, query_margin, window, best, bounds) &&
                   !skip(c.lo.data(), c.hi.data(), node_rings_[child]);
        };
        const bool walk_a = walk(n.left, a);
        const bool walk_b = walk(n.right, b);
        // The nearer child goes on top of the stack, so it is walked first.
        if (walk_a && walk_b && b.lower < a.lower) {
            pending.push(n.left, a.lower);
            pending.push(n.right, b.lower);
        } else {
            if (walk_b) pending.push(n.right, b.lower);
            if (walk_a) pending.push(n.left, a.lower);
        }
    }
}

// Most subtrees of a curve search lie far beyond the longest gap. The squared distance to the
// box, against the reach of the gap plus the largest semi-axis and margins widened by 1e-9,
// shows it without square roots: then the lower bound of NodeBounds is above the limit by far
// more than its rounding, and CannotImprove would say so too.
template <bool kCurves>
bool TargetTree<kCurves>::MustWalk(double qx, double qy, int32_t id, double query_margin,
                                   const DistanceWindow& window, const EndBest& best,
                                   Bounds& bounds) const {
    const auto& n = tree_.nodes()[id];
    const TargetRing ring = RingOf(id);
    const double nx = qx < n.lo[0] ? n.lo[0] - qx : (qx > n.hi[0] ? qx - n.hi[0] : 0);
    const double ny = qy < n.lo[1] ? n.lo[1] - qy : (qy > n.hi[1] ? qy - n.hi[1] : 0);
    const double limit = best.Limit(window);
    const double reach = (limit + ring.outer + ring.margin + query_margin) * (1 + kPruneSlack);
    if (nx * nx + ny * ny > reach * reach) return false;
    bounds = NodeBounds(qx, qy, id, query_margin);
    return !CannotImprove(bounds, n.min_key, window, best);
}

// Points, without square roots: a box's squared distance, computed like Distance's radicand, is
// at most the radicand of each point in it (rounding is monotone), and a radicand above
// (limit * (1 + 1e-9))^2 gives a distance above the limit; likewise below for the shortest gap.
// The margin of 1e-9 only makes the pruning more cautious (ties are never pruned here).
template <bool kCurves>
template <class Visit>
void TargetTree<kCurves>::SearchPoints(double qx, double qy, const DistanceWindow& window,
                                       const EndBest& best, Visit& visit) const {
    const auto& nodes = tree_.nodes();
    const PointQuery q(qx, qy, window, best);
    // Only a visit changes the best, and with it the limit.
    double limit2 = q.Limit2();
    PendingNodes pending;
    if (q.Prunes(nodes[0], q.Near2(nodes[0]), limit2)) return;
    pending.push(0, 0.0);
    while (!pending.empty()) {
        const auto [id, near2] = pending.pop();
        if (near2 > limit2) continue;
        const Node& n = nodes[id];
        if (n.IsLeaf()) {
            VisitLeafPoints(n, q, visit);
            limit2 = q.Limit2();
            continue;
        }
        PushChildren(n, q, limit2, pending);
    }
}

// A leaf of one place holds more points than a leaf's size, its smallest keys first (KdTree's
// places together). They all have one distance, the first of equally near offers wins, and the
// keys a search may not take are its own element's (at most two ends) and, for a line, those of
// lines beyond the count of target lines, the largest; a search shared by ends of several
// elements needs the smallest keys of two elements. So the first kLeafSize (three would do)
// hold every point of the place that can win.
template <bool kCurves>
template <class Visit>
void TargetTree<kCurves>::VisitLeafPoints(const Node& leaf, const PointQuery& q,
                                          Visit& visit) const {
    const auto& items = tree_.items();
    const int32_t last = std::min(leaf.end, leaf.begin + kLeafSize);
    for (int32_t i = leaf.begin; i < last; ++i) {
        const Item& item = items[i];
        const double dx = item.p[0] - q.qx, dy = item.p[1] - q.qy;
        if (q.Takes(dx * dx + dy * dy)) visit(item);
    }
}

// The children that could still change the best, the nearer on top of the stack, so that it is
// walked first.
template <bool kCurves>
void TargetTree<kCurves>::PushChildren(const Node& n, const PointQuery& q, double limit2,
                                       PendingNodes& pending) const {
    const auto& nodes = tree_.nodes();
    const Node& a = nodes[n.left];
    const Node& b = nodes[n.right];
    const double da = q.Near2(a), db = q.Near2(b);
    const bool skip_a = q.Prunes(a, da, limit2);
    const bool skip_b = q.Prunes(b, db, limit2);
    if (da <= db) {
        if (!skip_b) pending.push(n.right, db);
        if (!skip_a) pending.push(n.left, da);
    } else {
        if (!skip_a) pending.push(n.left, da);
        if (!skip_b) pending.push(n.right, db);
    }
}

}  // namespace g513
