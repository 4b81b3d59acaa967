// SPDX-License-Identifier: MIT
// Reading speed of the exchange-file reader on a generated drawing of about a million lines
// (lines, circles, arcs and attribute lines), with and without the UTF-8 mark.
//
//   reader_bench [--lines N] [--runs N]
//
// Each case writes its file to the temporary folder, reads it `runs` times into a fresh
// TJGdata (only the reading is timed) and prints the median and the best wall time, the
// speed in MB/s (10^6 bytes), and the median processor time with its speed: on a shared machine the
// processor time shows what the reader costs when other work takes turns on the cores.
//
// These figures are warm: every run after the warm-up finds the program's code, the file's
// pages and the small blocks of the heap already in memory. A user's run starts a new process
// and pays the first touch of every page, which on a virtual machine can be most of a large
// read; whole_run_bench measures that. Large blocks come fresh from the system here as in the
// programs (the same huge-page allocator is linked in).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/drawing_generator.h"
#include "exchange/jgdata.h"
#include "platform/text_codec.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__unix__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

struct Case {
    const char* name;
    bool utf8_mark;
};

struct Settings {
    long lines = 1000000;
    int runs = 7;
};

Settings ParseArguments(int argc, char** argv) {
    Settings s;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--lines") == 0) s.lines = std::max(100L, std::atol(argv[i + 1]));
        if (std::strcmp(argv[i], "--runs") == 0) s.runs = std::max(1, std::atoi(argv[i + 1]));
    }
    return s;
}

// About 2 % attribute lines; the entities split 70/15/15 between lines, circles and arcs.
g513::bench::DrawingOptions OptionsFor(long total_lines, bool utf8_mark) {
    g513::bench::DrawingOptions o;
    o.seed = 513;
    const long entities = total_lines * 98 / 100;
    o.lines = static_cast<int32_t>(entities * 70 / 100);
    o.circles = static_cast<int32_t>(entities * 15 / 100);
    o.arcs = static_cast<int32_t>(entities - o.lines - o.circles);
    o.attribute_every = 49;
    o.utf8_mark = utf8_mark;
    return o;
}

long CountLines(const std::string& text) {
    return static_cast<long>(std::count(text.begin(), text.end(), '\n'));
}

long PeakRssKiB() {
#if defined(__unix__)
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#else
    return -1;
#endif
}

// The program reads one file per process, into memory it has never touched. glibc's malloc
// would otherwise learn from the first large blocks freed here and keep later ones in its heap,
// so that every run after the first found its memory already mapped and looked faster than a
// real run can be.
void KeepLargeBlocksFresh() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

struct Timing {
    std::vector<double> wall_ms, cpu_ms;
};

// Runs `prepare` (not timed) and `step` `runs` times after a warm-up, timing each step in wall and
// processor time; false when a step fails.
template <class Prepare, class Step>
bool Measure(int runs, Timing& timing, Prepare prepare, Step step) {
    // One run first that is not counted: the file was just written and may still be on its way
    // to the disk.
    prepare();
    if (!step()) return false;
    for (int run = 0; run < runs; ++run) {
        prepare();
        const auto start = Clock::now();
        const std::clock_t cpu_start = std::clock();
        const bool ok = step();
        timing.cpu_ms.push_back(1000.0 * static_cast<double>(std::clock() - cpu_start) /
                                CLOCKS_PER_SEC);
        timing.wall_ms.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!ok) return false;
    }
    return true;
}

void PrintRow(const char* name, long lines, double mb, const Timing& t) {
    const double median = g513::bench::Median(t.wall_ms);
    const double cpu = g513::bench::Median(t.cpu_ms);
    std::printf("%-28s %9ld %7.1f %10.1f %9.1f %8.1f %8.1f %9.1f\n", name, lines, mb, median,
                *std::min_element(t.wall_ms.begin(), t.wall_ms.end()), mb / (median / 1000), cpu,
                mb / (cpu / 1000));
}

bool WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    KeepLargeBlocksFresh();
    const Settings settings = ParseArguments(argc, argv);
    const Case cases[] = {{"OpenTempFile, ascii", false}, {"OpenTempFile, utf-8 mark", true}};
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("g513_reader_bench_" + std::to_string(::getpid()) + ".txt");

    std::printf("reader benchmark: %ld lines per file, %d runs per case\n", settings.lines,
                settings.runs);
    std::printf("%-28s %9s %7s %10s %9s %8s %8s %9s\n", "case", "lines", "MB", "median ms",
                "best ms", "MB/s", "cpu ms", "cpu MB/s");
    for (const Case& c : cases) {
        std::string text = g513::bench::GenerateDrawing(OptionsFor(settings.lines, c.utf8_mark));
        const long lines = CountLines(text);
        const double mb = static_cast<double>(text.size()) / 1e6;
        if (!WriteFile(file, text)) {
            std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
            return 1;
        }
        std::string().swap(text);

        if (!c.utf8_mark) {
            // The floor under the reader: the file read and decoded in its pieces, nothing
            // parsed.
            Timing raw;
            Measure(
                settings.runs, raw, [] {},
                [&] {
                    g513::TextEncoding encoding;
                    return g513::ReadTextInPieces(
                               file.string(), size_t{1} << 20, [](const g513::TextPiece&) {},
                               encoding) == g513::platform::ReadResult::ok;
                });
            PrintRow("pieces alone, ascii", lines, mb, raw);
        }
        Timing timing;
        std::optional<g513::TJGdata> jg;
        const bool ok = Measure(
            settings.runs, timing, [&] { jg.emplace(); },
            [&] {
                const bool read = jg->OpenTempFile(file.string()) == g513::platform::ReadResult::ok;
                return read && jg->EntN() > 0;
            });
        jg.reset();
        std::filesystem::remove(file);
        if (!ok) {
            std::fprintf(stderr, "reading %s failed\n", file.string().c_str());
            return 1;
        }
        PrintRow(c.name, lines, mb, timing);
    }
    std::printf("peak resident memory of the process: %ld KiB\n", PeakRssKiB());
    return 0;
}
