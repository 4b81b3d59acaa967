// The index of the gap search's targets: a 2-D k-d tree over point targets (ends of lines and
// open arcs) or over curves (circles and closed arcs, by their centres), walked by branch and
// bound in the order of a lower bound of the distance.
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
// rounding many times over, since a larger margin only costs time.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "gapfill/end_best.h"
#include "gapfill/kd_tree.h"

namespace g513 {

// How far a curve's points may lie from its centre: between inner - margin and outer + margin.
// Points have all three 0.
struct TargetRing {
    double outer = 0, inner = 0, margin = 0;
};

class TargetTree {
  public:
    struct Target {
        double x, y;  // the point, or the curve's centre
        uint64_t key;
        TargetRing ring;
    };
    using Tree = KdTree<2, TargetRing>;
    using Item = Tree::Item;

    TargetTree() : tree_({}) {}
    explicit TargetTree(const std::vector<Target>& targets);

    bool empty() const { return tree_.empty(); }
    size_t size() const { return tree_.items().size(); }

    // Calls visit(item) for every target that could still change `best` of the end (qx, qy)
    // within the window; visit offers the target's points to `best`. query_margin widens the
    // rings for this query (tolerances that depend on the searched end or entity).
    template <class Visit>
    void Search(double qx, double qy, double query_margin, const DistanceWindow& window,
                const EndBest& best, Visit&& visit) const;

  private:
    struct Bounds {
        double lower, upper;
    };
    Bounds BoxBounds(double qx, double qy, const Tree::Node& n, const TargetRing& r,
                     double query_margin) const;
    static bool CannotImprove(const Bounds& b, uint64_t min_key, const DistanceWindow& window,
                              const EndBest& best) {
        if (b.lower > window.hi || b.upper < window.lo) return true;
        return best.found && (b.lower > best.dist || (b.lower == best.dist && min_key > best.key));
    }

    Tree tree_;
    std::vector<TargetRing> node_rings_;  // outer: max, inner: min, margin: max over the node
    mutable std::vector<std::pair<int32_t, double>> stack_;  // reused by Search
};

inline TargetTree::Bounds TargetTree::BoxBounds(double qx, double qy, const Tree::Node& n,
                                                const TargetRing& r, double query_margin) const {
    const double nx = qx < n.lo[0] ? n.lo[0] - qx : (qx > n.hi[0] ? qx - n.hi[0] : 0);
    const double ny = qy < n.lo[1] ? n.lo[1] - qy : (qy > n.hi[1] ? qy - n.hi[1] : 0);
    const double fx = std::max(std::fabs(n.lo[0] - qx), std::fabs(n.hi[0] - qx));
    const double fy = std::max(std::fabs(n.lo[1] - qy), std::fabs(n.hi[1] - qy));
    const double near = std::sqrt(nx * nx + ny * ny);
    const double far = std::sqrt(fx * fx + fy * fy);
    const double margin = r.margin + query_margin;
    const double lower = std::max({0.0, near - r.outer, r.inner - far}) - margin;
    const double upper = far + r.outer + margin;
    constexpr double kSlack = 1e-14;
    return {lower - std::fabs(lower) * kSlack, upper + std::fabs(upper) * kSlack};
}

template <class Visit>
void TargetTree::Search(double qx, double qy, double query_margin, const DistanceWindow& window,
                        const EndBest& best, Visit&& visit) const {
    if (tree_.empty()) return;
    const auto& nodes = tree_.nodes();
    const auto& items = tree_.items();
    stack_.clear();
    const Bounds root = BoxBounds(qx, qy, nodes[0], node_rings_[0], query_margin);
    if (CannotImprove(root, nodes[0].min_key, window, best)) return;
    stack_.emplace_back(0, root.lower);
    while (!stack_.empty()) {
        const auto [id, lower] = stack_.back();
        stack_.pop_back();
        const Tree::Node& n = nodes[id];
        if (best.found && (lower > best.dist || (lower == best.dist && n.min_key > best.key))) {
            continue;
        }
        if (n.IsLeaf()) {
            for (int32_t i = n.begin; i < n.end; ++i) {
                const Item& item = items[i];
                Tree::Node single{item.p, item.p, item.key, i, i + 1};
                if (CannotImprove(BoxBounds(qx, qy, single, item.extra, query_margin), item.key,
                                  window, best)) {
                    continue;
                }
                visit(item);
            }
            continue;
        }
        const Bounds a = BoxBounds(qx, qy, nodes[n.left], node_rings_[n.left], query_margin);
        const Bounds b = BoxBounds(qx, qy, nodes[n.right], node_rings_[n.right], query_margin);
        const bool skip_a = CannotImprove(a, nodes[n.left].min_key, window, best);
        const bool skip_b = CannotImprove(b, nodes[n.right].min_key, window, best);
        // The nearer child goes on top of the stack, so it is walked first.
        if (a.lower <= b.lower) {
            if (!skip_b) stack_.emplace_back(n.right, b.lower);
            if (!skip_a) stack_.emplace_back(n.left, a.lower);
        } else {
            if (!skip_a) stack_.emplace_back(n.left, a.lower);
            if (!skip_b) stack_.emplace_back(n.right, b.lower);
        }
    }
}

}  // namespace g513
