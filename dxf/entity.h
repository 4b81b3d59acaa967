// SPDX-License-Identifier: MIT
// One entity of a drawing as the reader keeps it between reading its groups and placing it:
// the shape it gives the gap filling (or none), its layer, and its geometry in its own
// coordinates. Entities of the model space are placed at once; those of blocks are kept until
// an insert places them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dxf/placement.h"

namespace g513::dxf {

enum class Shape : uint8_t {
    line,      // LINE: x1 y1 x2 y2 in world coordinates
    circle,    // CIRCLE: cx cy r
    arc,       // ARC: cx cy r sa ea (degrees, counter-clockwise)
    ellipse,   // ELLIPSE: cx cy mx my ratio s e (parameters in degrees)
    polyline,  // LWPOLYLINE, 2D and 3D POLYLINE: its vertices
    insert,    // INSERT: the block and its frame
    other,     // an entity kind that gives no element: counted by its name
    none,      // nothing to count either (SEQEND, a stray VERTEX, paper space)
};

// The plane of an entity: its extrusion (0, 0, 1), (0, 0, -1), or any other direction.
enum class Plane : uint8_t { up, down, tilted };

struct Vertex {
    double x = 0, y = 0, bulge = 0;
};

struct Entity {
    Shape shape = Shape::none;
    Plane plane = Plane::up;
    bool invisible = false;  // group 60: drawn by nobody
    bool closed = false;     // a polyline's closing segment
    // A polyline in world coordinates (a 3D POLYLINE): no object coordinate system, no bulges.
    bool world = false;
    uint32_t layer = 0;  // in the reader's layers
    uint32_t kind = 0;   // Shape::other: the index of its name among the kinds counted
    double v[7] = {};    // the numbers of the shape, in the order listed above
    uint32_t first_vertex = 0, vertex_count = 0;  // Shape::polyline: in the vertex list
    std::string_view block;  // Shape::insert: the block's name as the file spells it
    InsertFrame frame;
    int64_t columns = 1, rows = 1;
    std::size_t line = 0;  // of the entity's first group, for messages
};

}  // namespace g513::dxf
