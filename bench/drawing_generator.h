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
    double extent = 1000;    // coordinates lie in [0, extent); sizes are up to extent / 20
    bool utf8_mark = false;  // start with EF BB BF (and then a layer name in Japanese)
};

// The text of an exchange file: a few header and attribute lines, then the entities in a
// seeded order, every line ended by CR LF. Without the mark the text is pure ASCII, so it is
// the same in every ANSI code page.
std::string GenerateDrawing(const DrawingOptions& options);

}  // namespace g513::bench
