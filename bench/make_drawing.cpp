// SPDX-License-Identifier: MIT
// Writes a generated drawing to a file, for scripts that run whole programs on it (the
// comparison of the Windows and Linux builds, the timing of gapfill.exe under wine).
//
// Usage: make_drawing SEED LINES CIRCLES ARCS OUTPUT [standard|compact|full]
// Short lines, circles and arcs (about a third of them flattened and tilted) at the density of
// the gap-filling benchmark's drawings; the last word says how the numbers are written
// (standard: up to 6 decimals; compact: up to 3; full: every digit of the double).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/drawing_generator.h"

int main(int argc, char** argv) {
    if (argc != 6 && argc != 7) {
        std::fprintf(
            stderr, "usage: make_drawing SEED LINES CIRCLES ARCS OUTPUT [standard|compact|full]\n");
        return 2;
    }
    g513::bench::DrawingOptions o;
    o.seed = std::strtoull(argv[1], nullptr, 10);
    o.lines = std::atoi(argv[2]);
    o.circles = std::atoi(argv[3]);
    o.arcs = std::atoi(argv[4]);
    if (argc == 7) {
        using Numbers = g513::bench::DrawingOptions::Numbers;
        const std::string numbers = argv[6];
        if (numbers == "compact") {
            o.numbers = Numbers::compact;
        } else if (numbers == "full") {
            o.numbers = Numbers::full;
        } else if (numbers != "standard") {
            std::fprintf(stderr, "make_drawing: unknown number form %s\n", argv[6]);
            return 2;
        }
    }
    const long elements = static_cast<long>(o.lines) + o.circles + o.arcs;
    if (o.lines < 0 || o.circles < 0 || o.arcs < 0 || elements == 0) {
        std::fprintf(stderr, "make_drawing: the counts must be positive\n");
        return 2;
    }
    o.extent = 1000 * std::sqrt(elements / 10000.0);
    o.largest = 20;
    o.line_length = 20;
    std::ofstream out(argv[5], std::ios::binary);
    out << g513::bench::GenerateDrawing(o);
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_drawing: cannot write %s\n", argv[5]);
        return 1;
    }
    return 0;
}
