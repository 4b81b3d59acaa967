// SPDX-License-Identifier: MIT
// The groups of the entities, read into their shapes.
#include "dxf/entity_reader.h"

#include <cmath>
#include <numbers>

namespace g513::dxf {

namespace {

constexpr double kRadToDeg = 180 / std::numbers::pi;

// Polyline flags (group 70).
constexpr int64_t kClosed = 1;
constexpr int64_t kPolyline3d = 8;
constexpr int64_t kPolygonMesh = 16;
constexpr int64_t kPolyfaceMesh = 64;
// A vertex flag: a control point of a spline-fit polyline, not a point it passes through.
constexpr int64_t kSplineFrame = 16;

// The direction of an extrusion: within this share of its length of the z axis, it is taken
// for the z axis itself.
constexpr double kAxisSlack = 1e-12;

// What an entity's groups say about where it lies, gathered while they are read.
struct Common {
    double nx = 0, ny = 0, nz = 1;
    bool paper = false;

    // Takes the groups every entity may carry; false for any other.
    bool Take(const Cursor& c, Entity& e, Layers& layers) {
        switch (c.code()) {
            case 8:
                e.layer = layers.Find(c.value());
                return true;
            case 60:
                e.invisible = IntegerValue(c.value(), c.line()) != 0;
                return true;
            case 67:
                paper = IntegerValue(c.value(), c.line()) != 0;
                return true;
            case 210:
                nx = RealValue(c.value(), c.line());
                return true;
            case 220:
                ny = RealValue(c.value(), c.line());
                return true;
            case 230:
                nz = RealValue(c.value(), c.line());
                return true;
            default:
                return false;
        }
    }

    Plane PlaneOf() const {
        const double slack = std::fabs(nz) * kAxisSlack;
        if (nz == 0 || std::fabs(nx) > slack || std::fabs(ny) > slack) return Plane::tilted;
        return nz > 0 ? Plane::up : Plane::down;
    }
};

// Reads the groups of one record up to the next "0" group, handing each to `take` after the
// common ones.
template <class Take>
Common ReadGroups(Cursor& c, Entity& e, Layers& layers, Take&& take) {
    Common common;
    while (c.Advance() && c.code() != 0) {
        if (!common.Take(c, e, layers)) take(c.code(), c.value(), c.line());
    }
    return common;
}

// The geometry of the simple shapes: each of `codes` fills e.v at its position.
template <std::size_t N>
Common ReadNumbers(Cursor& c, Entity& e, Layers& layers, const int (&codes)[N]) {
    return ReadGroups(c, e, layers,
                      [&e, &codes](int code, std::string_view value, std::size_t line) {
                          for (std::size_t k = 0; k < N; ++k) {
                              if (codes[k] == code) e.v[k] = RealValue(value, line);
                          }
                      });
}

Common ReadLwPolyline(Cursor& c, Entity& e, Layers& layers, std::vector<Vertex>& vertices) {
    e.first_vertex = static_cast<uint32_t>(vertices.size());
    const Common common =
        ReadGroups(c, e, layers, [&](int code, std::string_view value, std::size_t line) {
            switch (code) {
                case 70:
                    e.closed = (IntegerValue(value, line) & kClosed) != 0;
                    break;
                case 10:
                    vertices.push_back({RealValue(value, line), 0, 0});
                    break;
                case 20:
                    if (vertices.size() > e.first_vertex)
                        vertices.back().y = RealValue(value, line);
                    break;
                case 42:
                    if (vertices.size() > e.first_vertex)
                        vertices.back().bulge = RealValue(value, line);
                    break;
            }
        });
    e.vertex_count = static_cast<uint32_t>(vertices.size() - e.first_vertex);
    return common;
}

// A POLYLINE and the VERTEX records up to its SEQEND. Meshes are counted as POLYLINE.
Common ReadPolyline(Cursor& c, Entity& e, Layers& layers, Kinds& kinds,
                    std::vector<Vertex>& vertices) {
    int64_t flags = 0;
    const Common common =
        ReadGroups(c, e, layers, [&flags](int code, std::string_view value, std::size_t line) {
            if (code == 70) flags = IntegerValue(value, line);
        });
    e.first_vertex = static_cast<uint32_t>(vertices.size());
    while (c.At("VERTEX")) {
        Vertex v;
        int64_t vertex_flags = 0;
        Entity ignored;
        ReadGroups(c, ignored, layers, [&](int code, std::string_view value, std::size_t line) {
            if (code == 10) v.x = RealValue(value, line);
            if (code == 20) v.y = RealValue(value, line);
            if (code == 42) v.bulge = RealValue(value, line);
            if (code == 70) vertex_flags = IntegerValue(value, line);
        });
        if ((vertex_flags & kSplineFrame) == 0) vertices.push_back(v);
    }
    if (c.At("SEQEND")) {
        Entity ignored;
        ReadGroups(c, ignored, layers, [](int, std::string_view, std::size_t) {});
    }
    if ((flags & (kPolygonMesh | kPolyfaceMesh)) != 0) {
        vertices.resize(e.first_vertex);
        e.shape = Shape::other;
        e.kind = kinds.Index("POLYLINE");
        return common;
    }
    e.closed = (flags & kClosed) != 0;
    e.world = (flags & kPolyline3d) != 0;
    if (e.world) {
        // A 3D polyline has no bulges: its segments are straight.
        for (std::size_t k = e.first_vertex; k < vertices.size(); ++k) vertices[k].bulge = 0;
    }
    e.vertex_count = static_cast<uint32_t>(vertices.size() - e.first_vertex);
    return common;
}

Common ReadInsert(Cursor& c, Entity& e, Layers& layers) {
    return ReadGroups(c, e, layers, [&e](int code, std::string_view value, std::size_t line) {
        switch (code) {
            case 2:
                e.block = value;
                break;
            case 10:
                e.frame.x = RealValue(value, line);
                break;
            case 20:
                e.frame.y = RealValue(value, line);
                break;
            case 41:
                e.frame.sx = RealValue(value, line);
                break;
            case 42:
                e.frame.sy = RealValue(value, line);
                break;
            case 50:
                e.frame.rotation = RealValue(value, line);
                break;
            case 44:
                e.frame.column_step = RealValue(value, line);
                break;
            case 45:
                e.frame.row_step = RealValue(value, line);
                break;
            case 70:
                e.columns = IntegerValue(value, line);
                break;
            case 71:
                e.rows = IntegerValue(value, line);
                break;
        }
    });
}

// The kind as counted: its name when it is a plain one, else "?".
std::string_view CountedName(std::string_view type) {
    constexpr std::size_t kLongest = 40;
    if (type.empty() || type.size() > kLongest) return "?";
    for (const char ch : type) {
        if (ch <= ' ' || ch > '~') return "?";
    }
    return type;
}

}  // namespace

uint32_t Kinds::Index(std::string_view type) {
    const std::string name(CountedName(type));
    const auto [it, added] = index_.emplace(name, static_cast<uint32_t>(names_.size()));
    if (added) names_.push_back(name);
    return it->second;
}

void ReadEntity(Cursor& c, Layers& layers, Kinds& kinds, Entity& e, std::vector<Vertex>& vertices) {
    const std::string_view type = Trimmed(c.value());
    e = Entity();
    e.line = c.line();
    e.layer = layers.zero();
    const std::size_t vertices_before = vertices.size();
    Common common;
    if (type == "LINE") {
        static constexpr int kCodes[] = {10, 20, 11, 21};
        e.shape = Shape::line;
        common = ReadNumbers(c, e, layers, kCodes);
    } else if (type == "CIRCLE") {
        static constexpr int kCodes[] = {10, 20, 40};
        e.shape = Shape::circle;
        common = ReadNumbers(c, e, layers, kCodes);
    } else if (type == "ARC") {
        static constexpr int kCodes[] = {10, 20, 40, 50, 51};
        e.shape = Shape::arc;
        common = ReadNumbers(c, e, layers, kCodes);
    } else if (type == "ELLIPSE") {
        static constexpr int kCodes[] = {10, 20, 11, 21, 40, 41, 42};
        e.shape = Shape::ellipse;
        e.v[6] = 2 * std::numbers::pi;
        common = ReadNumbers(c, e, layers, kCodes);
        e.v[5] *= kRadToDeg;
        e.v[6] *= kRadToDeg;
    } else if (type == "LWPOLYLINE") {
        e.shape = Shape::polyline;
        common = ReadLwPolyline(c, e, layers, vertices);
    } else if (type == "POLYLINE") {
        e.shape = Shape::polyline;
        common = ReadPolyline(c, e, layers, kinds, vertices);
    } else if (type == "INSERT") {
        e.shape = Shape::insert;
        common = ReadInsert(c, e, layers);
    } else {
        const bool counted = type != "SEQEND" && type != "VERTEX";
        e.shape = counted ? Shape::other : Shape::none;
        if (counted) e.kind = kinds.Index(type);
        common = ReadGroups(c, e, layers, [](int, std::string_view, std::size_t) {});
    }
    e.plane = common.PlaneOf();
    e.frame.downward = e.plane == Plane::down;
    if (e.shape == Shape::ellipse && e.plane == Plane::down) {
        // An ellipse lies in world coordinates; a downward extrusion only turns its minor axis
        // round, so that its parameters run clockwise: t there is -t of the upward ellipse.
        const double start = -e.v[6];
        e.v[6] = -e.v[5];
        e.v[5] = start;
        e.plane = Plane::up;
    }
    if (common.paper) {
        vertices.resize(vertices_before);
        e.shape = Shape::none;
    }
}

}  // namespace g513::dxf
