// SPDX-License-Identifier: MIT
// The search of one end through the indexes; see end_searcher.h.
#include "gapfill/search/end_searcher.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "gapfill/element_geometry.h"
#include "gapfill/end_ref.h"
#include "gapfill/index/crossing_bound.h"
#include "gapfill/index/ellipses_apart.h"
#include "gapfill/index/line_crossing_bound.h"
#include "gapfill/search/line_end_order.h"
#include "gapfill/search/target_offers.h"
#include "geometry/ellipse.h"
#include "geometry/plane.h"
#include "geometry/tolerances.h"

namespace g513 {

// Line-end search: every line but the source itself; arc-end search: every line and every arc
// but the source.
bool EndSearcher::Accepts(const Source& src, uint64_t key) const {
    const int32_t i = KeyIndex(key);
    switch (KeyKind(key)) {
        case ElementKind::line:
            return src.is_arc || i != src.index;
        case ElementKind::arc:
            return !src.is_arc || i != src.index;
        default:
            return true;
    }
}

// `curve_key` must name a circle or an arc, since every kind but circle is looked up in the arc
// table. `scanned` is only ever set here, not cleared, so the caller starts it at false.
Crossings EndSearcher::ComputeCrossings(const Source& src, uint64_t curve_key,
                                        bool& scanned) const {
    const int32_t i = KeyIndex(curve_key);
    const bool circle = KeyKind(curve_key) == ElementKind::circle;
    if (src.is_arc) {
        const Ellipse& own = src.curve;
        const Ellipse other =
            circle ? TargetEllipse(tables_.circles[i]) : TargetEllipse(tables_.arcs[i]);
        // The scan's own quick rejections first: they cost a few operations, where showing
        // that two nearly concentric ellipses stay apart can take thousands of samples.
        if (EllipsesRejectedBeforeScan(own, other) || EllipsesApart(own, other)) return {};
        // Set once both rejections have failed, so a scan that finds no crossing still counts as a
        // scan, while a rejected pair does not.
        scanned = true;
        // The crossings are offered to the source's two ends alone.
        return EllipseIntersectionsInWindow(
            own, other, {src.x1, src.y1, src.x2, src.y2, window_.lo, window_.hi});
    }
    return circle ? LineCrossings(src.x1, src.y1, src.x2, src.y2, tables_.circles[i])
                  : LineCrossings(src.x1, src.y1, src.x2, src.y2, tables_.arcs[i]);
}

// Circles take the first ids and arcs follow, so both kinds share the cache's flat arrays: with 3
// circles, circle 2 has id 2 and arc 2 has id 5.
size_t EndSearcher::CurveId(uint64_t curve_key) const {
    const int32_t i = KeyIndex(curve_key);
    return KeyKind(curve_key) == ElementKind::circle ? i : tables_.circles.size() + i;
}

size_t EndSearcher::CurveCount() const {
    return tables_.circles.size() + tables_.arcs.size();
}

// Raising the number outdates every stamp without touching the per-curve arrays. It must run
// before the first lookup too: stamps and source_ both start at 0, so until then each curve would
// pass for cached while points_ is empty.
void EndSearcher::CrossingCache::NewSource() {
    ++source_;
    points_.clear();
    if (source_ == 0) {  // the stamps wrapped around: forget them all
        std::fill(stamp_.begin(), stamp_.end(), 0);
        // 0 is the stamp of a curve never crossed, so no source may carry it; numbering resumes at
        // 1.
        source_ = 1;
    }
}

// The pointer leads into points_, which may move when it grows: use it before the next Add or
// NewSource.
const Crossings* EndSearcher::CrossingCache::Find(size_t curve) const {
    return stamp_[curve] == source_ ? &points_[slot_[curve]] : nullptr;
}

// Points are stored in the order of crossing, with the slot leading back to them: if curves 7 and
// 2 are crossed in that order, they get slots 0 and 1. Add a curve once per source, after Find has
// returned null, or its scan is counted twice.
const Crossings& EndSearcher::CrossingCache::Add(size_t curve, const Crossings& points,
                                                 bool scanned) {
    stamp_[curve] = source_;
    slot_[curve] = static_cast<int32_t>(points_.size());
    points_.push_back(points);
    scan_[curve] = scanned ? Scan::run : Scan::none;
    if (scanned) ++counts_.scans;
    return points_.back();
}

// The curve must have been added for the current source, as scan_ may otherwise hold an earlier
// source's state. Moving from run to offering makes a second call, for instance from the arc's
// other end, count nothing.
void EndSearcher::CrossingCache::NoteOffered(size_t curve) {
    Scan& scan = scan_[curve];
    if (scan != Scan::run) return;
    scan = Scan::offering;
    ++counts_.offering;
}

// Empty results are cached as well, so a pair rejected or found without crossings for one end is
// not examined again for the other.
const Crossings& EndSearcher::CrossingsOf(const Source& src, uint64_t curve_key,
                                          CrossingCache& cache) const {
    const size_t id = CurveId(curve_key);
    if (const Crossings* known = cache.Find(id)) return *known;
    bool scanned = false;
    const Crossings points = ComputeCrossings(src, curve_key, scanned);
    return cache.Add(id, points, scanned);
}

// One point within the window is enough, whether or not it goes on to win the end.
void EndSearcher::NoteOffered(double qx, double qy, uint64_t curve_key, const Crossings& p,
                              CrossingCache& cache) const {
    for (int k = 0; k < p.n; ++k) {
        if (window_.Holds(Distance(qx, qy, p.x[k], p.y[k]))) {
            cache.NoteOffered(CurveId(curve_key));
            return;
        }
    }
}

// An arc's key stands for a crossing only when the arc is closed; an open arc offers its end
// points instead, the same split that ScanEnd makes.
bool EndSearcher::IsCrossingKey(uint64_t key) const {
    switch (KeyKind(key)) {
        case ElementKind::circle:
            return true;
        case ElementKind::arc:
            return IsClosed(GeometryOf(tables_.arcs[KeyIndex(key)]));
        default:
            return false;
    }
}

EndBest EndSearcher::SearchEnd(const Source& src, double qx, double qy,
                               CrossingCache& cache) const {
    EndBest best;
    // `best` is both the pruning bound and the place offers go, so each improvement narrows the
    // rest of the search. Points come before curves because they are cheap and leave a short limit
    // for the costly crossings; the order cannot change the result, as the smallest (distance,
    // key) wins.
    SearchPointTargets(qx, qy, best, PointOffers{&src, &best, nullptr});
    if (index_.HasCurves()) OfferCrossings(src, qx, qy, cache, best);
    return best;
}

void EndSearcher::SearchPointTargets(double qx, double qy, const EndBest& prune,
                                     const PointOffers& to) const {
    // The shared case does not filter by source: SharedEndBest keeps the runner-up of another
    // element, and For leaves out the end's own line later. There the source only tells which form
    // of arc ends to search.
    auto offer = [&](double px, double py, uint64_t key) {
        if (to.shared != nullptr) {
            to.shared->Offer(qx, qy, px, py, key, window_);
        } else if (Accepts(*to.src, key)) {
            OfferKeyed(*to.best, qx, qy, px, py, key, window_);
        }
    };
    // The arc ends must be of the form that ScanEnd gets from ArcEnds for the same kind of source,
    // or the indexed and literal searches could differ in the last bits.
    const bool arc_source = to.src->is_arc;
    const Unindexed& arc_rest = arc_source ? index_.stored_rest() : index_.folded_rest();
    // The unindexed points are offered without pruning, and first, so that what they find already
    // limits the searches below.
    for (const Unindexed* rest : {static_cast<const Unindexed*>(&index_.line_rest()), &arc_rest}) {
        for (const auto& t : rest->points) offer(t.p[0], t.p[1], t.key);
    }
    auto visit = [&](const PointTree::Item& it) { offer(it.p[0], it.p[1], it.key); };
    auto search = [&](const PointTargets& targets) {
        if (targets.grid) {
            targets.grid->Search(qx, qy, window_, prune, visit);
        } else {
            targets.tree.Search(qx, qy, 0, window_, prune, visit);
        }
    };
    search(index_.line_ends());
    search(arc_source ? index_.stored_arc_ends() : index_.folded_arc_ends());
}

// Slack for rounding in the computed points, growing with the size of the numbers involved. Too
// small a margin could prune a curve whose computed crossing would win; a larger one only costs
// visits. A line from (0, 0) to (1000, 0) searched at (0, 0) gets (1 + 1000) * kRoundingMargin.
double EndSearcher::QueryMargin(const Source& src, double qx, double qy) {
    double query_margin = kRoundingMargin * (1 + std::fabs(qx) + std::fabs(qy));
    if (src.is_arc) {
        const Ellipse& own = src.curve;
        const double outer = own.r * std::max(1.0, own.flatness);
        query_margin += kCrossingResolution * (1 + outer) +
                        kRoundingMargin * (1 + std::fabs(own.cx) + std::fabs(own.cy) + outer);
    } else {
        query_margin += kRoundingMargin * (std::fabs(src.x1) + std::fabs(src.y1) +
                                           std::fabs(src.x2) + std::fabs(src.y2));
    }
    return query_margin;
}

// Round curves whose crossings with the line all lie nearer than the shortest gap or beyond
// the best are left uncrossed; the frame is set up when first needed.
template <class OfferCurve>
void EndSearcher::OfferLineCrossings(const Source& src, double qx, double qy, double query_margin,
                                     const EndBest& best, const OfferCurve& offer_curve) const {
    std::optional<LineCrossingFrame> frame;
    // True skips the curve. The limit is read afresh at each call, because offer_curve may have
    // improved `best` since the last one.
    auto beyond = [&](const double* lo, const double* hi, const TargetRing& ring) {
        if (!ring.round) return false;
        if (!frame) frame.emplace(src.x1, src.y1, src.x2, src.y2, qx, qy);
        return frame->CrossingsOutside(lo, hi, ring, query_margin, window_.lo, best.Limit(window_));
    };
    index_.SearchCurves(
        qx, qy, query_margin, best, [&](const CurveTree::Item& it) { offer_curve(it.key); },
        beyond);
}

// The crossings of two ellipses cost hundreds of evaluations: a curve is crossed only when the
// points both rings share can come near enough to the end.
template <class OfferCurve>
void EndSearcher::OfferArcCrossings(const Source& src, double qx, double qy, double query_margin,
                                    CrossingCache& cache, const EndBest& best,
                                    const OfferCurve& offer_curve) const {
    const Ellipse& own = src.curve;
    // The source's curve lies in the ring between these two radii about its centre: r = 10 with
    // flatness 0.5 gives 5 to 10.
    const double own_outer = own.r * std::max(1.0, own.flatness);
    const double own_inner = own.r * std::min(1.0, own.flatness);
    index_.SearchCurves(qx, qy, query_margin, best, [&](const CurveTree::Item& it) {
        // A curve already crossed, usually for the arc's other end, is offered without the bound
        // test, since its points are at hand.
        if (cache.Find(CurveId(it.key)) == nullptr) {
            // Both rings are widened on both sides, so that the bound stays below the distance of
            // any computed crossing: with m = 0.1, a ring from 5 to 10 becomes 4.9 to 10.1.
            const double m = it.extra.margin + query_margin;
            const Annulus source{own.cx, own.cy, own_inner - m, own_outer + m};
            const Annulus target{it.p[0], it.p[1], it.extra.inner - m, it.extra.outer + m};
            const double limit = best.Limit(window_);
            // Only a strictly greater bound skips the curve: a crossing at exactly the best
            // distance can still win by a smaller key.
            if (SharedPointDistanceBound(qx, qy, source, target) > limit) return;
        }
        offer_curve(it.key);
    });
}

void EndSearcher::OfferCrossings(const Source& src, double qx, double qy, CrossingCache& cache,
                                 EndBest& best) const {
    auto offer_curve = [&](uint64_t key) {
        if (!Accepts(src, key)) return;
        const Crossings& p = CrossingsOf(src, key, cache);
        if (src.is_arc) NoteOffered(qx, qy, key, p, cache);
        // The curve's key comes with offer number 0, so `key | k` numbers its crossings, and of
        // two equally near ones the earlier wins.
        for (int k = 0; k < p.n; ++k) OfferKeyed(best, qx, qy, p.x[k], p.y[k], key | k, window_);
    };
    for (const uint64_t key : index_.curve_rest().curves) offer_curve(key);
    const double query_margin = QueryMargin(src, qx, qy);
    if (src.is_arc) {
        OfferArcCrossings(src, qx, qy, query_margin, cache, best, offer_curve);
    } else {
        OfferLineCrossings(src, qx, qy, query_margin, best, offer_curve);
    }
}

// Every entity in the literal order, through the same offering rule as the reference search.
EndTarget EndSearcher::ScanEnd(const Source& src, double qx, double qy,
                               CrossingCache& cache) const {
    EndTarget end;
    bool won_by_crossing = false;
    // Only a strictly nearer offer replaces the target, so a change of distance tells what won.
    auto offer_point = [&](double px, double py, bool crossing) {
        // `found` is compared as well as the distance because a first target at distance 0 leaves
        // `dist` at its initial value.
        const EndTarget before = end;
        OfferTarget(end, qx, qy, px, py, window_);
        if (end.found != before.found || end.dist != before.dist) won_by_crossing = crossing;
    };
    auto offer = [&](uint64_t curve_key) {
        const Crossings& p = CrossingsOf(src, curve_key, cache);
        if (src.is_arc) NoteOffered(qx, qy, curve_key, p, cache);
        for (int k = 0; k < p.n; ++k) offer_point(p.x[k], p.y[k], true);
    };
    auto offer_ends = [&](const EndPoints& p) {
        offer_point(p.x1, p.y1, false);
        offer_point(p.x2, p.y2, false);
    };
    // Lines, then circles, then arcs, each by number: OfferTarget keeps the first of equally near
    // points, so reordering these loops would change ties and part from the indexed search.
    for (int32_t i = 0; i < LineCount(); ++i) {
        const TEntLine& l = tables_.lines[i];
        if (IsGapTarget(l.att) && Accepts(src, OfferKey(ElementKind::line, i, 0))) {
            offer_ends({l.x1, l.y1, l.x2, l.y2});
        }
    }
    for (int32_t i = 0; i < CircleCount(); ++i) {
        if (IsGapTarget(tables_.circles[i].att)) offer(OfferKey(ElementKind::circle, i, 0));
    }
    for (int32_t i = 0; i < ArcCount(); ++i) {
        const TEntArc& a = tables_.arcs[i];
        const uint64_t key = OfferKey(ElementKind::arc, i, 0);
        if (!IsGapTarget(a.att) || !Accepts(src, key)) continue;
        if (IsClosed(GeometryOf(a))) {
            offer(key);
        } else {
            offer_ends(ArcEnds(a, !src.is_arc));
        }
    }
    if (src.is_arc && won_by_crossing) ++cache.counts().won;
    return end;
}

// Call cache.NewSource before a source's first end, but not between its two ends, so that the
// second reuses the crossings of the first.
EndTarget EndSearcher::FindEndTarget(const Source& src, bool indexable, bool second_end,
                                     CrossingCache& cache) const {
    const double qx = second_end ? src.x2 : src.x1;
    const double qy = second_end ? src.y2 : src.y1;
    if (!indexable) return ScanEnd(src, qx, qy, cache);
    const EndBest best = SearchEnd(src, qx, qy, cache);
    if (src.is_arc && best.found && IsCrossingKey(best.key)) ++cache.counts().won;
    return best.Target();
}

EndSearcher::Source EndSearcher::LineSource(int32_t index) const {
    const TEntLine& l = tables_.lines[index];
    return Source{false, index, l.x1, l.y1, l.x2, l.y2};
}

EndSearcher::Source EndSearcher::LineEndAlone(int32_t index, double x, double y) const {
    return Source{false, index, x, y, x, y};
}

bool EndSearcher::Indexable(const TEntLine& l) {
    return IndexableLine(l);
}

EndSearcher::Source EndSearcher::ArcSource(int32_t index) const {
    const TEntArc& a = tables_.arcs[index];
    const EndPoints ends = ArcEnds(a, false);
    return Source{true, index, ends.x1, ends.y1, ends.x2, ends.y2, SearchedArcEllipse(a)};
}

// An arc failing any of these tests is searched by ScanEnd. Flatness has its own lower limit,
// kIndexedFlattest, so very flat ellipses go that way too.
bool EndSearcher::Indexable(const Source& arc) const {
    const Ellipse& e = arc.curve;
    return Moderate(arc.x1) && Moderate(arc.y1) && Moderate(arc.x2) && Moderate(arc.y2) &&
           Moderate(e.cx) && Moderate(e.cy) && ModeratePositive(e.r, 0) && e.r > 0 &&
           ModeratePositive(e.flatness, kIndexedFlattest);
}

// Ends of many lines at one place (a hub of spokes, a stack of copies) would each look at the
// same point targets, all of them when those lie at nearly one distance (the spokes' other
// ends): they share one search of the point targets instead, whose best two targets of
// different lines give each end its best without its own line (SharedEndBest). Their
// crossings depend on each line and are searched per end, from that best on.
void EndSearcher::SearchLineEndsAtOnePlace(const uint32_t* ends, size_t n, int worker,
                                           CrossingCache& cache, EndTargets& targets) const {
    // The place is read from the first end alone, so `n` must be at least 1 and all the ends must
    // share exactly the same coordinates.
    double qx, qy;
    LineEndPoint(tables_.lines, ends[0], qx, qy);
    std::optional<SharedEndBest> shared;
    for (size_t k = 0; k < n; ++k) {
        const EndRef ref = EndRefOf(ends[k]);
        const auto line = static_cast<int32_t>(ref.element);
        const bool second_end = ref.end == 1;
        const Source src = LineSource(line);
        // Each line crosses the curves at its own points, so cached crossings must not pass from
        // one line to the next.
        cache.NewSource();
        if (!Indexable(tables_.lines[line])) {
            const double x = second_end ? src.x2 : src.x1, y = second_end ? src.y2 : src.y1;
            targets.Record(ends[k], worker, ScanEnd(src, x, y, cache));
            continue;
        }
        if (!shared) {
            shared.emplace();
            SearchPointTargets(qx, qy, shared->second, PointOffers{&src, nullptr, &*shared});
        }
        // A copy, so that this line's crossings do not reach the best shared with the other lines.
        EndBest best = shared->For(KeyElement(OfferKey(ElementKind::line, line, 0)));
        OfferCrossings(src, second_end ? src.x2 : src.x1, second_end ? src.y2 : src.y1, cache,
                       best);
        targets.Record(ends[k], worker, best.Target());
    }
}

}  // namespace g513
