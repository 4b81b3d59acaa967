// SPDX-License-Identifier: MIT
// The cost of finding the ends a run leaves open (what `gapfill --svg` and `--stats` add to a
// run), on the generated drawings of gapfill_bench: 1,000 to 1,000,000 elements after an indexed
// pass with the default bounds, the indexed finding (median of 5 runs, 3 beyond 100,000
// elements) beside the pass's own search and filter, and the all-pairs finding while it stays
// under a minute, with a check that both list the same ends.
//
//   open_ends_bench [--sizes N,N,...]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/drawing_generator.h"
#include "exchange/jgdata.h"
#include "gapfill/arc_sweep.h"
#include "gapfill/open_ends/open_ends.h"
#include "gapfill/pass.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::vector<long> Sizes(int argc, char** argv) {
    std::vector<long> sizes = {1000, 10000, 100000, 1000000};
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--sizes") != 0) continue;
        sizes.clear();
        std::stringstream list(argv[i + 1]);
        for (std::string item; std::getline(list, item, ',');) sizes.push_back(std::stol(item));
    }
    return sizes;
}

bool SameEnds(const std::vector<g513::OpenEnd>& a, const std::vector<g513::OpenEnd>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const auto& p, const auto& q) {
               return p.owner == q.owner && p.index == q.index && p.end == q.end;
           });
}

}  // namespace

int main(int argc, char** argv) {
    constexpr double kLl1 = 1e-6, kLl2 = 1;
    constexpr double kReferenceBudgetMs = 60000;
    std::printf("open ends after a pass, bounds %g .. %g; times in ms\n", kLl1, kLl2);
    std::printf("%9s %9s %9s %12s %12s %12s %10s\n", "elements", "ends", "open", "search+filt",
                "open ends", "all pairs", "same");
    double reference_ms = 0;
    long reference_size = 0;
    for (const long size : Sizes(argc, argv)) {
        const g513::bench::DrawingOptions o = g513::bench::SpreadDrawing(size, 12, 7 + size);
        g513::TJGdata JG;
        std::stringstream text(g513::bench::GenerateDrawing(o));
        for (std::string line; std::getline(text, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            JG.ParseLine(line);
        }
        JG.S_Init();
        g513::CandidateList sl, written;
        const g513::PassReport report = g513::BuildGapFillResponse(
            JG, {kLl1, kLl2}, sl, nullptr, g513::SearchAlgorithm::indexed, &written);

        const g513::ElementTables tables{JG.EntLine, JG.EntCirc, JG.EntArc};
        std::vector<double> times;
        std::vector<g513::OpenEnd> open;
        for (int run = 0; run < (size <= 100000 ? 5 : 3); ++run) {
            const auto start = Clock::now();
            open = g513::FindOpenEnds(tables, written, {kLl1, kLl2});
            times.push_back(MsSince(start));
        }
        long ends = 2 * static_cast<long>(JG.EntLine.size());
        for (const g513::TEntArc& a : JG.EntArc) ends += g513::IsClosedArc(a.sa, a.ea) ? 0 : 2;

        std::string all_pairs = "-", same = "-";
        // The all-pairs time grows with the square of the size; the first size has nothing to
        // project from and runs it only when small.
        const double projected =
            reference_size == 0
                ? (size <= 10000 ? 0 : kReferenceBudgetMs)
                : reference_ms * (double(size) / reference_size) * (double(size) / reference_size);
        if (projected < kReferenceBudgetMs) {
            const auto start = Clock::now();
            const std::vector<g513::OpenEnd> slow =
                g513::ReferenceOpenEnds(tables, written, {kLl1, kLl2});
            reference_ms = MsSince(start);
            reference_size = size;
            all_pairs = std::to_string(static_cast<long>(reference_ms));
            same = SameEnds(open, slow) ? "yes" : "DIFFER";
        }
        std::printf("%9ld %9ld %9zu %12.1f %12.1f %12s %10s\n", size, ends, open.size(),
                    report.search_ms + report.filter_ms, g513::bench::Median(times),
                    all_pairs.c_str(), same.c_str());
        std::fflush(stdout);
    }
    return 0;
}
