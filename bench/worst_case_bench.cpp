// SPDX-License-Identifier: MIT
// The gap filling on the shapes that make a search's cost grow fastest
// (bench/worst_case_drawing.h): for each shape the indexed search + filter at 20,000, 40,000 and
// 80,000 elements, its growth per doubling, and the reference search + filter at the smallest size
// with the ratio, the two responses compared byte for byte.
//
//   gapfill_worst_bench [--sizes N,N,...] [--shapes NAME,NAME,...] [--no-reference]
//   gapfill_worst_bench --write NAME ELEMENTS FILE   (the shape as an exchange file)
//
// The indexed pass runs seven times and the median is shown; the reference pass once.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/worst_case_drawing.h"
#include "exchange/jgdata.h"
#include "gapfill/pass.h"

namespace {

using g513::SearchAlgorithm;
using g513::bench::WorstCase;

struct Settings {
    std::vector<long> sizes = {20000, 40000, 80000};
    std::vector<std::string> shapes;  // empty: all
    bool reference = true;
};

std::vector<std::string> SplitList(const std::string& value) {
    std::vector<std::string> items;
    std::stringstream list(value);
    for (std::string item; std::getline(list, item, ',');) items.push_back(item);
    return items;
}

Settings Parse(int argc, char** argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        if (key == "--no-reference") {
            s.reference = false;
        } else if (key == "--sizes" && i + 1 < argc) {
            s.sizes.clear();
            for (const std::string& n : SplitList(argv[++i])) s.sizes.push_back(std::stol(n));
        } else if (key == "--shapes" && i + 1 < argc) {
            s.shapes = SplitList(argv[++i]);
        }
    }
    return s;
}

const WorstCase* FindCase(const std::string& name) {
    for (const WorstCase& c : g513::bench::WorstCases()) {
        if (name == c.name) return &c;
    }
    return nullptr;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct PassTime {
    double wall;  // search + filter, ms
    double cpu;   // processor time of the whole pass on all threads, ms
};

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// One pass, its response saved to `out`.
PassTime TimePass(const g513::TJGdata& drawing, const WorstCase& c, SearchAlgorithm algorithm,
                  const std::string& out) {
    g513::TJGdata JG = drawing;
    JG.S_Init();
    g513::CandidateList sl;
    const double cpu_start = ProcessCpuMs();
    const g513::PassReport r = g513::RunGapFillPass(JG, c.ll1, c.ll2, sl, out, nullptr, algorithm);
    return {r.search_ms + r.filter_ms, ProcessCpuMs() - cpu_start};
}

// The indexed pass takes milliseconds on most shapes, where one disturbed run would decide a
// growth figure: the median of several, of the wall and of the processor time each.
constexpr int kIndexedRuns = 7;

PassTime MedianIndexedTime(const g513::TJGdata& drawing, const WorstCase& c,
                           const std::string& out) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < kIndexedRuns; ++i) {
        const PassTime t = TimePass(drawing, c, SearchAlgorithm::indexed, out);
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
    return {g513::bench::Median(wall), g513::bench::Median(cpu)};
}

// Growth per doubling from the first size's time to the last one's.
double GrowthPerDoubling(double first, double last, long first_size, long last_size) {
    return std::pow(last / first, 1 / std::log2(double(last_size) / first_size));
}

int WriteShape(const char* name, long elements, const char* path) {
    const WorstCase* c = FindCase(name);
    if (c == nullptr) {
        std::fprintf(stderr, "gapfill_worst_bench: no shape named %s\n", name);
        return 2;
    }
    g513::TJGdata drawing;
    g513::bench::FillWorstCase(drawing, c->shape, static_cast<int32_t>(elements));
    g513::TJGdata out;
    for (const auto& l : drawing.EntLine) out.S_Line(l.x1, l.y1, l.x2, l.y2);
    for (const auto& k : drawing.EntCirc) out.S_Circle(k.cx, k.cy, k.cr);
    for (const auto& a : drawing.EntArc) out.S_Arc(a.cx, a.cy, a.cr, a.sa, a.ea, a.he, a.ka);
    return out.SaveTempFile(path) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--write") == 0) {
        return WriteShape(argv[2], std::stol(argv[3]), argv[4]);
    }
    const Settings s = Parse(argc, argv);
    const g513::bench::ScratchFolder folder("g513_worst_bench");
    const std::string out = folder.File("indexed.txt");
    const std::string ref_out = folder.File("reference.txt");

    std::printf(
        "worst cases: indexed search + filter in ms (wall, median of %d runs), its growth per\n"
        "doubling (each step's, and over all sizes of the wall and of the processor time of the\n"
        "whole pass); the reference search + filter at the first size (one run)\n",
        kIndexedRuns);
    std::printf("%-14s %9s", "shape", "bounds");
    for (const long n : s.sizes) std::printf(" %9ld", n);
    std::printf(" %11s %6s %6s %11s %8s  %s\n", "growth", "wall", "cpu", "reference", "ratio",
                "response");
    for (const WorstCase& c : g513::bench::WorstCases()) {
        if (!s.shapes.empty() &&
            std::find(s.shapes.begin(), s.shapes.end(), c.name) == s.shapes.end()) {
            continue;
        }
        char bounds[32];
        std::snprintf(bounds, sizeof bounds, "%g..%g", c.ll1, c.ll2);
        std::printf("%-14s %9s", c.name, bounds);
        std::fflush(stdout);
        std::vector<PassTime> times;
        for (const long n : s.sizes) {
            g513::TJGdata drawing;
            g513::bench::FillWorstCase(drawing, c.shape, static_cast<int32_t>(n));
            times.push_back(MedianIndexedTime(drawing, c, out));
            std::printf(" %9.1f", times.back().wall);
            std::fflush(stdout);
        }
        std::string steps;
        for (size_t i = 1; i < times.size(); ++i) {
            char g[16];
            std::snprintf(
                g, sizeof g, "%s%.2f", i > 1 ? "/" : "",
                GrowthPerDoubling(times[i - 1].wall, times[i].wall, s.sizes[i - 1], s.sizes[i]));
            steps += g;
        }
        if (times.size() > 1) {
            const long first = s.sizes.front(), last = s.sizes.back();
            std::printf(" %11s %6.2f %6.2f", steps.c_str(),
                        GrowthPerDoubling(times.front().wall, times.back().wall, first, last),
                        GrowthPerDoubling(times.front().cpu, times.back().cpu, first, last));
        }
        if (s.reference) {
            g513::TJGdata drawing;
            g513::bench::FillWorstCase(drawing, c.shape, static_cast<int32_t>(s.sizes.front()));
            TimePass(drawing, c, SearchAlgorithm::indexed, out);
            const double ref = TimePass(drawing, c, SearchAlgorithm::reference, ref_out).wall;
            const bool same = ReadBytes(out) == ReadBytes(ref_out);
            std::printf(" %11.1f %7.0fx  %s", ref, ref / times.front().wall,
                        same ? "identical" : "DIFFERENT");
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
