// The gap filling on the shapes that make a search's cost grow fastest
// (bench/worst_case_drawing.h): for each shape the indexed search + filter at 20,000, 40,000 and
// 80,000 elements, its growth per doubling, and the reference search + filter at the smallest size
// with the ratio, the two responses compared byte for byte.
//
//   gapfill_worst_bench [--sizes N,N,...] [--shapes NAME,NAME,...] [--no-reference]
//   gapfill_worst_bench --write NAME ELEMENTS FILE   (the shape as an exchange file)
//
// The indexed pass runs three times and the median is shown; the reference pass once.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bench/worst_case_drawing.h"
#include "exchange/jgdata.h"
#include "gapfill/pass.h"

namespace {

namespace fs = std::filesystem;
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

// Search + filter of one pass in ms; the response saved to `out`.
double TimePass(const g513::TJGdata& drawing, const WorstCase& c, SearchAlgorithm algorithm,
                const std::string& out) {
    g513::TJGdata JG = drawing;
    JG.S_Init();
    g513::CandidateList sl;
    const g513::PassReport r = g513::RunGapFillPass(JG, c.ll1, c.ll2, sl, out, nullptr, algorithm);
    return r.search_ms + r.filter_ms;
}

double MedianOfThree(double a, double b, double c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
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
    const fs::path folder =
        fs::temp_directory_path() / ("g513_worst_bench_" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string out = (folder / "indexed.txt").string();
    const std::string ref_out = (folder / "reference.txt").string();

    std::printf("worst cases: search + filter in ms (indexed: median of 3 runs; reference: one)\n");
    std::printf("%-14s %9s", "shape", "bounds");
    for (const long n : s.sizes) std::printf(" %9ld", n);
    std::printf(" %9s %9s %11s %8s  %s\n", "growth", "mean", "reference", "ratio", "response");
    for (const WorstCase& c : g513::bench::WorstCases()) {
        if (!s.shapes.empty() &&
            std::find(s.shapes.begin(), s.shapes.end(), c.name) == s.shapes.end()) {
            continue;
        }
        char bounds[32];
        std::snprintf(bounds, sizeof bounds, "%g..%g", c.ll1, c.ll2);
        std::printf("%-14s %9s", c.name, bounds);
        std::fflush(stdout);
        std::vector<double> times;
        std::string growth;
        for (const long n : s.sizes) {
            g513::TJGdata drawing;
            g513::bench::FillWorstCase(drawing, c.shape, static_cast<int32_t>(n));
            const double a = TimePass(drawing, c, SearchAlgorithm::indexed, out);
            const double b = TimePass(drawing, c, SearchAlgorithm::indexed, out);
            const double t =
                MedianOfThree(a, b, TimePass(drawing, c, SearchAlgorithm::indexed, out));
            times.push_back(t);
            std::printf(" %9.1f", t);
            std::fflush(stdout);
        }
        // Growth per doubling: each step's, and the mean over all of them.
        for (size_t i = 1; i < times.size(); ++i) {
            const double steps = std::log2(double(s.sizes[i]) / s.sizes[i - 1]);
            char g[16];
            std::snprintf(g, sizeof g, "%s%.2f", i > 1 ? "/" : "",
                          std::pow(times[i] / times[i - 1], 1 / steps));
            growth += g;
        }
        const double mean = times.size() > 1
                                ? std::pow(times.back() / times.front(),
                                           1 / std::log2(double(s.sizes.back()) / s.sizes.front()))
                                : 0;
        std::printf(" %9s %9.2f", growth.c_str(), mean);
        if (s.reference) {
            g513::TJGdata drawing;
            g513::bench::FillWorstCase(drawing, c.shape, static_cast<int32_t>(s.sizes.front()));
            TimePass(drawing, c, SearchAlgorithm::indexed, out);
            const double ref = TimePass(drawing, c, SearchAlgorithm::reference, ref_out);
            const bool same = ReadBytes(out) == ReadBytes(ref_out);
            std::printf(" %11.1f %7.0fx  %s", ref, ref / times.front(),
                        same ? "identical" : "DIFFERENT");
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    fs::remove_all(folder);
    return 0;
}
