// The indexed gap search. Every end is searched in three indexes (ends of lines, ends of open
// arcs, curves to cross): grids where the longest gap is short, trees walked by branch and bound
// otherwise. The ends are searched ahead on every hardware thread, and their segments handed to
// the candidate list in the literal order. Each target found computes its points with the same
// routines and arguments as the reference search (or, for two ellipses, with a quicker scan that
// gives the same bits), so distances agree to the bit, and the best target is the smallest
// (distance, key) pair, which is what the literal order gives (gapfill/end_best.h). Targets the
// indexes cannot bound are visited by every search, and a source with infinite, NaN or huge
// values is searched in the literal order instead.
#include "gapfill/indexed_search.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "gapfill/arc_sweep.h"
#include "gapfill/containment_index.h"
#include "gapfill/copy_finder.h"
#include "gapfill/crossing_bound.h"
#include "gapfill/ellipses_apart.h"
#include "gapfill/line_crossing_bound.h"
#include "gapfill/line_end_order.h"
#include "gapfill/parallel_chunks.h"
#include "geometry/ellipse.h"
#include "geometry/plane.h"
#include "platform/platform.h"

namespace g513 {

namespace {

// Beyond these magnitudes (or below kTiny for a flatness) the crossing routines may overflow
// and the rings' margins would not hold; such curves and sources are not indexed.
constexpr double kHuge = 1e30;
constexpr double kTiny = 1e-30;

bool IsTarget(const TEntAttr& att) {
    return (att.Attr & kAttrNotTarget) == 0;
}

bool Moderate(double v) {
    return std::isfinite(v) && std::fabs(v) <= kHuge;
}

bool ModeratePositive(double v, double at_least) {
    return Moderate(v) && v >= at_least;
}

// Closed arcs that the line crossing takes for circles.
bool CrossedAsCircle(double he) {
    return std::fabs(he - 1) <= 1e-10;
}

// The crossings of the line through (x1, y1), (x2, y2) with a closed arc, as the reference
// search computes them: a flatness within 1e-10 of 1 is a circle; a flatness of exactly 0 has
// no curve to cross; the tilt is converted with the full double pi here.
int LineClosedArcCross(double x1, double y1, double x2, double y2, const TEntArc& a, double& ax,
                       double& ay, double& bx, double& by) {
    if (CrossedAsCircle(a.he)) {
        return LineCircleCross(x1, y1, x2, y2, a.cx, a.cy, a.cr, ax, ay, bx, by);
    }
    if (a.he == 0) return 0;
    const double tilt = a.ka / 180 * std::numbers::pi;
    return LineEllipseCross(x1, y1, x2, y2, a.cx, a.cy, a.cr, a.he, tilt, ax, ay, bx, by);
}

OfferedPoints TwoPoints(double ax, double ay, double bx, double by) {
    OfferedPoints p;
    p.n = 2;
    p.x[0] = ax;
    p.y[0] = ay;
    p.x[1] = bx;
    p.y[1] = by;
    return p;
}

OfferedPoints ArcEnds(const TEntArc& a, bool folded) {
    double ax = 0, ay = 0, bx = 0, by = 0;
    ArcPointAt(a.cx, a.cy, a.cr, a.he, a.ka, folded ? NormalizeDeg(a.sa) : a.sa, ax, ay);
    ArcPointAt(a.cx, a.cy, a.cr, a.he, a.ka, folded ? NormalizeDeg(a.ea) : a.ea, bx, by);
    return TwoPoints(ax, ay, bx, by);
}

bool SameBits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

bool FinitePoint(double x, double y) {
    return std::isfinite(x) && std::isfinite(y);
}

}  // namespace

IndexedSearch::IndexedSearch(const TJGdata& JG, GapBounds bounds, CandidateList& sl,
                             ProgressMeter* progress)
    : JG_(JG),
      bounds_(bounds),
      window_(bounds),
      sl_(sl),
      progress_(progress),
      crossings_(CurveCount()) {
    BeginPhase(progress_, WorkPhase::indexing, 3);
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
        Advance(progress_, 1);
    });
}

void IndexedSearch::IndexLineEnds() {
    std::vector<PointTree::Item> points;
    platform::ReserveInHugePages(points, 2 * JG_.EntLine.size());
    for (int32_t i = 0; i < JG_.EntLineN(); ++i) {
        const TEntLine& l = JG_.EntLine[i];
        if (!IsTarget(l.att)) continue;
        points.push_back({{l.x1, l.y1}, OfferKey(TargetKind::line, i, 0), {}});
        points.push_back({{l.x2, l.y2}, OfferKey(TargetKind::line, i, 1), {}});
    }
    IndexPoints(line_ends_, line_rest_, std::move(points));
}

void IndexedSearch::IndexArcEnds() {
    std::vector<PointTree::Item> folded_points, stored_points;
    for (int32_t i = 0; i < JG_.EntArcN(); ++i) {
        const TEntArc& a = JG_.EntArc[i];
        if (!IsTarget(a.att) || IsClosedArc(a.sa, a.ea)) continue;
        // Most stored angles are folded already, and then both sets of ends are the same.
        const OfferedPoints stored = ArcEnds(a, false);
        const bool same = SameBits(NormalizeDeg(a.sa), a.sa) && SameBits(NormalizeDeg(a.ea), a.ea);
        const OfferedPoints folded = same ? stored : ArcEnds(a, true);
        for (int k = 0; k < 2; ++k) {
            const uint64_t key = OfferKey(TargetKind::arc, i, k);
            folded_points.push_back({{folded.x[k], folded.y[k]}, key, {}});
            stored_points.push_back({{stored.x[k], stored.y[k]}, key, {}});
        }
    }
    IndexPoints(folded_arc_ends_, folded_rest_, std::move(folded_points));
    IndexPoints(stored_arc_ends_, stored_rest_, std::move(stored_points));
}

void IndexedSearch::IndexPoints(PointTargets& targets, Unindexed& rest,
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
void IndexedSearch::IndexCurves() {
    std::vector<CurveTree::Item> rings;
    auto add = [&](TargetKind kind, int32_t i, double cx, double cy, double r, double he) {
        const uint64_t key = OfferKey(kind, i, 0);
        if (!Moderate(cx) || !Moderate(cy) || !ModeratePositive(r, 0) || r == 0 ||
            !ModeratePositive(he, kTiny)) {
            curve_rest_.curves.push_back(key);
            return;
        }
        const double outer = r * std::max(1.0, he);
        const double inner = r * std::min(1.0, he);
        const double margin = 2e-5 * std::max(1.0, he) + 1e-9 * (1 + outer) +
                              1e-12 * (1 + std::fabs(cx) + std::fabs(cy) + outer);
        rings.push_back({{cx, cy, outer}, key, {outer, inner, margin, CrossedAsCircle(he)}});
    };
    // A curve that repeats an earlier one of its kind, bit for bit, is left out: its crossings
    // with any source come from the same routine and numbers, so they are the earlier one's
    // points at the same distances, offered later in the literal order (a larger key), and no
    // search excludes a curve; the copy can never be taken. A circle and a round closed arc
    // are never merged, since the arc-end search crosses them in different forms.
    CopyFinder circle_copies(JG_.EntCirc.size(), 3);
    CopyFinder arc_copies(JG_.EntArc.size(), 5);
    for (int32_t i = 0; i < JG_.EntCircN(); ++i) {
        const TEntCircle& c = JG_.EntCirc[i];
        if (!IsTarget(c.att) || circle_copies.IsCopy({c.cx, c.cy, c.cr})) continue;
        add(TargetKind::circle, i, c.cx, c.cy, c.cr, 1);
    }
    for (int32_t i = 0; i < JG_.EntArcN(); ++i) {
        const TEntArc& a = JG_.EntArc[i];
        if (!IsTarget(a.att) || !IsClosedArc(a.sa, a.ea)) continue;
        if (arc_copies.IsCopy({a.cx, a.cy, a.cr, a.he, a.ka})) continue;
        if (!Moderate(a.ka)) {
            curve_rest_.curves.push_back(OfferKey(TargetKind::arc, i, 0));
            continue;
        }
        add(TargetKind::arc, i, a.cx, a.cy, a.cr, a.he);
    }
    curve_grid_ = CurveGrid::Build(rings, window_.hi);
    curves_ = CurveTree(std::move(rings));
}

template <class Visit, class Skip>
void IndexedSearch::SearchCurves(double qx, double qy, double query_margin, const EndBest& best,
                                 Visit&& visit, const Skip& skip) const {
    if (!curve_grid_) {
        curves_.Search(qx, qy, query_margin, window_, best, visit, skip);
        return;
    }
    if (query_margin <= curve_grid_->allowance()) {
        curve_grid_->Search(qx, qy, query_margin, window_, best, visit, skip);
        curves_.Search(qx, qy, query_margin, window_, best, visit, skip);
        return;
    }
    std::call_once(all_curves_built_, [&] {
        std::vector<CurveTree::Item> all = curve_grid_->items();
        all.insert(all.end(), curves_.items().begin(), curves_.items().end());
        all_curves_ = CurveTree(std::move(all));
    });
    all_curves_.Search(qx, qy, query_margin, window_, best, visit, skip);
}

// Line-end search: lines below the count except the source itself; arc-end search: every
// line below the count and every arc but the source.
bool IndexedSearch::Accepts(const Source& src, uint64_t key) const {
    const int32_t i = KeyIndex(key);
    switch (KeyKind(key)) {
        case TargetKind::line:
            return i < src.count && (src.is_arc || i != src.index);
        case TargetKind::arc:
            return !src.is_arc || i != src.index;
        default:
            return true;
    }
}

OfferedPoints IndexedSearch::ComputeCrossings(const Source& src, uint64_t curve_key) const {
    OfferedPoints p;
    const int32_t i = KeyIndex(curve_key);
    const bool circle = KeyKind(curve_key) == TargetKind::circle;
    if (src.is_arc) {
        const TEntArc& own = JG_.EntArc[src.index];
        double cx, cy, r, he, tilt;
        if (circle) {
            const TEntCircle& c = JG_.EntCirc[i];
            cx = c.cx, cy = c.cy, r = c.cr, he = 1, tilt = 0;
        } else {
            const TEntArc& o = JG_.EntArc[i];
            cx = o.cx, cy = o.cy, r = o.cr, he = o.he, tilt = o.ka * DegToRad;
        }
        // The scan's own quick rejections first: they cost a few operations, where showing
        // that two nearly concentric ellipses stay apart can take thousands of samples.
        if (EllipsesRejectedBeforeScan(own.cx, own.cy, own.cr, own.he, src.tilt, cx, cy, r, he,
                                       tilt) ||
            EllipsesApart({own.cx, own.cy, own.cr, own.he, src.tilt}, {cx, cy, r, he, tilt})) {
            return p;
        }
        p.n = QuickEllipseIntersections(p.x[0], p.y[0], p.x[1], p.y[1], p.x[2], p.y[2], p.x[3],
                                        p.y[3], own.cx, own.cy, own.cr, own.he, src.tilt, cx, cy, r,
                                        he, tilt);
        return p;
    }
    int n = 0;
    if (circle) {
        const TEntCircle& c = JG_.EntCirc[i];
        n = LineCircleCross(src.x1, src.y1, src.x2, src.y2, c.cx, c.cy, c.cr, p.x[0], p.y[0],
                            p.x[1], p.y[1]);
    } else {
        n = LineClosedArcCross(src.x1, src.y1, src.x2, src.y2, JG_.EntArc[i], p.x[0], p.y[0],
                               p.x[1], p.y[1]);
    }
    // A touching line offers its one point once; a cutting line both.
    p.n = n == 2 ? 2 : (n == 0 ? 0 : 1);
    return p;
}

size_t IndexedSearch::CurveId(uint64_t curve_key) const {
    const int32_t i = KeyIndex(curve_key);
    return KeyKind(curve_key) == TargetKind::circle ? i : JG_.EntCirc.size() + i;
}

size_t IndexedSearch::CurveCount() const {
    return JG_.EntCirc.size() + JG_.EntArc.size();
}

void IndexedSearch::CrossingCache::NewSource() {
    ++source_;
    points_.clear();
    if (source_ == 0) {  // the stamps wrapped around: forget them all
        std::fill(stamp_.begin(), stamp_.end(), 0);
        source_ = 1;
    }
}

const OfferedPoints* IndexedSearch::CrossingCache::Find(size_t curve) const {
    return stamp_[curve] == source_ ? &points_[slot_[curve]] : nullptr;
}

const OfferedPoints& IndexedSearch::CrossingCache::Add(size_t curve, const OfferedPoints& points) {
    stamp_[curve] = source_;
    slot_[curve] = static_cast<int32_t>(points_.size());
    points_.push_back(points);
    return points_.back();
}

const OfferedPoints& IndexedSearch::CrossingsOf(const Source& src, uint64_t curve_key,
                                                CrossingCache& cache) const {
    const size_t id = CurveId(curve_key);
    if (const OfferedPoints* known = cache.Find(id)) return *known;
    return cache.Add(id, ComputeCrossings(src, curve_key));
}

void IndexedSearch::EndTargets::Reset(size_t ends, int workers) {
    searched = true;
    slot.clear();
    platform::ReserveInHugePages(slot, ends);
    slot.assign(ends, -1);
    found.assign(workers, {});
}

void IndexedSearch::EndTargets::Record(size_t end, int worker, const EndTarget& t) {
    if (!HasGapSegment(t)) return;
    auto& list = found[worker];
    slot[end] = static_cast<int64_t>(list.size()) * kMaxWorkers + worker;
    list.push_back({t.x, t.y});
}

const std::array<double, 2>* IndexedSearch::EndTargets::At(size_t end) const {
    const int64_t s = slot[end];
    return s < 0 ? nullptr : &found[s % kMaxWorkers][s / kMaxWorkers];
}

size_t IndexedSearch::EndTargets::Count() const {
    size_t n = 0;
    for (const auto& list : found) n += list.size();
    return n;
}

void IndexedSearch::EndTargets::Prefetch(size_t end) const {
    if (end < slot.size()) {
        if (const std::array<double, 2>* t = At(end)) platform::PrefetchForReading(t);
    }
}

EndBest IndexedSearch::SearchEnd(const Source& src, double qx, double qy,
                                 CrossingCache& cache) const {
    EndBest best;
    SearchPointTargets(qx, qy, best, PointOffers{&src, &best, nullptr});
    OfferCrossings(src, qx, qy, cache, best);
    return best;
}

void IndexedSearch::SearchPointTargets(double qx, double qy, const EndBest& prune,
                                       const PointOffers& to) const {
    auto offer = [&](double px, double py, uint64_t key) {
        if (to.shared != nullptr) {
            to.shared->Offer(qx, qy, px, py, key, bounds_);
        } else if (Accepts(*to.src, key)) {
            OfferKeyed(*to.best, qx, qy, px, py, key, bounds_);
        }
    };
    const bool arc_source = to.src->is_arc;
    const Unindexed& arc_rest = arc_source ? stored_rest_ : folded_rest_;
    for (const Unindexed* rest : {static_cast<const Unindexed*>(&line_rest_), &arc_rest}) {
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
    search(line_ends_);
    search(arc_source ? stored_arc_ends_ : folded_arc_ends_);
}

void IndexedSearch::OfferCrossings(const Source& src, double qx, double qy, CrossingCache& cache,
                                   EndBest& best) const {
    auto offer_curve = [&](uint64_t key) {
        if (!Accepts(src, key)) return;
        const OfferedPoints& p = CrossingsOf(src, key, cache);
        for (int k = 0; k < p.n; ++k) OfferKeyed(best, qx, qy, p.x[k], p.y[k], key | k, bounds_);
    };
    for (const uint64_t key : curve_rest_.curves) offer_curve(key);

    double query_margin = 1e-12 * (1 + std::fabs(qx) + std::fabs(qy));
    if (src.is_arc) {
        const TEntArc& own = JG_.EntArc[src.index];
        const double outer = own.cr * std::max(1.0, own.he);
        query_margin +=
            1e-9 * (1 + outer) + 1e-12 * (1 + std::fabs(own.cx) + std::fabs(own.cy) + outer);
    } else {
        query_margin +=
            1e-12 * (std::fabs(src.x1) + std::fabs(src.y1) + std::fabs(src.x2) + std::fabs(src.y2));
    }
    if (!src.is_arc) {
        // Round curves whose crossings with the line all lie nearer than the shortest gap or
        // beyond the best are left uncrossed; the frame is set up when first needed.
        std::optional<LineCrossingFrame> frame;
        auto beyond = [&](const double* lo, const double* hi, const TargetRing& ring) {
            if (!ring.round) return false;
            if (!frame) frame.emplace(src.x1, src.y1, src.x2, src.y2, qx, qy);
            const double limit = best.found ? std::min(best.dist, window_.hi) : window_.hi;
            return frame->CrossingsOutside(lo, hi, ring, query_margin, window_.lo, limit);
        };
        SearchCurves(
            qx, qy, query_margin, best, [&](const CurveTree::Item& it) { offer_curve(it.key); },
            beyond);
        return;
    }
    // The crossings of two ellipses cost hundreds of evaluations: a curve is crossed only when
    // the points both rings share can come near enough to the end.
    const TEntArc& own = JG_.EntArc[src.index];
    const double own_outer = own.cr * std::max(1.0, own.he);
    const double own_inner = own.cr * std::min(1.0, own.he);
    SearchCurves(qx, qy, query_margin, best, [&](const CurveTree::Item& it) {
        if (cache.Find(CurveId(it.key)) == nullptr) {
            const double m = it.extra.margin + query_margin;
            const Annulus source{own.cx, own.cy, own_inner - m, own_outer + m};
            const Annulus target{it.p[0], it.p[1], it.extra.inner - m, it.extra.outer + m};
            const double limit = best.found ? std::min(best.dist, window_.hi) : window_.hi;
            if (SharedPointDistanceBound(qx, qy, source, target) > limit) return;
        }
        offer_curve(it.key);
    });
}

// Every entity in the literal order, through the same offering rule as the reference search.
EndTarget IndexedSearch::ScanEnd(const Source& src, double qx, double qy,
                                 CrossingCache& cache) const {
    EndTarget end;
    auto offer = [&](const OfferedPoints& p) {
        for (int k = 0; k < p.n; ++k) OfferTarget(end, qx, qy, p.x[k], p.y[k], bounds_);
    };
    for (int32_t i = 0; i < src.count; ++i) {
        const TEntLine& l = JG_.EntLine[i];
        if (IsTarget(l.att) && Accepts(src, OfferKey(TargetKind::line, i, 0))) {
            offer(TwoPoints(l.x1, l.y1, l.x2, l.y2));
        }
    }
    for (int32_t i = 0; i < JG_.EntCircN(); ++i) {
        if (IsTarget(JG_.EntCirc[i].att))
            offer(CrossingsOf(src, OfferKey(TargetKind::circle, i, 0), cache));
    }
    for (int32_t i = 0; i < JG_.EntArcN(); ++i) {
        const TEntArc& a = JG_.EntArc[i];
        const uint64_t key = OfferKey(TargetKind::arc, i, 0);
        if (!IsTarget(a.att) || !Accepts(src, key)) continue;
        offer(IsClosedArc(a.sa, a.ea) ? CrossingsOf(src, key, cache) : ArcEnds(a, !src.is_arc));
    }
    return end;
}

bool IndexedSearch::HandOver(const Source& src, const EndTarget& first, const EndTarget& second) {
    bool handed = false;
    if (HasGapSegment(first)) {
        candidates_.AddGapLine(sl_, src.x1, src.y1, first.x, first.y);
        handed = true;
    }
    if (HasGapSegment(second)) {
        candidates_.AddGapLine(sl_, src.x2, src.y2, second.x, second.y);
        handed = true;
    }
    return handed;
}

bool IndexedSearch::HandOver(const Source& src, const EndTargets& targets, size_t first_end) {
    bool handed = false;
    for (size_t end = 0; end < 2; ++end) {
        const std::array<double, 2>* t = targets.At(first_end + end);
        if (t == nullptr) continue;
        candidates_.AddGapLine(sl_, end == 0 ? src.x1 : src.x2, end == 0 ? src.y1 : src.y2, (*t)[0],
                               (*t)[1]);
        handed = true;
    }
    return handed;
}

EndTarget IndexedSearch::FindEndTarget(const Source& src, bool indexable, bool second_end,
                                       CrossingCache& cache) const {
    const double qx = second_end ? src.x2 : src.x1;
    const double qy = second_end ? src.y2 : src.y1;
    return indexable ? SearchEnd(src, qx, qy, cache).Target() : ScanEnd(src, qx, qy, cache);
}

IndexedSearch::Source IndexedSearch::LineSource(int32_t index, int32_t count) const {
    const TEntLine& l = JG_.EntLine[index];
    return Source{false, index, count, l.x1, l.y1, l.x2, l.y2};
}

bool IndexedSearch::Indexable(const TEntLine& l) {
    return Moderate(l.x1) && Moderate(l.y1) && Moderate(l.x2) && Moderate(l.y2);
}

IndexedSearch::Source IndexedSearch::ArcSource(int32_t index, int32_t count) const {
    const TEntArc& a = JG_.EntArc[index];
    const OfferedPoints ends = ArcEnds(a, false);
    Source src{true, index, count, ends.x[0], ends.y[0], ends.x[1], ends.y[1]};
    // The own tilt is folded before conversion; the other arcs' tilts are converted as stored.
    src.tilt = NormalizeDeg(a.ka) * DegToRad;
    return src;
}

bool IndexedSearch::Indexable(const Source& arc) const {
    const TEntArc& a = JG_.EntArc[arc.index];
    return Moderate(arc.x1) && Moderate(arc.y1) && Moderate(arc.x2) && Moderate(arc.y2) &&
           Moderate(a.cx) && Moderate(a.cy) && ModeratePositive(a.cr, 0) && a.cr > 0 &&
           ModeratePositive(a.he, kTiny);
}

// Chunks of a few hundred ends keep the threads busy to the end and each thread's searches
// close together in the index.
constexpr size_t kEndsPerChunk = 256;
constexpr size_t kLinesAhead = 8;

void IndexedSearch::SearchAllLineEnds() {
    const int32_t count = JG_.EntLineN();
    // A grid bounds every search by the points of a few cells. A tree does not, where thousands
    // of ends at one place all see the same targets: there the ends at one place are searched
    // together, and the search order brings them next to each other.
    const bool together = !line_ends_.grid;
    const std::vector<uint32_t> order =
        LineEndSearchOrder(line_ends_.items(), JG_.EntLine, together);
    const int workers = WorkerCount(order.size(), kEndsPerChunk);
    line_end_targets_.Reset(order.size(), workers);
    std::vector<CrossingCache> caches(workers, CrossingCache(CurveCount()));
    ParallelChunks(workers, order.size(), kEndsPerChunk, [&](int w, size_t begin, size_t end) {
        size_t i = begin;
        // A run of ends at one place is searched by the chunk it begins in.
        if (together && i > 0) i = EndOfPlace(order, i - 1, end, JG_.EntLine);
        while (i < end) {
            // The index's order visits the line table at random; asking for a line some searches
            // ahead lets its memory arrive while the searches before it run.
            if (i + kLinesAhead < end)
                platform::PrefetchForReading(&JG_.EntLine[order[i + kLinesAhead] / 2]);
            const size_t next = together ? EndOfPlace(order, i, order.size(), JG_.EntLine) : i + 1;
            if (next - i > 1) {
                SearchLineEndsAtOnePlace(&order[i], next - i, w, caches[w]);
                i = next;
                continue;
            }
            const int32_t line = static_cast<int32_t>(order[i] / 2);
            caches[w].NewSource();
            const EndTarget t = FindEndTarget(LineSource(line, count), Indexable(JG_.EntLine[line]),
                                              order[i] & 1, caches[w]);
            line_end_targets_.Record(order[i], w, t);
            ++i;
        }
        Advance(progress_, end - begin);
    });
}

// Ends of many lines at one place (a hub of spokes, a stack of copies) would each look at the
// same point targets, all of them when those lie at nearly one distance (the spokes' other
// ends): they share one search of the point targets instead, whose best two targets of
// different lines give each end its best without its own line (SharedEndBest). Their
// crossings depend on each line and are searched per end, from that best on.
void IndexedSearch::SearchLineEndsAtOnePlace(const uint32_t* ends, size_t n, int worker,
                                             CrossingCache& cache) {
    const int32_t count = JG_.EntLineN();
    double qx, qy;
    LineEndPoint(JG_.EntLine, ends[0], qx, qy);
    std::optional<SharedEndBest> shared;
    for (size_t k = 0; k < n; ++k) {
        const int32_t line = static_cast<int32_t>(ends[k] / 2);
        const bool second_end = ends[k] & 1;
        const Source src = LineSource(line, count);
        cache.NewSource();
        if (!Indexable(JG_.EntLine[line])) {
            const double x = second_end ? src.x2 : src.x1, y = second_end ? src.y2 : src.y1;
            line_end_targets_.Record(ends[k], worker, ScanEnd(src, x, y, cache));
            continue;
        }
        if (!shared) {
            shared.emplace();
            SearchPointTargets(qx, qy, shared->second, PointOffers{&src, nullptr, &*shared});
        }
        EndBest best = shared->For(KeyElement(OfferKey(TargetKind::line, line, 0)));
        OfferCrossings(src, second_end ? src.x2 : src.x1, second_end ? src.y2 : src.y1, cache,
                       best);
        line_end_targets_.Record(ends[k], worker, best.Target());
    }
}

void IndexedSearch::StartArcEndSearch() {
    const int32_t count = JG_.EntLineN();
    const size_t arcs = JG_.EntArc.size();
    const int workers = WorkerCount(arcs, kEndsPerChunk / 2);
    arc_end_targets_.Reset(2 * arcs, workers);
    arc_caches_.assign(workers, CrossingCache(CurveCount()));
    auto search = [this, count](int w, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const TEntArc& a = JG_.EntArc[i];
            if (IsClosedArc(a.sa, a.ea)) continue;
            const Source src = ArcSource(static_cast<int32_t>(i), count);
            const bool indexable = Indexable(src);
            CrossingCache& cache = arc_caches_[w];
            cache.NewSource();  // both ends share the arc's crossings
            arc_end_targets_.Record(2 * i, w, FindEndTarget(src, indexable, false, cache));
            arc_end_targets_.Record(2 * i + 1, w, FindEndTarget(src, indexable, true, cache));
        }
        Advance(progress_, 2 * (end - begin));
    };
    arc_search_ = std::make_unique<BackgroundChunks>(workers, arcs, kEndsPerChunk / 2, search);
}

void IndexedSearch::FinishArcEndSearch() {
    if (!arc_search_) StartArcEndSearch();
    arc_search_->Finish();
    arc_search_.reset();
    arc_caches_.clear();
    candidates_.Reserve(sl_, sl_.size() + arc_end_targets_.Count());
}

// The pass searches with every line as a target; other counts are searched one at a time.
bool IndexedSearch::FindLineEndGaps(int32_t index, int32_t count) {
    const Source src = LineSource(index, count);
    if (count != JG_.EntLineN()) {
        const bool indexable = Indexable(JG_.EntLine[index]);
        crossings_.NewSource();  // both ends share the line's crossings
        const EndTarget first = FindEndTarget(src, indexable, false, crossings_);
        const EndTarget second = FindEndTarget(src, indexable, true, crossings_);
        return HandOver(src, first, second);
    }
    if (!line_end_targets_.searched) {
        SearchAllLineEnds();
        candidates_.Reserve(sl_, sl_.size() + line_end_targets_.Count());
        StartArcEndSearch();
    }
    PrefetchLineHandOver(index);
    return HandOver(src, line_end_targets_, 2 * static_cast<size_t>(index));
}

// The lines are handed over in the table's order, but their segments were found in the index's
// order and their hashes fall anywhere: the memory that later lines' hand-overs read is asked
// for some lines ahead, first the found targets, then (once those have arrived) the buckets.
void IndexedSearch::PrefetchLineHandOver(int32_t index) const {
    constexpr int32_t kBucketsAhead = 8, kTargetsAhead = 16;
    const size_t ends = line_end_targets_.slot.size();
    line_end_targets_.Prefetch(2 * static_cast<size_t>(index + kTargetsAhead));
    line_end_targets_.Prefetch(2 * static_cast<size_t>(index + kTargetsAhead) + 1);
    const size_t first_end = 2 * static_cast<size_t>(index + kBucketsAhead);
    if (first_end + 1 >= ends) return;
    const TEntLine& l = JG_.EntLine[index + kBucketsAhead];
    if (const std::array<double, 2>* t = line_end_targets_.At(first_end)) {
        candidates_.Prefetch(l.x1, l.y1, (*t)[0], (*t)[1]);
    }
    if (const std::array<double, 2>* t = line_end_targets_.At(first_end + 1)) {
        candidates_.Prefetch(l.x2, l.y2, (*t)[0], (*t)[1]);
    }
}

bool IndexedSearch::FindArcEndGaps(int32_t index, int32_t count) {
    const TEntArc& a = JG_.EntArc[index];
    if (IsClosedArc(a.sa, a.ea)) return false;
    const Source src = ArcSource(index, count);
    if (count != JG_.EntLineN()) {
        const bool indexable = Indexable(src);
        crossings_.NewSource();
        const EndTarget first = FindEndTarget(src, indexable, false, crossings_);
        const EndTarget second = FindEndTarget(src, indexable, true, crossings_);
        return HandOver(src, first, second);
    }
    if (!arc_end_targets_.searched || arc_search_) FinishArcEndSearch();
    return HandOver(src, arc_end_targets_, 2 * static_cast<size_t>(index));
}

std::vector<bool> IndexedSearch::UncontainedCandidates() const {
    return IndexedUncontained(sl_);
}

}  // namespace g513
