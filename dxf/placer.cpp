// SPDX-License-Identifier: MIT
// Placing entities and expanding inserts, weighed first.
#include "dxf/placer.h"

#include <algorithm>
#include <string>

namespace g513::dxf {

namespace {

// Turns entities into placed elements, one top-level entity at a time. Judge decides what becomes
// of an entity; for an insert, Weigh then works out what one copy of its block yields and leaves
// out, remembered by block and fate. The total is held against the limit before anything of the
// entity is emitted. Expand follows the entities that Weigh noted as giving elements, so Weigh
// must have run for the same block and fate. Counts saturate at the top of 64 bits, as nested
// arrays could otherwise wrap round to a small number.
uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

uint64_t SaturatingMul(uint64_t a, uint64_t b) {
    // Zero is handled first because the overflow test divides by b.
    if (a == 0 || b == 0) return 0;
    return a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

// The columns and rows of a multiple insert. Copies a step of 0 apart would lie on each other:
// such a column or row is one copy.
int64_t ColumnsOf(const Entity& insert) {
    return insert.frame.column_step == 0 ? 1 : std::max<int64_t>(insert.columns, 1);
}
int64_t RowsOf(const Entity& insert) {
    return insert.frame.row_step == 0 ? 1 : std::max<int64_t>(insert.rows, 1);
}

uint64_t CopiesOf(const Entity& insert) {
    return SaturatingMul(static_cast<uint64_t>(ColumnsOf(insert)),
                         static_cast<uint64_t>(RowsOf(insert)));
}

void CountLeftOut(Tally& tally, Fate fate) {
    if (fate == Fate::hidden) tally.hidden = SaturatingAdd(tally.hidden, 1);
    if (fate == Fate::outside) tally.outside = SaturatingAdd(tally.outside, 1);
}

// The shapes placed in the object coordinate system of their extrusion.
bool InObjectPlane(const Entity& e) {
    return e.shape != Shape::line && !(e.shape == Shape::polyline && e.world);
}

// An upper bound on what Emit produces: 4 vertices give 3 segments, or 4 when closed. A closed
// polyline of one vertex counts as 1 though it emits nothing, and the test for no vertices keeps
// the subtraction from wrapping.
uint64_t MostElements(const Entity& e) {
    if (e.shape != Shape::polyline) return 1;
    if (e.vertex_count == 0) return 0;
    return e.closed ? e.vertex_count : e.vertex_count - 1;
}

}  // namespace

void Tally::AddKind(uint32_t kind, uint64_t n) {
    if (kinds.size() <= kind) kinds.resize(kind + 1, 0);
    kinds[kind] = SaturatingAdd(kinds[kind], n);
}

void Tally::Add(const Tally& other, uint64_t times) {
    for (uint32_t k = 0; k < other.kinds.size(); ++k) {
        // Skipping zero counts keeps the table from growing for kinds that do not occur.
        if (other.kinds[k] != 0) AddKind(k, SaturatingMul(other.kinds[k], times));
    }
    hidden = SaturatingAdd(hidden, SaturatingMul(other.hidden, times));
    outside = SaturatingAdd(outside, SaturatingMul(other.outside, times));
    out_of_plane = SaturatingAdd(out_of_plane, SaturatingMul(other.out_of_plane, times));
}

// Judges one entity by itself. For an insert that can be expanded, it returns the block, the fate
// to hand down and the number of copies, and leaves the elements at their default for Place or
// Weigh to fill in. `inherited` is the fate of the surrounding insert, null for a top-level
// entity.
Placer::Verdict Placer::Judge(const Entity& e, const Fate* inherited) {
    Verdict v;
    const bool inherits = inherited != nullptr && e.layer == layers_.zero();
    // Invisibility outranks the layer; next, an entity on layer "0" inside a block takes the fate
    // of the insert; any other goes by its own layer.
    const Fate fate = e.invisible ? Fate::hidden : inherits ? *inherited : layers_.FateOf(e.layer);
    switch (e.shape) {
        case Shape::none:
            return v;
        case Shape::other:
            if (fate == Fate::taken) v.tally.AddKind(e.kind, 1);
            CountLeftOut(v.tally, fate);
            return v;
        case Shape::insert:
            break;
        default:
            if (fate != Fate::taken) {
                CountLeftOut(v.tally, fate);
            } else if (e.plane == Plane::tilted && InObjectPlane(e)) {
                v.tally.out_of_plane = 1;
            } else {
                v.elements = MostElements(e);
            }
            return v;
    }
    // A frozen layer hides an insert whole; one that is off hides only what takes its layer.
    if (e.invisible || (!inherits && layers_.Frozen(e.layer))) {
        v.tally.hidden = 1;
        return v;
    }
    if (e.plane == Plane::tilted) {
        v.tally.out_of_plane = 1;
        return v;
    }
    const uint32_t block = blocks_.Find(e.block, layers_.coding());
    if (block == NameIndex::kNone || blocks_[block].external) {
        // A block the file does not hold (missing, or in another file): nothing to place.
        if (fate == Fate::taken) v.tally.AddKind(kinds_.Index("INSERT"), 1);
        CountLeftOut(v.tally, fate);
        return v;
    }
    v.block = block;
    // An insert whose layer is off, or outside the wanted ones, still goes on: its fate reaches
    // the block's entities on layer "0", while the others are judged by their own layers.
    v.child_fate = fate;
    v.copies = CopiesOf(e);
    return v;
}

// Walks the nested blocks depth first with a stack of its own, so deep nesting does not use up the
// call stack. Each pair of block and fate is weighed once, however many inserts refer to it.
const Placer::Yield& Placer::Weigh(uint32_t block, Fate fate) {
    // The tables get their full size before the walk, which holds references to yields while it
    // works.
    if (yields_.size() < blocks_.size()) {
        yields_.resize(blocks_.size());
        on_path_.resize(blocks_.size(), 0);
    }
    if (YieldOf(block, fate).state == Yield::State::known) return YieldOf(block, fate);
    std::vector<Step> path = {{block, fate, 0}};
    YieldOf(block, fate).state = Yield::State::weighing;
    on_path_[block] = 1;
    while (!path.empty()) {
        Step& step = path.back();
        Yield& yield = YieldOf(step.block, step.fate);
        const std::span<const Entity> entities = blocks_.EntitiesOf(step.block);
        if (step.next == entities.size()) {
            yield.state = Yield::State::known;
            on_path_[step.block] = 0;
            path.pop_back();
            continue;
        }
        const Entity& e = entities[step.next];
        Verdict v = Judge(e, &step.fate);
        if (v.block != NameIndex::kNone) {
            Yield& child = YieldOf(v.block, v.child_fate);
            if (child.state != Yield::State::known) {
                // The path is marked by block, not by fate, so a block met again under another
                // fate counts as a cycle too.
                if (on_path_[v.block]) ThrowCycle(path, v.block, e);
                child.state = Yield::State::weighing;
                on_path_[v.block] = 1;
                // step.next stays put, so the same insert is judged again once its block is known.
                // The push may move the stack, which makes `step` unusable: hence the continue.
                path.push_back({v.block, v.child_fate, 0});
                continue;
            }
            // A block yielding 3 elements, inserted in 4 columns and 2 rows, gives 8 · 3 = 24.
            v.elements = SaturatingMul(v.copies, child.elements);
            v.tally.Add(child.tally, v.copies);
        }
        yield.elements = SaturatingAdd(yield.elements, v.elements);
        yield.tally.Add(v.tally, 1);
        if (v.elements > 0) yield.giving.push_back(step.next);
        ++step.next;
    }
    return YieldOf(block, fate);
}

void Placer::ThrowCycle(const std::vector<Step>& path, uint32_t block, const Entity& insert) const {
    std::string message = "the block \"" + blocks_[block].name + "\" inserts itself";
    std::string through;
    bool on = false;
    for (const Step& step : path) {
        // Blocks ahead of the first occurrence merely lead to the cycle and are left out: with A,
        // B, C on the path and C inserting B, the message says that "B" inserts itself through
        // "C".
        on = on || step.block == block;
        if (!on || step.block == block) continue;
        through += (through.empty() ? "\"" : ", \"") + blocks_[step.block].name + "\"";
    }
    if (!through.empty()) message += " through " + through;
    throw DxfError(insert.line, message);
}

// Places the copies depth first, again on an explicit stack. Each entry goes through the giving
// entities of its block for one copy, then moves on to the next copy or is popped.
void Placer::Expand(const Entity& insert, uint32_t block, Fate fate) {
    // One copy of a block being placed: which copy, under which map, and how far.
    struct Copy {
        const Entity* insert;
        uint32_t block;
        Fate fate;
        Placement outer;
        int64_t column = 0, row = 0;
        Placement here;
        std::size_t next = 0;
    };
    const auto map = [this](const Placement& outer, const Entity& e, uint32_t b, int64_t column,
                            int64_t row) {
        return Compose(outer,
                       InsertPlacement(e.frame, blocks_[b].base_x, blocks_[b].base_y, column, row));
    };
    std::vector<Copy> copies;
    copies.push_back(
        {&insert, block, fate, Placement(), 0, 0, map(Placement(), insert, block, 0, 0)});
    while (!copies.empty()) {
        Copy& copy = copies.back();
        const Yield& yield = YieldOf(copy.block, copy.fate);
        if (copy.next < yield.giving.size()) {
            const Entity& e = blocks_.EntitiesOf(copy.block)[yield.giving[copy.next++]];
            if (e.shape != Shape::insert) {
                Emit(e, copy.here, blocks_.vertices());
                continue;
            }
            // The insert is listed as giving elements, so this verdict names a block that has
            // already been weighed under this fate.
            const Verdict v = Judge(e, &copy.fate);
            const Placement outer = copy.here;
            copies.push_back(
                {&e, v.block, v.child_fate, outer, 0, 0, map(outer, e, v.block, 0, 0)});
            continue;
        }
        // Columns run fastest: 3 columns and 2 rows go (0,0), (1,0), (2,0), (0,1) and so on. Both
        // counts are at least 1, so a plain insert is popped after its first copy.
        if (++copy.column == ColumnsOf(*copy.insert)) {
            copy.column = 0;
            if (++copy.row == RowsOf(*copy.insert)) {
                copies.pop_back();
                continue;
            }
        }
        // The map is built afresh from the outer one for each copy, so rounding errors do not add
        // up along an array.
        copy.here = map(copy.outer, *copy.insert, copy.block, copy.column, copy.row);
        copy.next = 0;
    }
}

void Placer::Emit(const Entity& e, const Placement& p, std::span<const Vertex> vertices) {
    // The mirror applies first, then p: the point (2, 3) becomes (-2, 3) before it is placed.
    // Lines, ellipses and world polylines below use p without it.
    const Placement ocs = e.plane == Plane::down ? Compose(p, DownwardMirror()) : p;
    const double* v = e.v;
    switch (e.shape) {
        case Shape::line:
            return elements_.Line(p, v[0], v[1], v[2], v[3]);
        case Shape::circle:
            return elements_.Circle(ocs, v[0], v[1], v[2]);
        case Shape::arc:
            return elements_.Arc(ocs, v[0], v[1], v[2], v[3], v[4]);
        case Shape::ellipse:
            return elements_.Ellipse(p, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
        case Shape::polyline:
            break;
        default:
            return;
    }
    const Placement& plane = e.world ? p : ocs;
    const std::span<const Vertex> points = vertices.subspan(e.first_vertex, e.vertex_count);
    // Written as k + 1 < size because size - 1 would wrap for an empty span. A vertex's bulge
    // belongs to the segment that starts there, so the last one serves the closing segment.
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        const Vertex &a = points[k], &b = points[k + 1];
        elements_.Segment(plane, a.x, a.y, b.x, b.y, a.bulge);
    }
    if (e.closed && points.size() > 1) {
        const Vertex &a = points.back(), &b = points.front();
        elements_.Segment(plane, a.x, a.y, b.x, b.y, a.bulge);
    }
}

// Adds to a running total over all top-level entities and throws once it passes the limit;
// reaching the limit exactly is allowed.
void Placer::Promise(uint64_t elements, const Entity& e) {
    promised_ = SaturatingAdd(promised_, elements);
    if (promised_ <= limit_) return;
    const std::string most = std::to_string(limit_);
    if (e.shape == Shape::insert) {
        throw DxfError(e.line, "this INSERT of block \"" +
                                   blocks_[blocks_.Find(e.block, layers_.coding())].name +
                                   "\" would take the drawing past " + most +
                                   " lines, circles and arcs, the most gapfill reads");
    }
    throw DxfError(e.line, "the drawing has more than " + most +
                               " lines, circles and arcs, the most gapfill reads");
}

void Placer::Place(const Entity& entity, std::span<const Vertex> vertices) {
    Verdict v = Judge(entity, nullptr);
    if (v.block != NameIndex::kNone) {
        const Yield& yield = Weigh(v.block, v.child_fate);
        v.elements = SaturatingMul(v.copies, yield.elements);
        v.tally.Add(yield.tally, v.copies);
    }
    // The tally comes before the early return, so entities left out are counted even when nothing
    // is placed.
    tally_.Add(v.tally, 1);
    if (v.elements == 0) return;
    Promise(v.elements, entity);
    if (v.block != NameIndex::kNone) return Expand(entity, v.block, v.child_fate);
    // `vertices` serves top-level entities here; those inside blocks take theirs from the block
    // table in Expand.
    Emit(entity, Placement(), vertices);
}

}  // namespace g513::dxf
