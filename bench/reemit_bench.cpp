// Benchmark of the re-emission of a drawing with many curves: the grouped order of the curve
// lines against the plain scan it replaces (once per curve number over the whole entity list),
// and the whole S_EntAllp. Prints one row per drawing size.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "exchange/curve_lines.h"
#include "exchange/jgdata.h"
#include "geometry/conversions.h"

namespace {

using g513::TJGdata;
using Clock = std::chrono::steady_clock;

// A drawing of `curves` curves of `lines_per_curve` lines each, every curve followed by a
// circle, read through the reader as the host would send it.
void ReadCurves(TJGdata& d, int curves, int lines_per_curve) {
    d.ParseLine("lg0");
    d.ParseLine("ly1");
    d.ParseLine("lc2");
    d.ParseLine("lt1");
    for (int c = 0; c < curves; ++c) {
        const double y = c * 3.0;
        d.ParseLine("pl");
        for (int k = 0; k < lines_per_curve; ++k) {
            d.ParseLine(g513::RealToText(k) + " " + g513::RealToText(y) + " " +
                        g513::RealToText(k + 1) + " " + g513::RealToText(y + 0.5));
        }
        d.ParseLine("#");
        d.ParseLine("ci " + g513::RealToText(-5) + " " + g513::RealToText(y) + " 1");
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
    constexpr int kLinesPerCurve = 4;
    std::printf("S_EntAllp on drawings of curves of %d lines, each followed by a circle\n",
                kLinesPerCurve);
    std::printf(
        "(best of 3 runs; the plain scan's S_EntAllp is the grouped run with its curve\n"
        " order replaced by the scan, since both write the same commands)\n\n");
    std::printf("%8s %9s %12s %12s %9s %14s %16s\n", "curves", "entities", "grouped_ms", "scan_ms",
                "speedup", "S_EntAllp_ms", "with_scan_ms");
    for (const int curves : {500, 2000, 8000, 16000}) {
        TJGdata d;
        ReadCurves(d, curves, kLinesPerCurve);

        std::vector<g513::CurveLineStep> grouped, scanned;
        const double grouped_ms =
            BestMs(3, [&] { grouped = g513::CurveLineSteps(d.EntNo, d.EntLine); });
        const double scan_ms =
            BestMs(3, [&] { scanned = g513::CurveLineStepsByScan(d.EntNo, d.EntLine); });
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
