// SPDX-License-Identifier: MIT
// Benchmark of the re-emission of drawings with many curves: the grouped order of the curve
// lines against the plain scan it replaces (once per curve number over the whole entity list),
// and the whole S_EntAllp. Prints one row per drawing size.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bench/drawing_generator.h"
#include "exchange/curve_lines.h"
#include "exchange/jgdata.h"

namespace {

using g513::TJGdata;
using Clock = std::chrono::steady_clock;

// A generated drawing of `curves` curves (one to five lines each) and as many circles, read
// line by line as the reader reads the exchange file.
void ReadCurves(TJGdata& d, int curves) {
    g513::bench::DrawingOptions o;
    o.seed = 513;
    o.curves = curves;
    o.circles = curves;
    const std::string text = g513::bench::GenerateDrawing(o);
    for (size_t begin = 0; begin < text.size();) {
        const size_t end = text.find("\r\n", begin);
        d.ParseLine(std::string_view(text).substr(begin, end - begin));
        begin = end + 2;
    }
    d.S_Init();
}

template <typename F>
double BestMs(int repeats, F&& f) {
    double best = 1e300;
    for (int r = 0; r < repeats; ++r) {
        const auto start = Clock::now();
        f();
        best =
            std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main() {
    std::printf(
        "S_EntAllp on generated drawings of curves of one to five lines and as many circles\n");
    std::printf(
        "(best of 3 runs, the plain scan of the two largest once; the plain scan's S_EntAllp\n"
        " is the grouped run with its curve order replaced by the scan, since both write the\n"
        " same commands)\n\n");
    std::printf("%8s %9s %12s %12s %9s %14s %16s\n", "curves", "entities", "grouped_ms", "scan_ms",
                "speedup", "S_EntAllp_ms", "with_scan_ms");
    for (const int curves : {500, 2000, 8000, 16000}) {
        TJGdata d;
        ReadCurves(d, curves);

        std::vector<g513::CurveLineStep> grouped, scanned;
        const double grouped_ms =
            BestMs(3, [&] { grouped = g513::CurveLineSteps(d.EntNo, d.EntLine); });
        const double scan_ms = BestMs(curves >= 8000 ? 1 : 3, [&] {
            scanned = g513::CurveLineStepsByScan(d.EntNo, d.EntLine);
        });
        if (grouped != scanned) {
            std::fprintf(stderr, "the grouped curve order differs from the plain scan\n");
            return 1;
        }
        const double all_ms = BestMs(3, [&] {
            d.t_Mem.clear();
            d.S_Init();
            d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
        });
        std::printf("%8d %9d %12.3f %12.3f %8.0fx %14.3f %16.3f\n", curves, d.EntN(), grouped_ms,
                    scan_ms, scan_ms / grouped_ms, all_ms, all_ms - grouped_ms + scan_ms);
    }
    return 0;
}
