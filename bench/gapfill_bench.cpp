// SPDX-License-Identifier: MIT
// End-to-end speed of the gap filling on generated drawings of 1,000 to 1,000,000 elements
// (lines, with circles and arcs a twelfth each, or lines alone with --kinds lines): for each size
// the phase times of the indexed search and, up to the size where it would take more than a
// minute, of the reference search, with their ratios; and two peers of the search phase, each
// where it is installed, that find for every line end the nearest other end within the longest
// gap: the obvious GIS way, a GEOS STRtree with one nearest query per end, and the obvious C++
// way, a nanoflann k-d tree on one thread. The runs share one process; whole_run_bench measures
// runs of the program itself, each in a process of its own, with their peak memory.
//
//   gapfill_bench [--sizes N,N,...] [--kinds mixed|lines] [--numbers standard|full] [--min X]
//                 [--max X] [--reference-ms BUDGET]
//
// The goal against nanoflann is measured on 1,000,000 lines with full-precision numbers:
//
//   gapfill_bench --sizes 1000000 --kinds lines --numbers full --max 2.7 --reference-ms 0
//
// The reference search runs once, while its extrapolated time stays under BUDGET (60000; 0:
// never). The indexed search and the peer run several times (five up to 100,000 elements, three
// beyond) and the run with the median time is shown, so that a first run's page faults and cold
// caches do not decide a comparison of milliseconds.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/drawing_generator.h"
#include "exchange/jgdata.h"
#include "gapfill/pass.h"

#ifdef G513_HAVE_GEOS
#include "bench/geos_peer.h"
#endif
#ifdef G513_HAVE_NANOFLANN
#include "bench/nanoflann_peer.h"
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using g513::SearchAlgorithm;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Settings {
    std::vector<long> sizes = {1000, 10000, 24000, 100000, 1000000};
    bool lines_only = false;
    bool full_numbers = false;
    double ll1 = 1e-6, ll2 = 1;
    double reference_budget_ms = 60000;
};

Settings Parse(int argc, char** argv) {
    Settings s;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--sizes") {
            s.sizes.clear();
            std::stringstream list(value);
            for (std::string item; std::getline(list, item, ',');)
                s.sizes.push_back(std::stol(item));
        } else if (key == "--kinds") {
            s.lines_only = value == "lines";
        } else if (key == "--numbers") {
            s.full_numbers = value == "full";
        } else if (key == "--min") {
            s.ll1 = std::stod(value);
        } else if (key == "--max") {
            s.ll2 = std::stod(value);
        } else if (key == "--reference-ms") {
            s.reference_budget_ms = std::stod(value);
        }
    }
    return s;
}

struct Phases {
    double read = 0, search = 0, filter = 0, write = 0;
    int candidates = 0, written = 0;
};

Phases RunOnce(const std::string& file, const std::string& out, const Settings& s,
               SearchAlgorithm algorithm) {
    Phases p;
    auto start = Clock::now();
    g513::TJGdata JG;
    JG.OpenTempFile(file);
    JG.S_Init();
    p.read = MsSince(start);
    g513::CandidateList sl;
    const g513::PassReport r =
        g513::RunGapFillPass(JG, {s.ll1, s.ll2}, sl, out, nullptr, algorithm);
    p.search = r.search_ms;
    p.filter = r.filter_ms;
    p.write = r.write_ms;
    p.candidates = r.candidates;
    p.written = r.written;
    return p;
}

int RepeatsFor(long size) {
    return size <= 100000 ? 5 : 3;
}

// Runs `run` `repeats` times and returns the result whose cost(result) is the median.
template <class Run, class Cost>
auto MedianRun(int repeats, Run run, Cost cost) {
    std::vector<decltype(run())> results;
    for (int i = 0; i < repeats; ++i) results.push_back(run());
    std::sort(results.begin(), results.end(),
              [&](const auto& a, const auto& b) { return cost(a) < cost(b); });
    return results[results.size() / 2];
}

void PrintRow(long size, const char* name, const Phases& p) {
    std::printf("%9ld  %-10s %10.1f %12.1f %10.1f %10.1f %11d %9d\n", size, name, p.read, p.search,
                p.filter, p.write, p.candidates, p.written);
}

}  // namespace

int main(int argc, char** argv) {
    const Settings s = Parse(argc, argv);
    const g513::bench::ScratchFolder folder("g513_gapfill_bench");
    const std::string file = folder.File("drawing.txt");
    const std::string out = folder.File("response.txt");

    std::printf(
        "gap filling, bounds %g .. %g; times in ms (indexed and peer: median of 5 runs, 3\n"
        "beyond 100,000 elements; reference: one run)\n",
        s.ll1, s.ll2);
    std::printf("%9s  %-10s %10s %12s %10s %10s %11s %9s\n", "elements", "algorithm", "read",
                "search", "filter", "write", "candidates", "written");
    std::optional<double> reference_ms;  // the last reference search+filter, to extrapolate
    long reference_size = 0;
    std::vector<std::string> notes;
    for (const long size : s.sizes) {
        // The same density at every size: the drawing grows, its elements keep their sizes.
        g513::bench::DrawingOptions o = g513::bench::SpreadDrawing(size, 12, 7 + size);
        if (s.lines_only) {
            o.lines = static_cast<int32_t>(size);
            o.circles = o.arcs = 0;
        }
        if (s.full_numbers) o.numbers = g513::bench::DrawingOptions::Numbers::full;
        { std::ofstream(file, std::ios::binary) << g513::bench::GenerateDrawing(o); }
        const auto bytes = static_cast<long>(fs::file_size(file));
        const Phases idx = MedianRun(
            RepeatsFor(size), [&] { return RunOnce(file, out, s, SearchAlgorithm::indexed); },
            [](const Phases& p) { return p.search + p.filter; });
        PrintRow(size, "indexed", idx);
        std::ostringstream note;
        note.precision(3);
        note << size << " elements (" << o.lines << " lines, " << o.circles << " circles, "
             << o.arcs << " arcs, " << bytes << " bytes): ";
        note << "indexed search+filter " << idx.search + idx.filter << " ms vs read+write "
             << idx.read + idx.write << " ms (ratio "
             << (idx.search + idx.filter) / (idx.read + idx.write) << ")";

        const bool run_reference =
            s.reference_budget_ms > 0 &&
            (!reference_ms ||
             *reference_ms * (double(size) / reference_size) * (double(size) / reference_size) <
                 s.reference_budget_ms);
        if (run_reference) {
            const Phases ref = RunOnce(file, out + ".ref", s, SearchAlgorithm::reference);
            PrintRow(size, "reference", ref);
            reference_ms = ref.search + ref.filter;
            reference_size = size;
            note << "; reference/indexed: search " << ref.search / idx.search << "x, filter "
                 << ref.filter / std::max(idx.filter, 1e-3) << "x";
            std::ifstream a(out, std::ios::binary), b(out + ".ref", std::ios::binary);
            const std::string ra{std::istreambuf_iterator<char>(a), {}};
            const std::string rb{std::istreambuf_iterator<char>(b), {}};
            note << (ra == rb ? "; responses identical" : "; RESPONSES DIFFER");
        }
        auto peer = [&](const char* name, const char* what, const char* goal, auto&& nearest_ends) {
            g513::TJGdata JG;
            JG.OpenTempFile(file);
            const g513::bench::PeerTimes t = MedianRun(
                RepeatsFor(size), [&] { return nearest_ends(JG, s.ll2); },
                [](const g513::bench::PeerTimes& p) { return p.build_ms + p.query_ms; });
            std::printf("%9ld  %-10s %10s %12.1f %10s %10s %11ld %9s\n", size, name, "",
                        t.build_ms + t.query_ms, "", "", t.found, "");
            note << "; " << what << ": build " << t.build_ms << " ms + queries " << t.query_ms
                 << " ms, our search phase is " << (t.build_ms + t.query_ms) / idx.search
                 << "x faster" << goal;
        };
#ifdef G513_HAVE_GEOS
        peer("geos-peer", "GEOS STRtree peer", "", g513::bench::GeosNearestEnds);
#endif
#ifdef G513_HAVE_NANOFLANN
        peer("nanoflann", "nanoflann k-d tree peer (one thread)", " (goal: 4x on 1,000,000 lines)",
             g513::bench::NanoflannNearestEnds);
#endif
        notes.push_back(note.str());
        std::fflush(stdout);
    }
    std::printf("\n");
    for (const std::string& n : notes) std::printf("%s\n", n.c_str());
    return 0;
}
