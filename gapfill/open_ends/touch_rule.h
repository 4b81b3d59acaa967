// SPDX-License-Identifier: MIT
// The one rule of the open-ends check, and the numberings it is asked in: the ends, numbered
// as the searches number them, and the elements an end can touch, keyed as element_key.h says
// (the new segments as a fourth kind). An element touches an end when it passes within the
// reach of it and is not the end's own.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

#include "gapfill/element_geometry.h"
#include "gapfill/element_key.h"
#include "gapfill/end_ref.h"
#include "gapfill/gap_types.h"
#include "gapfill/open_ends/open_ends.h"
#include "gapfill/open_ends/reach_shapes.h"
#include "gapfill/search/end_target.h"
#include "platform/platform.h"

namespace g513 {

// An end and the key of its own element.
struct EndPoint {
    OpenEnd where;
    uint64_t own;
};

// The ends of the lines and open arcs, numbered from 0: the lines' first, then the arcs', each
// table in its order and the start before the end.
class EndList {
  public:
    explicit EndList(ElementTables tables) : lines_(tables.lines) {
        for (size_t i = 0; i < tables.arcs.size(); ++i) {
            const ArcGeometry g = GeometryOf(tables.arcs[i]);
            if (IsClosed(g)) continue;
            // At the stored angles, where the arc-end search puts them.
            open_arcs_.push_back({static_cast<int32_t>(i), ArcEnds(g, false)});
        }
    }

    size_t Count() const { return EndsOf(lines_.size() + open_arcs_.size()); }

    EndPoint At(size_t e) const {
        const EndRef ref = EndRefOf(e);
        const auto end = static_cast<uint8_t>(ref.end);
        if (ref.element < lines_.size()) {
            const TEntLine& l = lines_[ref.element];
            return {{EndOwner::line, end, static_cast<int32_t>(ref.element), end ? l.x2 : l.x1,
                     end ? l.y2 : l.y1},
                    ElementKey(ElementKind::line, ref.element)};
        }
        const OpenArc& a = open_arcs_[ref.element - lines_.size()];
        return {
            {EndOwner::arc, end, a.index, end ? a.ends.x2 : a.ends.x1, end ? a.ends.y2 : a.ends.y1},
            ElementKey(ElementKind::arc, static_cast<size_t>(a.index))};
    }

    // The questions come cell by cell, so their ends lie anywhere in the tables; reading an
    // end's element ahead of time hides most of the wait for it.
    void Prefetch(size_t e) const {
        const size_t element = EndRefOf(e).element;
        if (element < lines_.size()) {
            platform::PrefetchForReading(&lines_[element]);
        } else {
            platform::PrefetchForReading(&open_arcs_[element - lines_.size()]);
        }
    }

  private:
    // An open arc's table index and its ends at the stored angles.
    struct OpenArc {
        int32_t index;
        EndPoints ends;
    };

    std::span<const TEntLine> lines_;
    std::vector<OpenArc> open_arcs_;
};

// The elements an end can touch, by key: the lines, circles and arcs of the selection and the
// new segments, counted and listed in that order, each table in its own.
class TouchElements {
  public:
    TouchElements(ElementTables tables, const CandidateList& segments)
        : tables_(tables), segments_(segments) {
        arc_shapes_.reserve(tables.arcs.size());
        for (const TEntArc& a : tables.arcs) arc_shapes_.push_back(ShapeOf(GeometryOf(a)));
    }

    size_t Count() const {
        return tables_.lines.size() + tables_.circles.size() + tables_.arcs.size() +
               segments_.size();
    }

    // Element i of Count.
    uint64_t At(size_t i) const {
        for (const ElementKind kind : {ElementKind::line, ElementKind::circle, ElementKind::arc}) {
            if (i < TableSize(kind)) return ElementKey(kind, i);
            i -= TableSize(kind);
        }
        return ElementKey(ElementKind::segment, i);
    }

    template <class Visit>
    void ForEach(Visit&& visit) const {
        for (size_t i = 0; i < Count(); ++i) visit(At(i));
    }

    // The element listed after `element` in its own table, if there is one.
    std::optional<uint64_t> Next(uint64_t element) const {
        const auto next = static_cast<size_t>(KeyIndex(element)) + 1;
        if (next >= TableSize(KeyKind(element))) return std::nullopt;
        return ElementKey(KeyKind(element), next);
    }

    // visit(shape) with the element's shape: a SegmentShape for a line or a new segment, a
    // CircleGeometry, or an ArcElement.
    template <class Visit>
    auto WithShape(uint64_t element, Visit&& visit) const {
        const auto i = static_cast<size_t>(KeyIndex(element));
        switch (KeyKind(element)) {
            case ElementKind::line: {
                const TEntLine& l = tables_.lines[i];
                return visit(SegmentShape{{l.x1, l.y1}, {l.x2, l.y2}});
            }
            case ElementKind::circle:
                return visit(GeometryOf(tables_.circles[i]));
            case ElementKind::arc:
                return visit(ArcElement{GeometryOf(tables_.arcs[i]), arc_shapes_[i]});
            case ElementKind::segment:
                break;
        }
        const T2pField& s = segments_[i];
        return visit(SegmentShape{{s.x1, s.y1}, {s.x2, s.y2}});
    }

  private:
    size_t TableSize(ElementKind kind) const {
        switch (kind) {
            case ElementKind::line:
                return tables_.lines.size();
            case ElementKind::circle:
                return tables_.circles.size();
            case ElementKind::arc:
                return tables_.arcs.size();
            case ElementKind::segment:
                break;
        }
        return segments_.size();
    }

    ElementTables tables_;
    const CandidateList& segments_;
    std::vector<ArcShape> arc_shapes_;
};

// What the rule reads of a shape: shapes with the same bits touch the same ends, except their
// own. A line and a new segment between the same points are one shape.
using ShapeBits = std::array<uint64_t, 8>;

inline ShapeBits BitsOf(uint64_t kind, std::initializer_list<double> values) {
    ShapeBits bits{kind};
    size_t k = 1;
    for (const double v : values) bits[k++] = std::bit_cast<uint64_t>(v);
    return bits;
}
inline ShapeBits BitsOf(const SegmentShape& s) {
    return BitsOf(0, {s.a.x, s.a.y, s.b.x, s.b.y});
}
inline ShapeBits BitsOf(const CircleGeometry& c) {
    return BitsOf(1, {c.centre.x, c.centre.y, c.radius});
}
inline ShapeBits BitsOf(const ArcElement& arc) {
    const ArcGeometry& a = arc.geometry;
    return BitsOf(2, {a.centre.x, a.centre.y, a.radius, a.flatness, a.tilt, a.start, a.end});
}

// The rule, asked by key: the ends, the elements, and for each element whether it touches an
// end, the box and the ring an index keeps it by, and its identity.
class TouchRule {
  public:
    TouchRule(ElementTables tables, const CandidateList& segments, GapBounds bounds)
        : ends_(tables), elements_(tables, segments), reach_(bounds.shortest + kGapSlack) {}

    const EndList& Ends() const { return ends_; }
    const TouchElements& Elements() const { return elements_; }

    // The one rule: the element passes within the reach of the end, and is not its own.
    bool Touches(uint64_t element, const EndPoint& end) const {
        if (element == end.own) return false;
        const Point p{end.where.x, end.where.y};
        return elements_.WithShape(element,
                                   [&](const auto& shape) { return reach_.Reaches(shape, p); });
    }

    // A box around every point that the element could touch; false for an element that
    // touches nothing.
    bool Box(uint64_t element, ReachShapes::Box& box) const {
        return elements_.WithShape(element,
                                   [&](const auto& shape) { return reach_.BoxOf(shape, box); });
    }

    // A ring about a centre that holds every point the element could touch; for an element
    // that has a box.
    Ring RingOf(uint64_t element) const {
        return elements_.WithShape(element,
                                   [&](const auto& shape) { return reach_.RingOf(shape); });
    }

    ShapeBits Identity(uint64_t element) const {
        return elements_.WithShape(element, [](const auto& shape) { return BitsOf(shape); });
    }

  private:
    EndList ends_;
    TouchElements elements_;
    ReachShapes reach_;
};

}  // namespace g513
