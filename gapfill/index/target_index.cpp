// SPDX-License-Identifier: MIT
// Building the indexes of the indexed search; see target_index.h.
#include "gapfill/index/target_index.h"

#include <algorithm>
#include <cmath>

#include "gapfill/element_geometry.h"
#include "gapfill/index/copy_finder.h"
#include "gapfill/parallel_chunks.h"
#include "gapfill/search/target_offers.h"
#include "geometry/plane.h"
#include "geometry/tolerances.h"
#include "platform/platform.h"

namespace g513 {

namespace {

bool FinitePoint(double x, double y) {
    return std::isfinite(x) && std::isfinite(y);
}

}  // namespace

TargetIndex::TargetIndex(ElementTables tables, const DistanceWindow& window,
                         ProgressMeter* progress)
    : tables_(tables), window_(window) {
    BeginPhase(progress, WorkPhase::indexing, 3);
    // Three parts shared out among the threads (the line ends, most of the points in a
    // drawing, first); each part writes its own members.
    ParallelChunks(WorkerCount(3, 1), 3, 1, [&](int, size_t part, size_t) {
        if (part == 0) {
            IndexLineEnds();
        } else if (part == 1) {
            IndexArcEnds();
        } else {
            IndexCurves();
        }
        Advance(progress, 1);
    });
}

void TargetIndex::IndexLineEnds() {
    std::vector<PointTree::Item> points;
    platform::ReserveInHugePages(points, 2 * tables_.lines.size());
    indexable_lines_.resize(tables_.lines.size());
    for (int32_t i = 0; i < LineCount(); ++i) {
        const TEntLine& l = tables_.lines[i];
        indexable_lines_[i] = IndexableLine(l);
        if (!IsGapTarget(l.att)) continue;
        points.push_back({{l.x1, l.y1}, OfferKey(ElementKind::line, i, 0), {}});
        points.push_back({{l.x2, l.y2}, OfferKey(ElementKind::line, i, 1), {}});
    }
    IndexPoints(line_ends_, line_rest_, std::move(points));
}

void TargetIndex::IndexArcEnds() {
    std::vector<PointTree::Item> folded_points, stored_points;
    for (int32_t i = 0; i < ArcCount(); ++i) {
        const TEntArc& a = tables_.arcs[i];
        const ArcGeometry g = GeometryOf(a);
        if (!IsGapTarget(a.att) || IsClosed(g)) continue;
        // Most stored angles are folded already, and then both sets of ends are the same.
        const EndPoints stored = ArcEnds(g, false);
        const bool same =
            SameBits(NormalizeDeg(g.start), g.start) && SameBits(NormalizeDeg(g.end), g.end);
        const EndPoints folded = same ? stored : ArcEnds(g, true);
        const uint64_t start = OfferKey(ElementKind::arc, i, 0),
                       end = OfferKey(ElementKind::arc, i, 1);
        folded_points.push_back({{folded.x1, folded.y1}, start, {}});
        folded_points.push_back({{folded.x2, folded.y2}, end, {}});
        stored_points.push_back({{stored.x1, stored.y1}, start, {}});
        stored_points.push_back({{stored.x2, stored.y2}, end, {}});
    }
    IndexPoints(folded_arc_ends_, folded_rest_, std::move(folded_points));
    IndexPoints(stored_arc_ends_, stored_rest_, std::move(stored_points));
}

void TargetIndex::IndexPoints(PointTargets& targets, Unindexed& rest,
                              std::vector<PointTree::Item> points) const {
    // The order does not matter: the index reorders its points, and every search visits all
    // the others.
    const auto unindexable =
        std::partition(points.begin(), points.end(),
                       [](const PointTree::Item& t) { return FinitePoint(t.p[0], t.p[1]); });
    rest.points.assign(unindexable, points.end());
    points.erase(unindexable, points.end());
    targets.grid = PointGrid::Build(points, window_.hi);
    if (!targets.grid) targets.tree = PointTree(std::move(points));
}

// The ring of a curve bounds where its crossings with a line or an ellipse can lie: between the
// smaller and the larger semi-axis from the centre, widened by a margin. The margin covers
// - the tangency tolerance of the line crossing: a touching line gives the foot of the
//   perpendicular, up to sqrt(1.5e-10) ~ 1.23e-5 off the circle, scaled by the flatness when the
//   tolerance applies in the frame where a flattened circle is round;
// - the ellipse crossings: points within 1e-10 of the other ellipse along a ray from its centre,
//   turned by a tilt below 1e-10 that the distance ignored (1e-10 times the semi-axis);
//   the searched arc's own part of it is added per query;
// - rounding at the centre's and the semi-axes' magnitude.
void TargetIndex::IndexCurves() {
    std::vector<CurveTree::Item> rings;
    auto add = [&](ElementKind kind, int32_t i, double cx, double cy, double r, double he) {
        const uint64_t key = OfferKey(kind, i, 0);
        if (!Moderate(cx) || !Moderate(cy) || !ModeratePositive(r, 0) || r == 0 ||
            !ModeratePositive(he, kIndexedFlattest)) {
            curve_rest_.curves.push_back(key);
            return;
        }
        const double outer = r * std::max(1.0, he);
        const double inner = r * std::min(1.0, he);
        const double margin = 2e-5 * std::max(1.0, he) + kCrossingResolution * (1 + outer) +
                              kRoundingMargin * (1 + std::fabs(cx) + std::fabs(cy) + outer);
        rings.push_back({{cx, cy, outer}, key, {outer, inner, margin, CrossedAsCircle(he)}});
    };
    // A curve that repeats an earlier one of its kind, bit for bit, is left out: its crossings
    // with any source come from the same routine and numbers, so they are the earlier one's
    // points at the same distances, offered later in the literal order (a larger key), and no
    // search excludes a curve; the copy can never be taken. A circle and a round closed arc
    // are never merged, since the arc-end search crosses them in different forms.
    CopyFinder circle_copies(tables_.circles.size(), 3);
    CopyFinder arc_copies(tables_.arcs.size(), 5);
    for (int32_t i = 0; i < CircleCount(); ++i) {
        const TEntCircle& c = tables_.circles[i];
        const CircleGeometry g = GeometryOf(c);
        if (!IsGapTarget(c.att) || circle_copies.IsCopy({g.centre.x, g.centre.y, g.radius})) {
            continue;
        }
        add(ElementKind::circle, i, g.centre.x, g.centre.y, g.radius, 1);
    }
    for (int32_t i = 0; i < ArcCount(); ++i) {
        const TEntArc& a = tables_.arcs[i];
        const ArcGeometry g = GeometryOf(a);
        if (!IsGapTarget(a.att) || !IsClosed(g)) continue;
        if (arc_copies.IsCopy({g.centre.x, g.centre.y, g.radius, g.flatness, g.tilt})) continue;
        if (!Moderate(g.tilt)) {
            curve_rest_.curves.push_back(OfferKey(ElementKind::arc, i, 0));
            continue;
        }
        add(ElementKind::arc, i, g.centre.x, g.centre.y, g.radius, g.flatness);
    }
    curve_grid_ = CurveGrid::Build(rings, window_.hi);
    curves_ = CurveTree(std::move(rings));
}

}  // namespace g513
