// SPDX-License-Identifier: MIT
// Whole runs of the built `gapfill --stats`, each in a new process, as users start it: on
// generated drawings of 100,000 and 1,000,000 elements (lines, with circles and arcs a tenth
// each), written with compact numbers (at most 3 decimals) and with full-precision ones, each in
// the four encodings of the exchange file. For every file it prints the medians of the phases
// that `--stats` reports, the reading and writing rates (of the file's and the response's bytes),
// the wall time of the whole process, and its peak resident memory (ru_maxrss of the finished
// child) with its ratio to the file's size. The responses of one drawing in the four encodings
// must hold the same text; a difference is reported. `--kinds lines` draws lines alone, and
// `--max TEXT` passes the longest gap on to gapfill (default: gapfill's own). The reference of
// the whole-run goals is the drawing of 1,000,000 lines with full-precision numbers filled up to
// 2.7, where about 410,000 segments make a response of 28 MB:
//
//   whole_run_bench --sizes 1000000 --forms full --kinds lines --max 2.7
//
//   whole_run_bench [--sizes N,N,...] [--forms compact,full] [--kinds mixed|lines] [--max TEXT]
//                   [--runs N] [--gapfill PATH]
//
// `--dxf N` instead runs gapfill on a generated DXF drawing of N entities (lines, arcs, circles,
// polylines with bulges, inserts; bench/dxf_drawing.h) and on the same elements as an exchange
// file (the tables the DXF reader builds, written in full precision), the two runs alternating:
// the DXF reading rate, and the whole run's time on the drawing against the exchange file's.
//
// Each run starts from a fresh process, so it pays for every page it touches, unlike the
// in-process benchmarks, whose later runs reuse memory that the first one faulted in.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/drawing_encodings.h"
#include "bench/drawing_generator.h"
#include "bench/dxf_drawing.h"
#include "dxf/reader.h"
#include "exchange/jgdata.h"
#include "platform/text_codec.h"

namespace {

using g513::TextEncoding;
using Numbers = g513::bench::DrawingOptions::Numbers;

struct Settings {
    std::vector<long> sizes = {100000, 1000000};
    std::vector<Numbers> forms = {Numbers::compact, Numbers::full};
    bool lines_only = false;
    std::string longest_gap;  // empty: gapfill's default
    int runs = 5;
    std::string gapfill = G513_GAPFILL_PATH;
    long dxf_entities = 0;  // --dxf: the entities of the DXF drawing; 0 for the exchange runs
};

std::vector<std::string> SplitList(const std::string& list) {
    std::vector<std::string> items;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');) items.push_back(item);
    return items;
}

Settings Parse(int argc, char** argv) {
    Settings s;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--sizes") {
            s.sizes.clear();
            for (const std::string& item : SplitList(value)) s.sizes.push_back(std::stol(item));
        } else if (key == "--forms") {
            s.forms.clear();
            for (const std::string& item : SplitList(value)) {
                s.forms.push_back(item == "full" ? Numbers::full : Numbers::compact);
            }
        } else if (key == "--kinds") {
            s.lines_only = value == "lines";
        } else if (key == "--max") {
            s.longest_gap = value;
        } else if (key == "--runs") {
            s.runs = std::max(1, std::atoi(value.c_str()));
        } else if (key == "--gapfill") {
            s.gapfill = value;
        } else if (key == "--dxf") {
            s.dxf_entities = std::stol(value);
        }
    }
    return s;
}

const char* FormName(Numbers form) {
    return form == Numbers::full ? "full" : "compact";
}

// The drawing of `size` elements at the density of the search benchmark. With the UTF-8 mark
// the generator also names a layer group in Japanese, so that the code-page and UTF-16 files
// hold characters to decode.
std::string DrawingText(long size, Numbers form, bool lines_only) {
    g513::bench::DrawingOptions o = g513::bench::SpreadDrawing(size, 10, 19 + size);
    if (lines_only) {
        o.lines = static_cast<int32_t>(size);
        o.circles = o.arcs = 0;
    }
    o.utf8_mark = true;
    o.numbers = form;
    std::string text = g513::bench::GenerateDrawing(o);
    text.erase(0, 3);  // the mark; each encoding adds its own
    return text;
}

// One finished run: the figures `--stats` printed, and the process's wall time and peak.
using Figures = std::map<std::string, double>;

// The --run mode: started afresh from the benchmark so that its own memory is small, it runs
// `gapfill --stats --quiet [--max LONGEST] --output OUT FILE` and prints the run's figures as
// `name: value` lines: those of --stats, `wall_ms` and `peak_kib`. A child inherits the peak of the
// process it was forked from, which is why the large benchmark does not start gapfill itself.
int RunOnce(const char* gapfill, const char* file, const char* out, const char* longest) {
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(1, 2);  // --stats writes to standard error
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 1);
        if (longest) {
            execl(gapfill, gapfill, "--stats", "--quiet", "--max", longest, "--output", out, file,
                  static_cast<char*>(nullptr));
        } else {
            execl(gapfill, gapfill, "--stats", "--quiet", "--output", out, file,
                  static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    if (pid < 0) return 1;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) < 0) return 1;
    const double wall_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("wall_ms: %.3f\npeak_kib: %ld\nexit: %d\n", wall_ms, usage.ru_maxrss,
                WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return 0;
}

Figures RunGapfill(const char* self, const Settings& s, const std::string& file,
                   const std::string& out) {
    const std::string command = std::string("'") + self + "' --run '" + s.gapfill + "' '" + file +
                                "' '" + out + "'" +
                                (s.longest_gap.empty() ? "" : " '" + s.longest_gap + "'");
    Figures figures;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return figures;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        const char* colon = std::strchr(line, ':');
        if (colon)
            figures[std::string(line, static_cast<size_t>(colon - line))] = std::atof(colon + 1);
    }
    pclose(pipe);
    return figures;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Writes a DXF drawing of `entities` entities to `dxf_file`, and its elements as the exchange
// file `exchange_file`, every number in full; the count of elements, or -1 when a write failed.
long WriteDxfAndExchangeFiles(long entities, const std::string& dxf_file,
                              const std::string& exchange_file) {
    g513::dxf::Drawing drawing;
    {
        const std::string text = g513::bench::GenerateDxfDrawing(
            {static_cast<uint64_t>(19 + entities), static_cast<int64_t>(entities)});
        g513::dxf::ReadFailure failure;
        if (!WriteFile(dxf_file, text) || !g513::dxf::ReadDxf(text, {}, drawing, failure))
            return -1;
    }
    g513::TJGdata jg;
    jg.FullPrecision = true;
    for (const g513::TEntLine& l : drawing.elements.lines) jg.S_Line(l.x1, l.y1, l.x2, l.y2);
    for (const g513::TEntCircle& c : drawing.elements.circles) jg.S_Circle(c.cx, c.cy, c.cr);
    for (const g513::TEntArc& a : drawing.elements.arcs) {
        jg.S_Arc(a.cx, a.cy, a.cr, a.sa, a.ea, a.he, a.ka);
    }
    if (!jg.SaveTempFile(exchange_file)) return -1;
    return static_cast<long>(drawing.elements.Count());
}

// gapfill on the DXF drawing and on the exchange file of its elements, alternately.
int CompareDxfRuns(const char* self, const Settings& s) {
    const g513::bench::ScratchFolder folder("g513_dxf_run_bench");
    const std::string dxf_file = folder.File("drawing.dxf");
    const std::string exchange_file = folder.File("JWC_TEMP.TXT");
    const long elements = WriteDxfAndExchangeFiles(s.dxf_entities, dxf_file, exchange_file);
    if (elements < 0) {
        std::fprintf(stderr, "cannot write the drawings in %s\n", folder.File("").c_str());
        return 1;
    }
    const std::string files[2] = {dxf_file, exchange_file};
    const std::string outputs[2] = {folder.File("out.dxf"), folder.File("response.txt")};
    std::map<std::string, std::vector<double>> series[2];
    for (int run = 0; run <= s.runs; ++run) {
        for (int k = 0; k < 2; ++k) {
            const Figures f = RunGapfill(self, s, files[k], outputs[k]);
            const auto exit = f.find("exit");
            if (exit == f.end() || exit->second != 0) {
                std::fprintf(stderr, "gapfill failed on %s\n", files[k].c_str());
                return 1;
            }
            if (run == 0) continue;  // the warm-up
            for (const auto& [name, value] : f) series[k][name].push_back(value);
        }
    }
    std::printf(
        "whole runs of gapfill --stats on a DXF drawing of %ld entities (%ld elements) and\n"
        "on its elements as an exchange file, alternating; medians of %d runs after one "
        "warm-up\n",
        s.dxf_entities, elements, s.runs);
    std::printf("%-8s %8s %8s %6s %9s %9s %8s %8s %8s\n", "file", "MB", "read ms", "MB/s",
                "search ms", "filter ms", "write ms", "wall ms", "peak MiB");
    double wall[2];
    for (int k = 0; k < 2; ++k) {
        auto median = [&](const char* name) { return g513::bench::Median(series[k][name]); };
        const double mb = static_cast<double>(std::filesystem::file_size(files[k])) / 1e6;
        wall[k] = median("wall_ms");
        std::printf("%-8s %8.1f %8.1f %6.0f %9.1f %9.1f %8.1f %8.1f %8.1f\n",
                    k == 0 ? "DXF" : "exchange", mb, median("read_ms"),
                    mb / (median("read_ms") / 1000), median("search_ms"), median("filter_ms"),
                    median("write_ms"), wall[k], median("peak_kib") / 1024);
    }
    std::printf("whole run on the DXF drawing: %.2f times the run on the exchange file\n",
                wall[0] / wall[1]);
    return 0;
}

constexpr TextEncoding kEncodings[] = {TextEncoding::ansi, TextEncoding::utf8_bom,
                                       TextEncoding::utf16le_bom, TextEncoding::utf16be_bom};

}  // namespace

int main(int argc, char** argv) {
    if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "--run") == 0) {
        return RunOnce(argv[2], argv[3], argv[4], argc == 6 ? argv[5] : nullptr);
    }
    const Settings s = Parse(argc, argv);
    if (s.dxf_entities > 0) return CompareDxfRuns(argv[0], s);
    const g513::bench::ScratchFolder folder("g513_whole_run_bench");
    const std::string file = folder.File("JWC_TEMP.TXT");
    const std::string out = folder.File("response.txt");

    std::printf(
        "whole runs of gapfill --stats, a new process each: medians of %d runs after one\n"
        "warm-up; MB = 10^6 bytes, read MB/s of the file, write MB/s of the response\n",
        s.runs);
    std::printf("%9s %-7s %-8s %8s %8s %6s %9s %9s %8s %8s %6s %8s %8s %6s\n", "elements",
                "numbers", "encoding", "file MB", "read ms", "MB/s", "search ms", "filter ms",
                "write ms", "resp MB", "MB/s", "wall ms", "peak MiB", "x file");
    int failures = 0;
    for (const long size : s.sizes) {
        for (const Numbers form : s.forms) {
            const std::string text = DrawingText(size, form, s.lines_only);
            std::string first_response;
            for (const TextEncoding encoding : kEncodings) {
                const std::string bytes = g513::bench::EncodeDrawing(text, encoding);
                if (!WriteFile(file, bytes)) {
                    std::fprintf(stderr, "cannot write %s\n", file.c_str());
                    return 1;
                }
                std::map<std::string, std::vector<double>> series;
                bool ok = true;
                for (int run = 0; run <= s.runs; ++run) {
                    const Figures f = RunGapfill(argv[0], s, file, out);
                    const auto exit = f.find("exit");
                    if (exit == f.end() || exit->second != 0) {
                        ok = false;
                        break;
                    }
                    if (run == 0) continue;  // the warm-up: the file may still be on its way out
                    for (const auto& [name, value] : f) series[name].push_back(value);
                }
                if (!ok) {
                    std::fprintf(stderr, "gapfill failed on %s\n", file.c_str());
                    ++failures;
                    continue;
                }
                auto median = [&](const char* name) { return g513::bench::Median(series[name]); };
                const std::string response = ReadFile(out);
                const double file_mb = static_cast<double>(bytes.size()) / 1e6;
                const double response_mb = static_cast<double>(response.size()) / 1e6;
                const double peak_mib = median("peak_kib") / 1024;
                std::printf(
                    "%9ld %-7s %-8s %8.1f %8.1f %6.0f %9.1f %9.1f %8.1f %8.1f %6.0f %8.1f %8.1f "
                    "%6.2f\n",
                    size, FormName(form), g513::bench::EncodingName(encoding), file_mb,
                    median("read_ms"), file_mb / (median("read_ms") / 1000), median("search_ms"),
                    median("filter_ms"), median("write_ms"), response_mb,
                    response_mb / (median("write_ms") / 1000), median("wall_ms"), peak_mib,
                    peak_mib * 1048576 / static_cast<double>(bytes.size()));
                std::fflush(stdout);
                const std::string decoded = g513::DecodeText(response).utf8;
                if (first_response.empty()) {
                    first_response = decoded;
                } else if (decoded != first_response) {
                    std::printf("  RESPONSE DIFFERS from the first encoding's\n");
                    ++failures;
                }
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
