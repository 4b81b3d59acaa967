#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The lines, circles and arcs of DXF drawings as read by ezdxf, an independent reader, for the
test that compares them with gapfill's own reader.

Usage: ezdxf_elements.py [--layers A,B] FILE...

For each FILE it prints "file FILE", then one line per element of the model space in file
order, inserts expanded: "L x1 y1 x2 y2", "C cx cy r", and for arcs of circles and ellipses,
run counter-clockwise, "A cx cy r ratio 0 sx sy mx my ex ey" (start, middle and end points) or,
closed, "A cx cy r ratio 1 direction" (the major axis's direction in degrees, modulo 180).
The rules are gapfill's, applied to what ezdxf reads: entities on layers that are off or frozen,
invisible ones, and those out of the drawing's plane are left out; an entity of a block on
layer 0 takes the layer of its insert; a frozen layer hides an insert whole; a zero-length line
or segment, a radius or flatness of at most 1e-10 is dropped. Files ezdxf cannot read as they
are are read by its recovery reader; a file it cannot read at all prints "unreadable".
"""
import math
import re
import sys

import ezdxf
from ezdxf import recover
from ezdxf.math import Vec3

NO_LENGTH = 1e-10


def load(path):
    try:
        return ezdxf.readfile(path)
    except ezdxf.DXFStructureError:
        doc, _ = recover.readfile(path)
        return doc


def name_key(name):
    """A name as it is found: \\U+XXXX escapes decoded, the case of letters ignored."""
    return re.sub(r"\\U\+([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), name).lower()


def num(v):
    return repr(float(v))


class Walker:
    def __init__(self, doc, only):
        self.doc = doc
        self.only = {name_key(name) for name in only}
        self.out = []

    def layer(self, name):
        return self.doc.layers.get(name) if self.doc.layers.has_entry(name) else None

    def fate(self, name):
        layer = self.layer(name)
        if layer is not None and (layer.is_off() or layer.is_frozen()):
            return "hidden"
        if self.only and name_key(name) not in self.only:
            return "outside"
        return "taken"

    def frozen(self, name):
        layer = self.layer(name)
        return layer is not None and layer.is_frozen()

    @staticmethod
    def plane(entity):
        n = Vec3(entity.dxf.get("extrusion", (0, 0, 1)))
        slack = abs(n.z) * 1e-12
        if n.z == 0 or abs(n.x) > slack or abs(n.y) > slack:
            return 0
        return 1 if n.z > 0 else -1

    def walk(self, entity, inherited):
        layer = entity.dxf.get("layer", "0")
        inherits = inherited is not None and layer == "0"
        own = inherited if inherits else layer
        if entity.dxf.get("invisible", 0):
            return
        kind = entity.dxftype()
        if kind == "INSERT":
            if not inherits and self.frozen(own):
                return
            if self.plane(entity) == 0:
                return
            block = self.doc.blocks.get(entity.dxf.name)
            if block is None or block.block.is_xref:
                return
            inserts = [entity]
            if entity.mcount > 1:
                inserts = list(entity.multi_insert())
            for insert in inserts:
                for child in insert.virtual_entities():
                    self.walk(child, own)
            return
        if self.fate(own) != "taken":
            return
        if kind == "LINE":
            s, e = entity.dxf.start, entity.dxf.end
            self.line(s, e)
        elif kind in ("CIRCLE", "ARC"):
            if self.plane(entity) == 0:
                return
            self.circle_or_arc(entity)
        elif kind == "ELLIPSE":
            if self.plane(entity) == 0:
                return
            self.ellipse(entity)
        elif kind == "LWPOLYLINE":
            if self.plane(entity) == 0:
                return
            for child in entity.virtual_entities():
                self.walk(child, None)
        elif kind == "POLYLINE":
            if entity.is_polygon_mesh or entity.is_poly_face_mesh:
                return
            if not entity.is_3d_polyline and self.plane(entity) == 0:
                return
            for child in entity.virtual_entities():
                self.walk(child, None)

    def line(self, s, e):
        if abs(s.x - e.x) < NO_LENGTH and abs(s.y - e.y) < NO_LENGTH:
            return
        self.out.append("L " + " ".join(num(v) for v in (s.x, s.y, e.x, e.y)))

    def circle_or_arc(self, entity):
        r = entity.dxf.radius
        if r <= NO_LENGTH:
            return
        ocs = entity.ocs()
        c = ocs.to_wcs(entity.dxf.center)
        if entity.dxftype() == "CIRCLE":
            self.out.append("C " + " ".join(num(v) for v in (c.x, c.y, r)))
            return
        start, end = entity.dxf.start_angle, entity.dxf.end_angle
        span = (end - start) % 360
        if abs(span) <= NO_LENGTH or abs(span - 360) <= NO_LENGTH:
            self.out.append("A " + " ".join(num(v) for v in (c.x, c.y, r, 1)) + " 1 0")
            return
        points = []
        for angle in (start, start + span / 2, start + span):
            a = math.radians(angle)
            points.append(ocs.to_wcs(Vec3(entity.dxf.center) + Vec3(math.cos(a), math.sin(a)) * r))
        if self.plane(entity) < 0:
            points.reverse()
        self.arc(c, r, 1, points)

    def ellipse(self, entity):
        major = Vec3(entity.dxf.major_axis)
        r = major.magnitude
        ratio = entity.dxf.ratio
        if r <= NO_LENGTH or abs(ratio) <= NO_LENGTH:
            return
        c = entity.dxf.center
        s, e = entity.dxf.start_param, entity.dxf.end_param
        span = (e - s) % math.tau
        if span <= 1e-10 * 180 / math.pi or math.tau - span <= 1e-10:
            direction = math.degrees(math.atan2(major.y, major.x)) % 180
            self.out.append("A " + " ".join(num(v) for v in (c.x, c.y, r, ratio)) + " 1 " +
                            num(direction))
            return
        tool = entity.construction_tool()
        points = list(tool.vertices([s, s + span / 2, s + span]))
        if self.plane(entity) < 0:
            points.reverse()
        self.arc(c, r, ratio, points)

    def arc(self, c, r, ratio, points):
        values = [c.x, c.y, r, ratio]
        self.out.append("A " + " ".join(num(v) for v in values) + " 0 " +
                        " ".join(num(v) for p in points for v in (p.x, p.y)))


def main(argv):
    only = []
    if len(argv) > 2 and argv[1] == "--layers":
        only = argv[2].split(",")
        argv = argv[2:]
    for path in argv[1:]:
        print("file " + path)
        try:
            doc = load(path)
        except Exception as error:  # ezdxf cannot read it at all
            print("unreadable " + type(error).__name__)
            continue
        walker = Walker(doc, only)
        for entity in doc.modelspace():
            walker.walk(entity, None)
        print("\n".join(walker.out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
