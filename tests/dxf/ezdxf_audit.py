#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Whether ezdxf, an independent reader, takes the drawings gapfill wrote.

Usage: ezdxf_audit.py LAYER INPUT OUTPUT EXPECTED [INPUT OUTPUT EXPECTED ...]

For each OUTPUT (gapfill's output of INPUT) it checks that ezdxf reads it as it reads INPUT
(strictly, or with its recovery reader where INPUT needs that), that its auditor finds no error
that it does not find in INPUT, and that the LINE entities of the model space on LAYER are those
of EXPECTED ("x1 y1 x2 y2" a line, exact doubles), in order. It prints "ok OUTPUT" or
"fail OUTPUT: why" for each.
"""
import re
import sys

import ezdxf
from ezdxf import recover


def load(path, strict):
    if strict:
        return ezdxf.readfile(path)
    doc, _ = recover.readfile(path)
    return doc


def readable_strictly(path):
    try:
        ezdxf.readfile(path)
        return True
    except ezdxf.DXFStructureError:
        return False


def errors_of(doc):
    # The handles ezdxf gives the objects of a file without handles shift with every object
    # added: errors are compared without them.
    return sorted(re.sub(r"\(#\w+\)", "", error.message) for error in doc.audit().errors)


def check(layer, source, output, expected_path):
    strict = readable_strictly(source)
    before = errors_of(load(source, strict))
    try:
        doc = load(output, strict)
    except Exception as error:
        return "ezdxf cannot read it: %s" % error
    after = errors_of(doc)
    new = [e for e in after if e not in before]
    if new:
        return "the auditor finds: %s" % "; ".join(new[:3])
    with open(expected_path) as f:
        expected = [tuple(float(v) for v in line.split()) for line in f if line.strip()]
    found = [(e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y)
             for e in doc.modelspace().query("LINE") if e.dxf.layer == layer]
    if found != expected:
        return "%d lines on %s, %d expected; first difference: %s" % (
            len(found), layer, len(expected),
            next(((a, b) for a, b in zip(found, expected) if a != b), "in the count"))
    added = not load(source, strict).layers.has_entry(layer) and doc.layers.has_entry(layer)
    if added and doc.layers.get(layer).color != 1:
        return "the layer %s added is not red" % layer
    return ""


def main(argv):
    layer = argv[1]
    failed = 0
    for k in range(2, len(argv), 3):
        source, output, expected = argv[k:k + 3]
        why = check(layer, source, output, expected)
        if why:
            failed += 1
            print("fail %s: %s" % (output, why))
        else:
            print("ok " + output)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
