#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the program's icon and writes it as g513.ico (16 to 256 pixels).

The picture: two dark line segments on one line with a gap between them, and the red segment
that closes the gap, on a rounded square in the dialog's light green. Standard library only;
run it again after changing the picture and commit the icon it writes.
"""
import math
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48, 256)
SAMPLES = 4  # per axis, for smooth edges

BACKGROUND = (192, 220, 192)
BORDER = (58, 110, 58)
LINE = (40, 40, 40)
BRIDGE = (220, 30, 30)


def segment_distance(px, py, x1, y1, x2, y2):
    dx, dy = x2 - x1, y2 - y1
    t = max(0.0, min(1.0, ((px - x1) * dx + (py - y1) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (x1 + t * dx), py - (y1 + t * dy))


def rounded_square_distance(px, py, inset, radius):
    """Signed distance to a rounded square spanning [inset, 1 - inset]; negative inside."""
    cx = abs(px - 0.5) - (0.5 - inset - radius)
    cy = abs(py - 0.5) - (0.5 - inset - radius)
    outside = math.hypot(max(cx, 0.0), max(cy, 0.0))
    return outside + min(max(cx, cy), 0.0) - radius


def colour_at(px, py):
    """RGBA of the picture at a point of the unit square (y downwards)."""
    edge = rounded_square_distance(px, py, 0.03, 0.18)
    if edge > 0:
        return None
    y = 0.6
    if segment_distance(px, py, 0.17, y, 0.33, y) < 0.07:
        return LINE
    if segment_distance(px, py, 0.67, y, 0.83, y) < 0.07:
        return LINE
    if segment_distance(px, py, 0.67, y, 0.67, 0.22) < 0.07:
        return LINE
    if segment_distance(px, py, 0.33, y, 0.67, y) < 0.045:
        return BRIDGE
    if edge > -0.05:
        return BORDER
    return BACKGROUND


def render(size):
    """Rows of (r, g, b, a) from the top, averaged over SAMPLES x SAMPLES points per pixel."""
    rows = []
    for row in range(size):
        pixels = []
        for column in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    colour = colour_at((column + (sx + 0.5) / SAMPLES) / size,
                                       (row + (sy + 0.5) / SAMPLES) / size)
                    if colour is not None:
                        r, g, b, a = r + colour[0], g + colour[1], b + colour[2], a + 1
            if a == 0:
                pixels.append((0, 0, 0, 0))
            else:
                pixels.append((r // a, g // a, b // a, 255 * a // (SAMPLES * SAMPLES)))
        rows.append(pixels)
    return rows


def bmp_entry(size, rows):
    """A 32-bit DIB with its AND mask, as small icon entries are stored."""
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    colours = b"".join(bytes((b, g, r, a)) for pixels in reversed(rows) for r, g, b, a in pixels)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for pixels in reversed(rows):
        line = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(pixels):
            if a == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    return header + colours + bytes(mask)


def png_entry(size, rows):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = b"".join(b"\x00" + bytes(v for pixel in pixels for v in pixel) for pixels in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main(path):
    images = []
    for size in SIZES:
        rows = render(size)
        images.append((size, png_entry(size, rows) if size >= 256 else bmp_entry(size, rows)))
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    for size, data in images:
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data),
                                 offset)
        offset += len(data)
    with open(path, "wb") as out:
        out.write(directory + b"".join(data for _, data in images))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "g513.ico")
