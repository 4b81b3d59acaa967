// SPDX-License-Identifier: MIT
// A seeded generator of exchange-file texts for tests and benchmarks: the same options give the
// same bytes on every platform and compiler (its random numbers do not come from <random>'s
// distributions, whose results differ between standard libraries).
#pragma once

#include <cstdint>
#include <string>

namespace g513::bench {

struct DrawingOptions {
    uint64_t seed = 1;
    int32_t lines = 0;    // line segments: "x1 y1 x2 y2"
    int32_t circles = 0;  // "ci cx cy r"
    int32_t arcs = 0;     // "ci cx cy r sa ea he ka", about a third of them flattened and tilted
    // When k > 0, an attribute line ("lc", "lt" or "ly", cycling) is written ahead of every
    // k-th entity; 0 writes only the attribute lines at the start.
    int32_t attribute_every = 0;
    double extent = 1000;  // coordinates lie in [0, extent); sizes are up to extent / 20
    // When > 0, radii lie in [largest / 100, largest) instead, whatever the extent, so that a
    // larger drawing of the same density can be made by growing the extent alone.
    double largest = 0;
    // When > 0, a line's second end lies within this distance of its first along x and along y
    // (short lines, as drawn); 0: both ends anywhere in the extent.
    double line_length = 0;
    bool utf8_mark = false;  // start with EF BB BF (and then a layer name in Japanese)
    // How the numbers of lines, circles and arcs are written: `standard` keeps up to 6 decimals
    // (angles and tilts 3); `compact` up to 3 decimals everywhere, as a drawing of round
    // sizes; `full` the shortest text that reads back as the same double, up to 17 significant
    // digits, as a drawing of computed geometry.
    enum class Numbers { standard, compact, full };
    Numbers numbers = Numbers::standard;

    // The other kinds of element. With all of them 0 (the default) and `varied` false, the
    // text is exactly that of the three kinds above.
    int32_t curves = 0;      // "pl", one to five chained line segments, "#"
    int32_t texts = 0;       // the ten text kinds, mostly quoted, some with blanks and quotes
    int32_t points = 0;      // "pt x y"
    int32_t marks = 0;       // "pt x y bai ang cod"
    int32_t dimensions = 0;  // "msg", the dimension line, its "cs" text
    int32_t blocks = 0;      // "BL x y name"
    int32_t solids = 0;      // "sl" of two, three and four points, "sc", "se", "so", "sg"
    // Writes the header values "bz" and the text style table, and ahead of every entity a
    // random choice of layer, colour, line type, width, point, solid and text style, font and
    // "cc" lines, markers "z1" to "z5" and index-point numbers. Texts and fonts are then partly
    // Japanese when `utf8_mark` is set.
    bool varied = false;
    // The share of the other kinds' elements that are degenerate (no length, no radius, a blank
    // text, coincident corners, an unknown code), so that writers drop them.
    double degenerate_share = 0;
};

// `elements` elements, one in `curves_in` a circle and as many arcs, the rest lines, at the
// density of the search benchmarks: the drawing grows with the count while its elements keep
// their sizes (lines and radii up to 20 units).
DrawingOptions SpreadDrawing(int64_t elements, int32_t curves_in, uint64_t seed);

// The text of an exchange file: a few header and attribute lines, then the entities in a
// seeded order, every line ended by CR LF. Without the mark the text is pure ASCII, so it is
// the same in every ANSI code page.
std::string GenerateDrawing(const DrawingOptions& options);

}  // namespace g513::bench
