// SPDX-License-Identifier: MIT
// The gap filling on the shapes that make a search's cost grow fastest
// (bench/worst_case_drawing.h): for each shape the indexed search + filter at 20,000, 40,000 and
// 80,000 elements, its growth per doubling, and the reference search + filter at the smallest size
// with the ratio, the two responses compared byte for byte. Then whole runs of `gapfill --stats`
// on each shape, written as an exchange file, a new process each: the check of the open ends
// beside the search at every size, and the growth per doubling of the check and of the run.
//
//   gapfill_worst_bench [--sizes N,N,...] [--shapes NAME,NAME,...] [--no-reference]
//                       [--no-whole-runs]
//   gapfill_worst_bench --write NAME ELEMENTS FILE   (the shape as an exchange file)
//
// The indexed pass runs seven times and the median is shown; the reference pass once; the whole
// runs three times each, with the median shown.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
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
    bool whole_runs = true;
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
        } else if (key == "--no-whole-runs") {
            s.whole_runs = false;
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
    const g513::PassReport r =
        g513::RunGapFillPass(JG, {c.ll1, c.ll2}, sl, out, nullptr, algorithm);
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

bool SaveShape(const WorstCase& c, long elements, const std::string& path) {
    g513::TJGdata drawing;
    g513::bench::FillWorstCase(drawing, c.shape, static_cast<int32_t>(elements));
    g513::TJGdata out;
    for (const auto& l : drawing.EntLine) out.S_Line(l.x1, l.y1, l.x2, l.y2);
    for (const auto& k : drawing.EntCirc) out.S_Circle(k.cx, k.cy, k.cr);
    for (const auto& a : drawing.EntArc) out.S_Arc(a.cx, a.cy, a.cr, a.sa, a.ea, a.he, a.ka);
    return out.SaveTempFile(path);
}

int WriteShape(const char* name, long elements, const char* path) {
    const WorstCase* c = FindCase(name);
    if (c == nullptr) {
        std::fprintf(stderr, "gapfill_worst_bench: no shape named %s\n", name);
        return 2;
    }
    return SaveShape(*c, elements, path) ? 0 : 1;
}

// One run of `gapfill --stats --quiet --output OUT FILE` with the shape's default bounds, as a
// user starts it: the figures it printed, and `wall_ms`; empty when it failed.
std::map<std::string, double> StatsRun(const std::string& file, const std::string& out) {
    std::map<std::string, double> figures;
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return figures;
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipe_ends[1], 2);
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        execl(G513_GAPFILL_PATH, "gapfill", "--stats", "--quiet", "--output", out.c_str(),
              file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe_ends[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(pipe_ends[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return figures;
    }
    figures["wall_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.find(": ");
        if (colon != std::string::npos)
            figures[line.substr(0, colon)] = std::atof(&line[colon + 2]);
    }
    return figures;
}

constexpr int kWholeRuns = 3;

// The whole-run table: per shape and size the check of the open ends and the search (ms), then
// the growth per doubling of the check and of the run's wall time, and the largest ratio of the
// check to the search.
void WholeRuns(const Settings& s, const std::vector<const WorstCase*>& cases,
               const g513::bench::ScratchFolder& folder) {
    const std::string file = folder.File("shape.txt"), out = folder.File("response.txt");
    std::printf(
        "\nwhole runs of gapfill --stats (default bounds), a new process each, median of %d:\n"
        "the open-ends check / the search in ms at each size; the growth per doubling of the\n"
        "check (each step's) and of the run's wall time; the largest ratio check / search\n",
        kWholeRuns);
    std::printf("%-14s", "shape");
    for (const long n : s.sizes) std::printf(" %17ld", n);
    std::printf(" %11s %6s %7s\n", "check", "wall", "check/s");
    for (const WorstCase* c : cases) {
        std::printf("%-14s", c->name);
        std::vector<double> check, wall;
        double worst_ratio = 0;
        for (const long n : s.sizes) {
            if (!SaveShape(*c, n, file)) return;
            std::vector<double> open, search, whole;
            for (int run = 0; run < kWholeRuns; ++run) {
                std::map<std::string, double> f = StatsRun(file, out);
                if (f.empty()) {
                    std::printf(" gapfill failed\n");
                    return;
                }
                open.push_back(f["open_ends_ms"]);
                search.push_back(f["search_ms"]);
                whole.push_back(f["wall_ms"]);
            }
            check.push_back(g513::bench::Median(open));
            wall.push_back(g513::bench::Median(whole));
            const double searched = g513::bench::Median(search);
            worst_ratio = std::max(worst_ratio, check.back() / searched);
            char cell[32];
            std::snprintf(cell, sizeof cell, "%.1f / %.1f", check.back(), searched);
            std::printf(" %17s", cell);
            std::fflush(stdout);
        }
        std::string steps;
        for (size_t i = 1; i < check.size(); ++i) {
            char g[16];
            std::snprintf(g, sizeof g, "%s%.2f", i > 1 ? "/" : "",
                          GrowthPerDoubling(check[i - 1], check[i], s.sizes[i - 1], s.sizes[i]));
            steps += g;
        }
        if (check.size() > 1) {
            std::printf(
                " %11s %6.2f", steps.c_str(),
                GrowthPerDoubling(wall.front(), wall.back(), s.sizes.front(), s.sizes.back()));
        }
        std::printf(" %7.2f\n", worst_ratio);
        std::fflush(stdout);
    }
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
    std::vector<const WorstCase*> cases;
    for (const WorstCase& c : g513::bench::WorstCases()) {
        if (!s.shapes.empty() &&
            std::find(s.shapes.begin(), s.shapes.end(), c.name) == s.shapes.end()) {
            continue;
        }
        cases.push_back(&c);
    }
    for (const WorstCase* case_ : cases) {
        const WorstCase& c = *case_;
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
    if (s.whole_runs) WholeRuns(s, cases, folder);
    return 0;
}
