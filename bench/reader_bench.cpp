// Reading speed of the exchange-file reader on a generated drawing of about a million lines
// (lines, circles, arcs and attribute lines), with and without the UTF-8 mark.
//
//   reader_bench [--lines N] [--runs N]
//
// Each case writes its file to the temporary folder, reads it `runs` times into a fresh
// TJGdata (only OpenTempFile is timed) and prints the median and the best time and the speed in
// MB/s (10^6 bytes).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/drawing_generator.h"
#include "exchange/jgdata.h"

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

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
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

}  // namespace

int main(int argc, char** argv) {
    const Settings settings = ParseArguments(argc, argv);
    const Case cases[] = {{"ascii (ANSI, no mark)", false}, {"utf-8 with mark", true}};
    const std::filesystem::path dir = std::filesystem::temp_directory_path();

    std::printf("reader benchmark: %ld lines per file, %d runs per case\n", settings.lines,
                settings.runs);
    std::printf("%-24s %10s %10s %10s %10s %10s %12s\n", "case", "lines", "MB", "median ms",
                "best ms", "MB/s", "entities");
    for (const Case& c : cases) {
        std::string text = g513::bench::GenerateDrawing(OptionsFor(settings.lines, c.utf8_mark));
        const long lines = CountLines(text);
        const double mb = static_cast<double>(text.size()) / 1e6;
        const std::filesystem::path file =
            dir / ("g513_reader_bench_" + std::to_string(::getpid()) + ".txt");
        {
            std::ofstream out(file, std::ios::binary);
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            if (!out) {
                std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
                return 1;
            }
        }
        std::string().swap(text);

        std::vector<double> ms;
        int32_t entities = 0;
        for (int run = 0; run < settings.runs; ++run) {
            g513::TJGdata jg;
            const auto start = Clock::now();
            const g513::platform::ReadResult read = jg.OpenTempFile(file.string());
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            entities = jg.EntN();
            if (read != g513::platform::ReadResult::ok || entities == 0) {
                std::fprintf(stderr, "reading %s failed\n", file.string().c_str());
                return 1;
            }
        }
        std::filesystem::remove(file);
        const double median = Median(ms);
        std::printf("%-24s %10ld %10.1f %10.1f %10.1f %10.1f %12d\n", c.name, lines, mb, median,
                    *std::min_element(ms.begin(), ms.end()), mb / (median / 1000), entities);
    }
    std::printf("peak resident memory of the process: %ld KiB\n", PeakRssKiB());
    return 0;
}
