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
#include <cassert>
#include <cmath>

#include "gapfill/arc_sweep.h"
#include "gapfill/containment_index.h"
#include "gapfill/copy_finder.h"
#include "gapfill/crossing_bound.h"
#include "gapfill/ellipses_apart.h"
#include "gapfill/line_end_order.h"
#include "gapfill/parallel_chunks.h"
#include "gapfill/target_offers.h"
#include "geometry/ellipse.h"
#include "geometry/plane.h"
#include "geometry/tolerances.h"
#include "platform/platform.h"

namespace g513 {

namespace {

// Beyond these magnitudes (or below kFlattest for a flatness) the crossing routines may overflow
// and the rings' margins would not hold; such curves and sources are not indexed.
constexpr double kHuge = 1e30;
constexpr double kFlattest = 1e-30;

bool Moderate(double v) {
    return std::isfinite(v) && std::fabs(v) <= kHuge;
}

bool ModeratePositive(double v, double at_least) {
    return Moderate(v) && v >= at_least;
}

bool SameBits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

bool FinitePoint(double x, double y) {
    return std::isfinite(x) && std::isfinite(y);
}

}  // namespace

IndexedSearch::IndexedSearch(ElementTables tables, GapBounds bounds, ProgressMeter* progress)
    : tables_(tables), window_(bounds), progress_(progress) {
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
    platform::ReserveInHugePages(points, 2 * tables_.lines.size());
    for (int32_t i = 0; i < LineCount(); ++i) {
        const TEntLine& l = tables_.lines[i];
        if (!IsGapTarget(l.att)) continue;
        points.push_back({{l.x1, l.y1}, OfferKey(TargetKind::line, i, 0), {}});
        points.push_back({{l.x2, l.y2}, OfferKey(TargetKind::line, i, 1), {}});
    }
    IndexPoints(line_ends_, line_rest_, std::move(points));
}

void IndexedSearch::IndexArcEnds() {
    std::vector<PointTree::Item> folded_points, stored_points;
    for (int32_t i = 0; i < ArcCount(); ++i) {
        const TEntArc& a = tables_.arcs[i];
        if (!IsGapTarget(a.att) || IsClosedArc(a.sa, a.ea)) continue;
        // Most stored angles are folded already, and then both sets of ends are the same.
        const EndPoints stored = ArcEnds(a, false);
        const bool same = SameBits(NormalizeDeg(a.sa), a.sa) && SameBits(NormalizeDeg(a.ea), a.ea);
        const EndPoints folded = same ? stored : ArcEnds(a, true);
        const uint64_t start = OfferKey(TargetKind::arc, i, 0),
                       end = OfferKey(TargetKind::arc, i, 1);
        folded_points.push_back({{folded.x1, folded.y1}, start, {}});
        folded_points.push_back({{folded.x2, folded.y2}, end, {}});
        stored_points.push_back({{stored.x1, stored.y1}, start, {}});
        stored_points.push_back({{stored.x2, stored.y2}, end, {}});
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
            !ModeratePositive(he, kFlattest)) {
            curve_rest_.curves.push_back(key);
            return;
        }
        const double outer = r * std::max(1.0, he);
        const double inner = r * std::min(1.0, he);
        const double margin = 2e-5 * std::max(1.0, he) + kCrossingResolution * (1 + outer) +
                              kRoundingMargin * (1 + std::fabs(cx) + std::fabs(cy) + outer);
        rings.push_back({{cx, cy, outer}, key, {outer, inner, margin}});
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
        if (!IsGapTarget(c.att) || circle_copies.IsCopy({c.cx, c.cy, c.cr})) continue;
        add(TargetKind::circle, i, c.cx, c.cy, c.cr, 1);
    }
    for (int32_t i = 0; i < ArcCount(); ++i) {
        const TEntArc& a = tables_.arcs[i];
        if (!IsGapTarget(a.att) || !IsClosedArc(a.sa, a.ea)) continue;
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

template <class Visit>
void IndexedSearch::SearchCurves(double qx, double qy, double query_margin, const EndBest& best,
                                 Visit&& visit) const {
    if (!curve_grid_) {
        curves_.Search(qx, qy, query_margin, window_, best, visit);
        return;
    }
    if (query_margin <= curve_grid_->allowance()) {
        curve_grid_->Search(qx, qy, query_margin, window_, best, visit);
        curves_.Search(qx, qy, query_margin, window_, best, visit);
        return;
    }
    std::call_once(all_curves_built_, [&] {
        std::vector<CurveTree::Item> all = curve_grid_->items();
        all.insert(all.end(), curves_.items().begin(), curves_.items().end());
        all_curves_ = CurveTree(std::move(all));
    });
    all_curves_.Search(qx, qy, query_margin, window_, best, visit);
}

// Line-end search: every line but the source itself; arc-end search: every line and every arc
// but the source.
bool IndexedSearch::Accepts(const Source& src, uint64_t key) const {
    const int32_t i = KeyIndex(key);
    switch (KeyKind(key)) {
        case TargetKind::line:
            return src.is_arc || i != src.index;
        case TargetKind::arc:
            return !src.is_arc || i != src.index;
        default:
            return true;
    }
}

Crossings IndexedSearch::ComputeCrossings(const Source& src, uint64_t curve_key) const {
    const int32_t i = KeyIndex(curve_key);
    const bool circle = KeyKind(curve_key) == TargetKind::circle;
    if (src.is_arc) {
        const Ellipse& own = src.curve;
        const Ellipse other =
            circle ? TargetEllipse(tables_.circles[i]) : TargetEllipse(tables_.arcs[i]);
        // The scan's own quick rejections first: they cost a few operations, where showing
        // that two nearly concentric ellipses stay apart can take thousands of samples.
        if (EllipsesRejectedBeforeScan(own, other) || EllipsesApart(own, other)) return {};
        return QuickEllipseIntersections(own, other);
    }
    return circle ? LineCrossings(src.x1, src.y1, src.x2, src.y2, tables_.circles[i])
                  : LineCrossings(src.x1, src.y1, src.x2, src.y2, tables_.arcs[i]);
}

size_t IndexedSearch::CurveId(uint64_t curve_key) const {
    const int32_t i = KeyIndex(curve_key);
    return KeyKind(curve_key) == TargetKind::circle ? i : tables_.circles.size() + i;
}

size_t IndexedSearch::CurveCount() const {
    return tables_.circles.size() + tables_.arcs.size();
}

void IndexedSearch::CrossingCache::NewSource() {
    ++source_;
    points_.clear();
    if (source_ == 0) {  // the stamps wrapped around: forget them all
        std::fill(stamp_.begin(), stamp_.end(), 0);
        source_ = 1;
    }
}

const Crossings* IndexedSearch::CrossingCache::Find(size_t curve) const {
    return stamp_[curve] == source_ ? &points_[slot_[curve]] : nullptr;
}

const Crossings& IndexedSearch::CrossingCache::Add(size_t curve, const Crossings& points) {
    stamp_[curve] = source_;
    slot_[curve] = static_cast<int32_t>(points_.size());
    points_.push_back(points);
    return points_.back();
}

const Crossings& IndexedSearch::CrossingsOf(const Source& src, uint64_t curve_key,
                                            CrossingCache& cache) const {
    const size_t id = CurveId(curve_key);
    if (const Crossings* known = cache.Find(id)) return *known;
    return cache.Add(id, ComputeCrossings(src, curve_key));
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
            to.shared->Offer(qx, qy, px, py, key, window_);
        } else if (Accepts(*to.src, key)) {
            OfferKeyed(*to.best, qx, qy, px, py, key, window_);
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
        const Crossings& p = CrossingsOf(src, key, cache);
        for (int k = 0; k < p.n; ++k) OfferKeyed(best, qx, qy, p.x[k], p.y[k], key | k, window_);
    };
    for (const uint64_t key : curve_rest_.curves) offer_curve(key);

    double query_margin = kRoundingMargin * (1 + std::fabs(qx) + std::fabs(qy));
    if (src.is_arc) {
        const TEntArc& own = tables_.arcs[src.index];
        const double outer = own.cr * std::max(1.0, own.he);
        query_margin += kCrossingResolution * (1 + outer) +
                        kRoundingMargin * (1 + std::fabs(own.cx) + std::fabs(own.cy) + outer);
    } else {
        query_margin += kRoundingMargin * (std::fabs(src.x1) + std::fabs(src.y1) +
                                           std::fabs(src.x2) + std::fabs(src.y2));
    }
    if (!src.is_arc) {
        SearchCurves(qx, qy, query_margin, best,
                     [&](const CurveTree::Item& it) { offer_curve(it.key); });
        return;
    }
    // The crossings of two ellipses cost hundreds of evaluations: a curve is crossed only when
    // the points both rings share can come near enough to the end.
    const TEntArc& own = tables_.arcs[src.index];
    const double own_outer = own.cr * std::max(1.0, own.he);
    const double own_inner = own.cr * std::min(1.0, own.he);
    SearchCurves(qx, qy, query_margin, best, [&](const CurveTree::Item& it) {
        if (cache.Find(CurveId(it.key)) == nullptr) {
            const double m = it.extra.margin + query_margin;
            const Annulus source{own.cx, own.cy, own_inner - m, own_outer + m};
            const Annulus target{it.p[0], it.p[1], it.extra.inner - m, it.extra.outer + m};
            const double limit = best.Limit(window_);
            if (SharedPointDistanceBound(qx, qy, source, target) > limit) return;
        }
        offer_curve(it.key);
    });
}

// Every entity in the literal order, through the same offering rule as the reference search.
EndTarget IndexedSearch::ScanEnd(const Source& src, double qx, double qy,
                                 CrossingCache& cache) const {
    EndTarget end;
    auto offer = [&](const Crossings& p) {
        for (int k = 0; k < p.n; ++k) OfferTarget(end, qx, qy, p.x[k], p.y[k], window_);
    };
    auto offer_ends = [&](const EndPoints& p) {
        OfferTarget(end, qx, qy, p.x1, p.y1, window_);
        OfferTarget(end, qx, qy, p.x2, p.y2, window_);
    };
    for (int32_t i = 0; i < LineCount(); ++i) {
        const TEntLine& l = tables_.lines[i];
        if (IsGapTarget(l.att) && Accepts(src, OfferKey(TargetKind::line, i, 0))) {
            offer_ends({l.x1, l.y1, l.x2, l.y2});
        }
    }
    for (int32_t i = 0; i < CircleCount(); ++i) {
        if (IsGapTarget(tables_.circles[i].att))
            offer(CrossingsOf(src, OfferKey(TargetKind::circle, i, 0), cache));
    }
    for (int32_t i = 0; i < ArcCount(); ++i) {
        const TEntArc& a = tables_.arcs[i];
        const uint64_t key = OfferKey(TargetKind::arc, i, 0);
        if (!IsGapTarget(a.att) || !Accepts(src, key)) continue;
        if (IsClosedArc(a.sa, a.ea)) {
            offer(CrossingsOf(src, key, cache));
        } else {
            offer_ends(ArcEnds(a, !src.is_arc));
        }
    }
    return end;
}

EndTarget IndexedSearch::FindEndTarget(const Source& src, bool indexable, bool second_end,
                                       CrossingCache& cache) const {
    const double qx = second_end ? src.x2 : src.x1;
    const double qy = second_end ? src.y2 : src.y1;
    return indexable ? SearchEnd(src, qx, qy, cache).Target() : ScanEnd(src, qx, qy, cache);
}

IndexedSearch::Source IndexedSearch::LineSource(int32_t index) const {
    const TEntLine& l = tables_.lines[index];
    return Source{false, index, l.x1, l.y1, l.x2, l.y2};
}

bool IndexedSearch::Indexable(const TEntLine& l) {
    return Moderate(l.x1) && Moderate(l.y1) && Moderate(l.x2) && Moderate(l.y2);
}

IndexedSearch::Source IndexedSearch::ArcSource(int32_t index) const {
    const TEntArc& a = tables_.arcs[index];
    const EndPoints ends = ArcEnds(a, false);
    return Source{true, index, ends.x1, ends.y1, ends.x2, ends.y2, SearchedArcEllipse(a)};
}

bool IndexedSearch::Indexable(const Source& arc) const {
    const TEntArc& a = tables_.arcs[arc.index];
    return Moderate(arc.x1) && Moderate(arc.y1) && Moderate(arc.x2) && Moderate(arc.y2) &&
           Moderate(a.cx) && Moderate(a.cy) && ModeratePositive(a.cr, 0) && a.cr > 0 &&
           ModeratePositive(a.he, kFlattest);
}

// Chunks of a few hundred ends keep the threads busy to the end and each thread's searches
// close together in the index.
constexpr size_t kEndsPerChunk = 256;
constexpr size_t kLinesAhead = 8;

void IndexedSearch::SearchAllLineEnds(EndTargets& targets) const {
    // A grid bounds every search by the points of a few cells. A tree does not, where thousands
    // of ends at one place all see the same targets: there the ends at one place are searched
    // together, and the search order brings them next to each other.
    const bool together = !line_ends_.grid;
    const std::vector<uint32_t> order =
        LineEndSearchOrder(line_ends_.items(), tables_.lines, together);
    const int workers = WorkerCount(order.size(), kEndsPerChunk);
    std::vector<CrossingCache> caches(workers, CrossingCache(CurveCount()));
    ParallelChunks(workers, order.size(), kEndsPerChunk, [&](int w, size_t begin, size_t end) {
        size_t i = begin;
        // A run of ends at one place is searched by the chunk it begins in.
        if (together && i > 0) i = EndOfPlace(order, i - 1, end, tables_.lines);
        while (i < end) {
            // The index's order visits the line table at random; asking for a line some searches
            // ahead lets its memory arrive while the searches before it run.
            if (i + kLinesAhead < end)
                platform::PrefetchForReading(&tables_.lines[order[i + kLinesAhead] / 2]);
            const size_t next =
                together ? EndOfPlace(order, i, order.size(), tables_.lines) : i + 1;
            if (next - i > 1) {
                SearchLineEndsAtOnePlace(&order[i], next - i, w, caches[w], targets);
                i = next;
                continue;
            }
            const int32_t line = static_cast<int32_t>(order[i] / 2);
            caches[w].NewSource();
            const EndTarget t = FindEndTarget(LineSource(line), Indexable(tables_.lines[line]),
                                              order[i] & 1, caches[w]);
            targets.Record(order[i], w, t);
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
                                             CrossingCache& cache, EndTargets& targets) const {
    double qx, qy;
    LineEndPoint(tables_.lines, ends[0], qx, qy);
    std::optional<SharedEndBest> shared;
    for (size_t k = 0; k < n; ++k) {
        const int32_t line = static_cast<int32_t>(ends[k] / 2);
        const bool second_end = ends[k] & 1;
        const Source src = LineSource(line);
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
        EndBest best = shared->For(KeyElement(OfferKey(TargetKind::line, line, 0)));
        OfferCrossings(src, second_end ? src.x2 : src.x1, second_end ? src.y2 : src.y1, cache,
                       best);
        targets.Record(ends[k], worker, best.Target());
    }
}

void IndexedSearch::SearchAllArcEnds(EndTargets& targets) const {
    const size_t arcs = tables_.arcs.size();
    const int workers = WorkerCount(arcs, kEndsPerChunk / 2);
    std::vector<CrossingCache> caches(workers, CrossingCache(CurveCount()));
    ParallelChunks(workers, arcs, kEndsPerChunk / 2, [&](int w, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const TEntArc& a = tables_.arcs[i];
            if (IsClosedArc(a.sa, a.ea)) continue;
            const Source src = ArcSource(static_cast<int32_t>(i));
            const bool indexable = Indexable(src);
            caches[w].NewSource();  // both ends share the arc's crossings
            targets.Record(targets.ArcEnd(i, 0), w,
                           FindEndTarget(src, indexable, false, caches[w]));
            targets.Record(targets.ArcEnd(i, 1), w, FindEndTarget(src, indexable, true, caches[w]));
        }
        Advance(progress_, 2 * (end - begin));
    });
}

EndTargets IndexedSearch::SearchEveryEnd() const {
    EndTargets targets(tables_.lines.size(), tables_.arcs.size());
    BeginPhase(progress_, WorkPhase::searching, 2 * (targets.lines() + targets.arcs()));
    SearchAllLineEnds(targets);
    SearchAllArcEnds(targets);
    return targets;
}

}  // namespace g513
