// SPDX-License-Identifier: MIT
// The ends a run leaves open: one rule of touching, tested pair by pair. A first pass answers
// the ends that need no index (most of a filled drawing's: a new segment starts or ends there,
// or the element that touched the end before touches this one too); for the rest an index picks
// the pairs worth testing: a grid of the elements' boxes for an ordinary drawing, and a tree of
// their boxes and rings for what crowds the grid or spans it. Copies of one element are indexed
// once.
#include "gapfill/open_ends/open_ends.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>

#include "gapfill/arc_sweep.h"
#include "gapfill/element_geometry.h"
#include "gapfill/element_key.h"
#include "gapfill/end_ref.h"
#include "gapfill/hash_mix.h"
#include "gapfill/open_ends/box_index.h"
#include "gapfill/open_ends/ring_box_tree.h"
#include "gapfill/parallel_chunks.h"
#include "gapfill/search/end_target.h"
#include "geometry/curve_distance.h"
#include "geometry/plane.h"
#include "geometry/tolerances.h"
#include "platform/platform.h"

namespace g513 {

namespace {

// What an end can touch: a line, circle or arc of the selection, or a new segment, keyed as
// element_key.h says.
size_t IndexOf(uint64_t key) {
    return static_cast<size_t>(KeyIndex(key));
}

bool Finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

struct EndPoint {
    OpenEnd where;
    uint64_t own;  // the key of the end's own element
};

// Rounding of the distances at the magnitude of the coordinates, many times over: the boxes that
// select the pairs to test, and the quick rejection of an arc, are widened by it, so that they
// never drop a pair that the distance itself would find touching.
double RoundingMargin(double magnitude) {
    return kPruneSlack * (1 + magnitude);
}

// What the touching test needs of an arc, worked out once.
struct ArcShape {
    bool finite;
    // Every point at the centre, as ArcPointAt gives it for a radius or flatness of 1e-10 or
    // less.
    bool collapsed;
    double start, sweep;  // from the folded start angle; 360 for a closed arc
    double a, b;          // the semi-axes, along the arc's own x and y
    double cos_tilt, sin_tilt;
};

ArcShape ShapeOf(const ArcGeometry& g) {
    ArcShape shape{};
    const Point c = g.centre;
    shape.finite = Finite({c.x, c.y, g.radius, g.flatness, g.tilt, g.start, g.end});
    if (!shape.finite) return shape;
    const Point p0 = PointAt(g, 0), p90 = PointAt(g, 90);
    shape.collapsed = p0.x == c.x && p0.y == c.y && p90.x == c.x && p90.y == c.y;
    const double sweep = ArcSweep(g.start, g.end);
    shape.start = NormalizeDeg(g.start);
    shape.sweep = sweep == 0 ? 360 : sweep;
    shape.a = g.radius;
    shape.b = g.radius * g.flatness;
    ArcPointAt(0, 0, 1, 1, g.tilt, 0, shape.cos_tilt, shape.sin_tilt);
    return shape;
}

// The shapes an end can touch, measured against its reach: whether an arc passes within it,
// and the boxes and rings that hold every point within it of an element, widened by the reach
// and the rounding at the element's magnitude.
class ReachShapes {
  public:
    explicit ReachShapes(double reach) : reach_(reach) {}

    bool ArcTouches(const ArcGeometry& a, const ArcShape& shape, double x, double y) const {
        if (!shape.finite) return false;
        if (shape.collapsed) return Distance(x, y, a.centre.x, a.centre.y) <= reach_;
        if (FarFromCurve(a.centre, shape, x, y)) return false;
        return PointArcDistance({x, y}, a.centre, a.radius, a.flatness, a.tilt, shape.start,
                                shape.sweep) <= reach_;
    }

    // Spares most pairs the search for the nearest point. Scaling the curve's frame by 1/a
    // and 1/b makes the curve the unit circle and moves no two points further apart than
    // 1/min(a, b) times their distance, so a point within d of the curve has a scaled radius
    // within d / min(a, b) of 1.
    bool FarFromCurve(Point centre, const ArcShape& shape, double x, double y) const {
        const double dx = x - centre.x, dy = y - centre.y;
        const double u = shape.cos_tilt * dx + shape.sin_tilt * dy;
        const double v = shape.cos_tilt * dy - shape.sin_tilt * dx;
        const double scaled =
            std::sqrt((u / shape.a) * (u / shape.a) + (v / shape.b) * (v / shape.b));
        const double margin = reach_ + RoundingMargin(std::fabs(centre.x) + std::fabs(centre.y) +
                                                      std::max(shape.a, shape.b));
        return std::fabs(scaled - 1) * std::min(shape.a, shape.b) > margin;
    }

    bool SegmentBox(double x1, double y1, double x2, double y2, std::array<double, 4>& box) const {
        if (!Finite({x1, y1, x2, y2})) return false;
        const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
        return CentredBox(cx, cy, std::fabs(x2 - x1) / 2, std::fabs(y2 - y1) / 2,
                          std::fabs(x1) + std::fabs(y1) + std::fabs(x2) + std::fabs(y2), box);
    }

    // The whole curve's box: half widths from the semi-axes turned by the tilt.
    bool ArcBox(const ArcGeometry& a, const ArcShape& shape, std::array<double, 4>& box) const {
        const Point centre = a.centre;
        if (!shape.finite) return false;
        if (shape.collapsed) return CentredBox(centre.x, centre.y, 0, 0, 0, box);
        const double c = shape.cos_tilt, s = shape.sin_tilt;
        const double major = shape.a, minor = shape.b;
        const double hx = std::sqrt(major * c * major * c + minor * s * minor * s);
        const double hy = std::sqrt(major * s * major * s + minor * c * minor * c);
        return CentredBox(centre.x, centre.y, hx, hy, std::max(major, minor), box);
    }

    // Every point of a segment lies within half its length of its middle.
    Ring SegmentRing(double x1, double y1, double x2, double y2) const {
        const double half = Distance(x1, y1, x2, y2) / 2;
        return CentredRing((x1 + x2) / 2, (y1 + y2) / 2, 0, half,
                           std::fabs(x1) + std::fabs(y1) + std::fabs(x2) + std::fabs(y2));
    }

    // The ring from `inner` to `outer` about (cx, cy), widened as CentredBox widens a box.
    Ring CentredRing(double cx, double cy, double inner, double outer, double size = 0) const {
        const double grow =
            reach_ + RoundingMargin(std::fabs(cx) + std::fabs(cy) + std::max(outer, size));
        return {cx, cy, std::max(0.0, inner - grow), outer + grow};
    }

    // The box of half widths hx, hy about (cx, cy), widened by the reach and the rounding at
    // the magnitude of the centre and `size`.
    bool CentredBox(double cx, double cy, double hx, double hy, double size,
                    std::array<double, 4>& box) const {
        const double grow = reach_ + RoundingMargin(std::fabs(cx) + std::fabs(cy) + size);
        box = {cx - hx - grow, cy - hy - grow, cx + hx + grow, cy + hy + grow};
        return Finite({box[0], box[1], box[2], box[3]});
    }

  private:
    double reach_;
};

class TouchRule {
  public:
    TouchRule(const TJGdata& JG, const CandidateList& segments, double ll1)
        : JG_(JG), segments_(segments), reach_(ll1 + kGapSlack), shapes_(reach_) {
        arcs_.reserve(JG.EntArc.size());
        for (size_t i = 0; i < JG.EntArc.size(); ++i) {
            const ArcGeometry g = GeometryOf(JG.EntArc[i]);
            arcs_.push_back(ShapeOf(g));
            if (IsClosed(g)) continue;
            // At the stored angles, where the arc-end search puts them.
            open_arcs_.push_back({static_cast<int32_t>(i), ArcEnds(g, false)});
        }
    }

    // The ends of the lines and open arcs, numbered from 0: the lines' first, then the arcs',
    // each table in its order and the start before the end.
    size_t EndCount() const { return EndsOf(JG_.EntLine.size() + open_arcs_.size()); }

    EndPoint EndAt(size_t e) const {
        const EndRef ref = EndRefOf(e);
        const auto end = static_cast<uint8_t>(ref.end);
        const size_t lines = JG_.EntLine.size();
        if (ref.element < lines) {
            const TEntLine& l = JG_.EntLine[ref.element];
            return {{EndOwner::line, end, static_cast<int32_t>(ref.element), end ? l.x2 : l.x1,
                     end ? l.y2 : l.y1},
                    ElementKey(ElementKind::line, ref.element)};
        }
        const OpenArc& a = open_arcs_[ref.element - lines];
        return {
            {EndOwner::arc, end, a.index, end ? a.ends.x2 : a.ends.x1, end ? a.ends.y2 : a.ends.y1},
            ElementKey(ElementKind::arc, static_cast<size_t>(a.index))};
    }

    // The questions come cell by cell, so their ends lie anywhere in the tables; reading an
    // end's element ahead of time hides most of the wait for it.
    void PrefetchEnd(size_t e) const {
        const size_t element = EndRefOf(e).element, lines = JG_.EntLine.size();
        if (element < lines) {
            platform::PrefetchForReading(&JG_.EntLine[element]);
        } else {
            platform::PrefetchForReading(&open_arcs_[element - lines]);
        }
    }

    size_t ElementCount() const {
        return JG_.EntLine.size() + JG_.EntCirc.size() + JG_.EntArc.size() + segments_.size();
    }

    // Element i of ElementCount, in the order line, circle, arc, segment.
    uint64_t ElementAt(size_t i) const {
        for (const auto& [kind, count] : {std::pair{ElementKind::line, JG_.EntLine.size()},
                                          std::pair{ElementKind::circle, JG_.EntCirc.size()},
                                          std::pair{ElementKind::arc, JG_.EntArc.size()}}) {
            if (i < count) return ElementKey(kind, i);
            i -= count;
        }
        return ElementKey(ElementKind::segment, i);
    }

    // Every element, in the order line, circle, arc, segment.
    template <class Visit>
    void ForEachElement(Visit&& visit) const {
        for (size_t i = 0; i < JG_.EntLine.size(); ++i) visit(ElementKey(ElementKind::line, i));
        for (size_t i = 0; i < JG_.EntCirc.size(); ++i) visit(ElementKey(ElementKind::circle, i));
        for (size_t i = 0; i < JG_.EntArc.size(); ++i) visit(ElementKey(ElementKind::arc, i));
        for (size_t i = 0; i < segments_.size(); ++i) visit(ElementKey(ElementKind::segment, i));
    }

    // The element listed after `element` in its own table, if there is one.
    std::optional<uint64_t> NextElement(uint64_t element) const {
        const size_t next = IndexOf(element) + 1;
        size_t count = 0;
        switch (KeyKind(element)) {
            case ElementKind::line:
                count = JG_.EntLine.size();
                break;
            case ElementKind::circle:
                count = JG_.EntCirc.size();
                break;
            case ElementKind::arc:
                count = JG_.EntArc.size();
                break;
            case ElementKind::segment:
                count = segments_.size();
                break;
        }
        if (next >= count) return std::nullopt;
        return ElementKey(KeyKind(element), next);
    }

    // The one rule: the element passes within the reach of the end, and is not its own.
    bool Touches(uint64_t element, const EndPoint& end) const {
        if (element == end.own) return false;
        const double x = end.where.x, y = end.where.y;
        const size_t i = IndexOf(element);
        switch (KeyKind(element)) {
            case ElementKind::line: {
                const TEntLine& l = JG_.EntLine[i];
                return Finite({l.x1, l.y1, l.x2, l.y2}) &&
                       PointSegmentDistance({x, y}, {l.x1, l.y1}, {l.x2, l.y2}) <= reach_;
            }
            case ElementKind::circle: {
                const CircleGeometry c = GeometryOf(JG_.EntCirc[i]);
                return Finite({c.centre.x, c.centre.y, c.radius}) &&
                       PointCircleDistance({x, y}, c.centre, c.radius) <= reach_;
            }
            case ElementKind::arc:
                return shapes_.ArcTouches(GeometryOf(JG_.EntArc[i]), arcs_[i], x, y);
            case ElementKind::segment: {
                const T2pField& s = segments_[i];
                return Finite({s.x1, s.y1, s.x2, s.y2}) &&
                       PointSegmentDistance({x, y}, {s.x1, s.y1}, {s.x2, s.y2}) <= reach_;
            }
        }
        return false;
    }

    // A box around every point that the element could touch; false for an element that
    // touches nothing.
    bool Box(uint64_t element, std::array<double, 4>& box) const {
        const size_t i = IndexOf(element);
        switch (KeyKind(element)) {
            case ElementKind::line: {
                const TEntLine& l = JG_.EntLine[i];
                return shapes_.SegmentBox(l.x1, l.y1, l.x2, l.y2, box);
            }
            case ElementKind::circle: {
                const CircleGeometry c = GeometryOf(JG_.EntCirc[i]);
                const double r = std::fabs(c.radius);
                return Finite({c.centre.x, c.centre.y, c.radius}) &&
                       shapes_.CentredBox(c.centre.x, c.centre.y, r, r, r, box);
            }
            case ElementKind::arc:
                return shapes_.ArcBox(GeometryOf(JG_.EntArc[i]), arcs_[i], box);
            case ElementKind::segment: {
                const T2pField& s = segments_[i];
                return shapes_.SegmentBox(s.x1, s.y1, s.x2, s.y2, box);
            }
        }
        return false;
    }

    // A ring about a centre that holds every point the element could touch, widened as its box
    // is; for an element that has a box.
    Ring RingOf(uint64_t element) const {
        const size_t i = IndexOf(element);
        switch (KeyKind(element)) {
            case ElementKind::line: {
                const TEntLine& l = JG_.EntLine[i];
                return shapes_.SegmentRing(l.x1, l.y1, l.x2, l.y2);
            }
            case ElementKind::circle: {
                const CircleGeometry c = GeometryOf(JG_.EntCirc[i]);
                const double r = std::fabs(c.radius);
                return shapes_.CentredRing(c.centre.x, c.centre.y, r, r);
            }
            case ElementKind::arc: {
                const Point c = GeometryOf(JG_.EntArc[i]).centre;
                const ArcShape& shape = arcs_[i];
                if (shape.collapsed) return shapes_.CentredRing(c.x, c.y, 0, 0);
                const double major = std::fabs(shape.a), minor = std::fabs(shape.b);
                return shapes_.CentredRing(c.x, c.y, std::min(major, minor),
                                           std::max(major, minor));
            }
            case ElementKind::segment: {
                const T2pField& s = segments_[i];
                return shapes_.SegmentRing(s.x1, s.y1, s.x2, s.y2);
            }
        }
        return {0, 0, 0, std::numeric_limits<double>::infinity()};
    }

    // What the rule reads of the element: elements with the same shape touch the same ends,
    // except their own. A line and a new segment between the same points are one shape.
    std::array<uint64_t, 8> Identity(uint64_t element) const {
        const size_t i = IndexOf(element);
        auto bits = [](uint64_t kind, std::initializer_list<double> values) {
            std::array<uint64_t, 8> shape{kind};
            size_t k = 1;
            for (const double v : values) shape[k++] = std::bit_cast<uint64_t>(v);
            return shape;
        };
        switch (KeyKind(element)) {
            case ElementKind::line: {
                const TEntLine& l = JG_.EntLine[i];
                return bits(0, {l.x1, l.y1, l.x2, l.y2});
            }
            case ElementKind::circle: {
                const CircleGeometry c = GeometryOf(JG_.EntCirc[i]);
                return bits(1, {c.centre.x, c.centre.y, c.radius});
            }
            case ElementKind::arc: {
                const ArcGeometry a = GeometryOf(JG_.EntArc[i]);
                return bits(2,
                            {a.centre.x, a.centre.y, a.radius, a.flatness, a.tilt, a.start, a.end});
            }
            case ElementKind::segment: {
                const T2pField& s = segments_[i];
                return bits(0, {s.x1, s.y1, s.x2, s.y2});
            }
        }
        return {};
    }

  private:
    // An open arc's table index and its ends at the stored angles.
    struct OpenArc {
        int32_t index;
        EndPoints ends;
    };

    const TJGdata& JG_;
    const CandidateList& segments_;
    double reach_;
    ReachShapes shapes_;
    std::vector<ArcShape> arcs_;
    std::vector<OpenArc> open_arcs_;
};

// The ends whose flag is set, with finite coordinates.
std::vector<OpenEnd> Collect(const TouchRule& rule, const std::vector<uint8_t>& open) {
    std::vector<OpenEnd> result;
    platform::ReserveInHugePages(result,
                                 static_cast<size_t>(std::count(open.begin(), open.end(), 1)));
    for (size_t e = 0; e < open.size(); ++e) {
        if (open[e]) result.push_back(rule.EndAt(e).where);
    }
    return result;
}

// Elements a worker takes at a time while the indexes are built.
constexpr size_t kElementsPerChunk = 4096;

// Calls work(i) for every i in [0, n), on every hardware thread.
template <class Work>
void ForEachInParallel(size_t n, Work&& work) {
    ParallelChunks(WorkerCount(n, kElementsPerChunk), n, kElementsPerChunk,
                   [&](int, size_t begin, size_t end) {
                       for (size_t i = begin; i < end; ++i) work(i);
                   });
}

// Sorts `v` in as many pieces as there are workers, side by side, and merges them.
template <class T>
void SortInParallel(std::vector<T>& v) {
    const size_t pieces = static_cast<size_t>(WorkerCount(v.size(), kElementsPerChunk));
    auto bound = [&](size_t k) {
        return v.begin() + static_cast<ptrdiff_t>(v.size() * k / pieces);
    };
    ParallelChunks(static_cast<int>(pieces), pieces, 1,
                   [&](int, size_t k, size_t) { std::sort(bound(k), bound(k + 1)); });
    for (size_t width = 1; width < pieces; width *= 2) {
        for (size_t k = 0; k + width < pieces; k += 2 * width) {
            std::inplace_merge(bound(k), bound(k + width), bound(std::min(k + 2 * width, pieces)));
        }
    }
}

// The elements the grid handed back, each shape once: the copies of one element together, the
// first standing for them all and the second, where there is one, for the first itself. They are
// sorted by a hash of their shape, and where hashes agree, by the shape itself.
RingBoxTree IndexRest(const TouchRule& rule, std::vector<uint64_t> keys) {
    using Shape = std::array<uint64_t, 8>;
    std::vector<std::pair<uint64_t, uint64_t>> hashed(keys.size());  // hash, key
    ForEachInParallel(keys.size(), [&](size_t i) {
        uint64_t h = 0;
        for (const uint64_t v : rule.Identity(keys[i])) h = HashMix(h, v);
        hashed[i] = {h, keys[i]};
    });
    std::vector<uint64_t>().swap(keys);
    SortInParallel(hashed);
    // The chosen elements and their others, written over the ones already read.
    size_t chosen = 0;
    auto choose = [&](uint64_t key, uint64_t other) { hashed[chosen++] = {key, other}; };
    for (size_t i = 0; i < hashed.size();) {
        size_t end = i + 1;
        while (end < hashed.size() && hashed[end].first == hashed[i].first) ++end;
        if (end == i + 1) {
            choose(hashed[i].second, hashed[i].second);
            ++i;
            continue;
        }
        // Most often the shapes that share a hash are copies of one.
        const Shape first = rule.Identity(hashed[i].second);
        bool copies = true;
        for (size_t k = i + 1; k < end && copies; ++k) {
            copies = rule.Identity(hashed[k].second) == first;
        }
        if (copies) {
            choose(hashed[i].second, hashed[i + 1].second);
            i = end;
            continue;
        }
        // Shapes that only share their hash are told apart here.
        std::vector<std::pair<Shape, uint64_t>> run;
        for (size_t k = i; k < end; ++k)
            run.emplace_back(rule.Identity(hashed[k].second), hashed[k].second);
        std::sort(run.begin(), run.end());
        for (size_t k = 0; k < run.size();) {
            size_t same = k + 1;
            while (same < run.size() && run[same].first == run[k].first) ++same;
            choose(run[k].second, same > k + 1 ? run[k + 1].second : run[k].second);
            k = same;
        }
        i = end;
    }
    std::vector<RingBoxTree::Item> items(chosen);
    ForEachInParallel(chosen, [&](size_t i) {
        const auto [key, other] = hashed[i];
        std::array<double, 4> box{};
        rule.Box(key, box);
        items[i] = RingBoxTree::MakeItem(box, rule.RingOf(key), key, other);
    });
    std::vector<std::pair<uint64_t, uint64_t>>().swap(hashed);
    return RingBoxTree(std::move(items));
}

// Copies of one element drawn one after the other: for each element, whether it has the shape
// of the one listed before it.
std::vector<uint8_t> SameAsPrevious(const TouchRule& rule) {
    const size_t n = rule.ElementCount();
    std::vector<uint8_t> same(n, 0);
    ParallelChunks(WorkerCount(n, kElementsPerChunk), n, kElementsPerChunk,
                   [&](int, size_t begin, size_t end) {
                       if (begin == end) return;
                       auto previous = rule.Identity(rule.ElementAt(begin == 0 ? 0 : begin - 1));
                       for (size_t i = begin; i < end; ++i) {
                           auto shape = rule.Identity(rule.ElementAt(i));
                           same[i] = i > 0 && shape == previous;
                           previous = shape;
                       }
                   });
    return same;
}

// The grid of the elements' boxes, the boxes worked out side by side, and the keys the grid
// does not hold, for the tree: those it hands back, and the first two of every run of copies
// drawn one after the other. The rest of such a run is left out: wherever an end's own element
// is one of the copies, one of the first two is not, and touches what the end's own would.
struct GridAndRest {
    BoxIndex grid;
    std::vector<uint64_t> rest;
};

GridAndRest IndexBoxes(const TouchRule& rule) {
    // Marks in place of a key: an element without a box or left out, one beyond single
    // precision, and one of the first two of a run of copies.
    constexpr uint64_t kNoBox = ~uint64_t{0}, kWide = kNoBox - 1, kCopy = kNoBox - 2;
    const std::vector<uint8_t> same = SameAsPrevious(rule);
    const size_t n = same.size();
    std::vector<BoxIndex::Item> items;
    platform::ReserveInHugePages(items, n);
    items.resize(n);
    ForEachInParallel(n, [&](size_t i) {
        const bool after_copy = same[i] && i > 0 && same[i - 1];
        const bool in_run = same[i] || (i + 1 < n && same[i + 1]);
        const uint64_t key = rule.ElementAt(i);
        BoxIndex::Box box;
        if (after_copy || !rule.Box(key, box)) {
            items[i].key = kNoBox;
        } else if (in_run) {
            items[i].key = kCopy;
        } else if (const std::optional<BoxIndex::Item> kept = BoxIndex::Keep(box, key)) {
            items[i] = *kept;
        } else {
            items[i].key = kWide;
        }
    });
    std::vector<BoxIndex::WideItem> wide;
    std::vector<uint64_t> copies;
    size_t kept = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].key == kWide) {
            const uint64_t key = rule.ElementAt(i);
            BoxIndex::Box box;
            rule.Box(key, box);
            wide.push_back({box, key});
        } else if (items[i].key == kCopy) {
            copies.push_back(rule.ElementAt(i));
        } else if (items[i].key != kNoBox) {
            items[kept++] = items[i];
        }
    }
    items.resize(kept);
    GridAndRest index{BoxIndex(std::move(items), std::move(wide)), {}};
    index.rest = index.grid.TakeUngridded();
    index.rest.insert(index.rest.end(), copies.begin(), copies.end());
    return index;
}

// The answers for the last few ends a worker asked about. An end at the same place (the same
// bits) as one of them, whose own element has the same shape, has the same answer: every
// element other than its own touches it exactly when it touches the other end, and its own
// element is, for the other end, a copy of that end's own, and the other way round. Copies of
// an element drawn one after the other, a million of them, cost one question instead of a
// million.
class RecentEnds {
  public:
    std::optional<bool> Find(const TouchRule& rule, const EndPoint& p) const {
        for (size_t k = 0; k < count_; ++k) {
            const Answer& a = answers_[k];
            if (SameBits(a.x, p.where.x) && SameBits(a.y, p.where.y) &&
                rule.Identity(a.own) == rule.Identity(p.own)) {
                return a.open;
            }
        }
        return std::nullopt;
    }
    void Add(const EndPoint& p, bool open) {
        answers_[next_] = {p.where.x, p.where.y, p.own, open};
        next_ = (next_ + 1) % kKept;
        count_ = std::min(count_ + 1, kKept);
    }

  private:
    static constexpr size_t kKept = 4;
    static bool SameBits(double a, double b) {
        return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
    }
    struct Answer {
        double x, y;
        uint64_t own;
        bool open;
    };
    std::array<Answer, kKept> answers_{};
    size_t count_ = 0, next_ = 0;
};

// The elements that touched the last few ends a worker asked about. The ends come cell by cell,
// and most of them are touched by an element that touched an end just before, or by the one
// listed after it: a star's hub by any of its spokes, a polyline's corner by the next line, the
// ends along a row by the new segments in the order of the ends they start from. Testing those
// first spares most walks of the indexes; the rule decides each test, and an end they do not
// touch is looked up whole.
class RecentTouches {
  public:
    bool AnyTouches(const TouchRule& rule, const EndPoint& p) {
        for (size_t k = 0; k < count_; ++k) {
            if (rule.Touches(keys_[k], p)) return true;
        }
        if (count_ == 0) return false;
        const std::optional<uint64_t> next = rule.NextElement(keys_[0]);
        if (!next || !rule.Touches(*next, p)) return false;
        Add(*next);
        return true;
    }
    void Add(uint64_t key) {
        if (count_ > 0 && keys_[0] == key) return;
        keys_[1] = keys_[0];
        keys_[0] = key;
        count_ = std::min(count_ + 1, keys_.size());
    }

  private:
    std::array<uint64_t, 2> keys_{};
    size_t count_ = 0;
};

// Whether an element of the grid or of the tree touches the end; the one that does goes to
// `touches`.
bool Touched(const TouchRule& rule, const BoxIndex& boxes, const RingBoxTree& rest,
             const EndPoint& p, RecentTouches& touches) {
    auto touching = [&](uint64_t key) {
        if (!rule.Touches(key, p)) return false;
        touches.Add(key);
        return true;
    };
    const double x = p.where.x, y = p.where.y;
    return boxes.AnyHolding(x, y, touching) ||
           rest.AnyNear(x, y, [&](uint64_t key, uint64_t other) {
               return touching(key == p.own ? other : key);
           });
}

// The new segments by the places of their ends. An end at the very place (the same bits) of
// a segment's end lies at distance 0 from it, so that segment touches it: in a filled drawing
// most ends are where a new segment starts or ends, and are answered without an index. One
// segment per place is kept; the rule still decides each test.
class SegmentEnds {
  public:
    explicit SegmentEnds(const CandidateList& segments) {
        size_t slots = 16;
        while (slots < 4 * segments.size()) slots *= 2;
        slots_.assign(slots, kEmpty);
        for (size_t i = 0; i < segments.size(); ++i) {
            const T2pField& s = segments[i];
            if (!Finite({s.x1, s.y1, s.x2, s.y2})) continue;
            Insert(s.x1, s.y1, i, segments);
            Insert(s.x2, s.y2, i, segments);
        }
    }

    // The key of a segment with an end at (x, y), if there is one.
    std::optional<uint64_t> At(double x, double y, const CandidateList& segments) const {
        for (size_t k = SlotOf(x, y);; k = (k + 1) & (slots_.size() - 1)) {
            if (slots_[k] == kEmpty) return std::nullopt;
            if (HasEndAt(segments[slots_[k]], x, y)) {
                return ElementKey(ElementKind::segment, slots_[k]);
            }
        }
    }

  private:
    static constexpr uint32_t kEmpty = ~uint32_t{0};

    static bool HasEndAt(const T2pField& s, double x, double y) {
        return (SameBits(s.x1, x) && SameBits(s.y1, y)) || (SameBits(s.x2, x) && SameBits(s.y2, y));
    }
    static bool SameBits(double a, double b) {
        return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
    }
    size_t SlotOf(double x, double y) const {
        const uint64_t h =
            HashMix(HashMix(0, std::bit_cast<uint64_t>(x)), std::bit_cast<uint64_t>(y));
        return static_cast<size_t>(h) & (slots_.size() - 1);
    }
    void Insert(double x, double y, size_t segment, const CandidateList& segments) {
        size_t k = SlotOf(x, y);
        for (; slots_[k] != kEmpty; k = (k + 1) & (slots_.size() - 1)) {
            if (HasEndAt(segments[slots_[k]], x, y)) return;
        }
        slots_[k] = static_cast<uint32_t>(segment);
    }

    std::vector<uint32_t> slots_;  // segment indexes; kEmpty where none
};

// Ends a worker takes at a time: enough to make the hand-out cost nothing.
constexpr size_t kEndsPerChunk = 1024;
// How far ahead of the question at hand its end's element is asked for: about one wait for
// memory's worth of questions.
constexpr size_t kEndsAhead = 16;

// What the first pass knows of an end.
enum EndState : uint8_t { kTouched = 0, kOpen = 1, kUnknown = 2 };

// The first pass, in the ends' own order: the answers that need no index (an end at the place of
// an end just answered, an element that touched an end just before, a new segment at the end's
// place). The ends it cannot answer are left unknown for the indexes.
std::vector<uint8_t> CheapStates(const TouchRule& rule, const SegmentEnds& at_segments,
                                 const CandidateList& segments, ProgressMeter* progress) {
    const size_t ends = rule.EndCount();
    std::vector<uint8_t> state(ends, kTouched);
    ParallelChunks(WorkerCount(ends, kEndsPerChunk), ends, kEndsPerChunk,
                   [&](int, size_t begin, size_t end) {
                       RecentEnds recent;
                       RecentTouches touches;
                       size_t answered = 0;
                       for (size_t e = begin; e < end; ++e) {
                           const EndPoint p = rule.EndAt(e);
                           if (!Finite({p.where.x, p.where.y})) {
                               ++answered;
                               continue;
                           }
                           if (const std::optional<bool> known = recent.Find(rule, p)) {
                               state[e] = *known ? kOpen : kTouched;
                               ++answered;
                               continue;
                           }
                           bool touched = touches.AnyTouches(rule, p);
                           if (!touched) {
                               const std::optional<uint64_t> segment =
                                   at_segments.At(p.where.x, p.where.y, segments);
                               touched = segment && rule.Touches(*segment, p);
                               if (touched) touches.Add(*segment);
                           }
                           if (!touched) {
                               state[e] = kUnknown;
                               continue;
                           }
                           recent.Add(p, false);
                           ++answered;
                       }
                       Advance(progress, answered);
                   });
    return state;
}

// The second pass: the ends left unknown, looked up in a grid of the elements' boxes and a tree
// of the rest, cell by cell. Their states become open or touched.
void AskIndexes(const TouchRule& rule, std::vector<uint8_t>& state, ProgressMeter* progress) {
    std::vector<uint32_t> unknown;
    for (size_t e = 0; e < state.size(); ++e) {
        if (state[e] == kUnknown) unknown.push_back(static_cast<uint32_t>(e));
    }
    if (unknown.empty()) return;
    GridAndRest index = IndexBoxes(rule);
    const BoxIndex& boxes = index.grid;
    const RingBoxTree rest = IndexRest(rule, std::move(index.rest));
    std::vector<uint32_t> order = boxes.QuestionOrder(unknown.size(), [&](size_t i) {
        const EndPoint p = rule.EndAt(unknown[i]);
        return std::array<double, 2>{p.where.x, p.where.y};
    });
    for (uint32_t& i : order) i = unknown[i];
    std::vector<uint32_t>().swap(unknown);
    const size_t n = order.size();
    ParallelChunks(
        WorkerCount(n, kEndsPerChunk), n, kEndsPerChunk, [&](int, size_t begin, size_t end) {
            RecentEnds recent;
            RecentTouches touches;
            for (size_t i = begin; i < end; ++i) {
                if (i + kEndsAhead < end) rule.PrefetchEnd(order[i + kEndsAhead]);
                const EndPoint p = rule.EndAt(order[i]);
                if (const std::optional<bool> known = recent.Find(rule, p)) {
                    state[order[i]] = *known ? kOpen : kTouched;
                    continue;
                }
                const bool open =
                    !touches.AnyTouches(rule, p) && !Touched(rule, boxes, rest, p, touches);
                state[order[i]] = open ? kOpen : kTouched;
                recent.Add(p, open);
            }
            Advance(progress, end - begin);
        });
}

// A flag for every end, set when it is open. The indexes are built only when the first pass
// leaves ends unknown, and freed on return, before the open ends are collected: together with
// them they would be the largest footprint of a run.
std::vector<uint8_t> OpenFlags(const TouchRule& rule, const CandidateList& segments,
                               ProgressMeter* progress) {
    BeginPhase(progress, WorkPhase::checking, rule.EndCount());
    std::vector<uint8_t> state;
    {
        const SegmentEnds at_segments(segments);
        state = CheapStates(rule, at_segments, segments, progress);
    }
    AskIndexes(rule, state, progress);
    return state;
}

}  // namespace

std::vector<OpenEnd> FindOpenEnds(const TJGdata& drawing, const CandidateList& segments,
                                  GapBounds bounds, ProgressMeter* progress) {
    const TouchRule rule(drawing, segments, bounds.shortest);
    return Collect(rule, OpenFlags(rule, segments, progress));
}

size_t CountOpenEnds(const TJGdata& drawing, const CandidateList& segments, GapBounds bounds,
                     ProgressMeter* progress) {
    const std::vector<uint8_t> open =
        OpenFlags(TouchRule(drawing, segments, bounds.shortest), segments, progress);
    return static_cast<size_t>(std::count(open.begin(), open.end(), 1));
}

std::vector<OpenEnd> ReferenceOpenEnds(const TJGdata& drawing, const CandidateList& segments,
                                       GapBounds bounds) {
    const TouchRule rule(drawing, segments, bounds.shortest);
    std::vector<uint8_t> open(rule.EndCount(), 0);
    for (size_t e = 0; e < open.size(); ++e) {
        const EndPoint p = rule.EndAt(e);
        if (!Finite({p.where.x, p.where.y})) continue;
        bool touched = false;
        rule.ForEachElement([&](uint64_t key) { touched = touched || rule.Touches(key, p); });
        open[e] = !touched;
    }
    return Collect(rule, open);
}

}  // namespace g513
