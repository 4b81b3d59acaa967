// The `gapfill` batch command: reading, the dialog's checks, the pass, the picture and the
// response, with the exit code of each way it can end.
#include "cli/gapfill_main.h"

#include <chrono>
#include <cmath>
#include <exception>

#include "cli/gapfill_options.h"
#include "cli/svg_picture.h"
#include "exchange/jgdata.h"
#include "gapfill/pass.h"
#include "geometry/conversions.h"
#include "platform/platform.h"

namespace g513 {

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The dialog's OK checks on the two texts. Returns the message of the first failed check, or an
// empty text with ll1 and ll2 set.
std::string CheckBounds(const std::string& min_text, const std::string& max_text, double& ll1,
                        double& ll2) {
    ll1 = std::fabs(TextToReal(min_text));
    if (ll1 < 1e-10) return "埋める隙間の最小長さを入力して下さい";
    ll2 = std::fabs(TextToReal(max_text));
    if (ll2 < 1e-10) return "埋める隙間の最大長さを入力して下さい";
    if (!(ll2 - 1e-10 > ll1)) return "最大長さが最小長さ以下になっています。再入力して下さい";
    return {};
}

std::string ReadFailure(platform::ReadResult result) {
    return result == platform::ReadResult::missing ? "no such file" : "the file cannot be read";
}

void PrintStats(std::ostream& err, const PassReport& r, double read_ms, double write_ms) {
    err << "lines: " << r.lines << "\n"
        << "circles: " << r.circles << "\n"
        << "arcs: " << r.arcs << "\n"
        << "hits: " << r.hits << "\n"
        << "candidates: " << r.candidates << "\n"
        << "written: " << r.written << "\n"
        << "read_ms: " << RealToFixedText(3, read_ms) << "\n"
        << "search_ms: " << RealToFixedText(3, r.search_ms) << "\n"
        << "filter_ms: " << RealToFixedText(3, r.filter_ms) << "\n"
        << "write_ms: " << RealToFixedText(3, write_ms) << "\n";
}

int Run(const GapfillOptions& options, std::ostream& out, std::ostream& err) {
    const auto read_start = Clock::now();
    TJGdata JG;
    const platform::ReadResult read = JG.OpenTempFile(options.file);
    if (read != platform::ReadResult::ok) {
        err << "gapfill: cannot read " << options.file << ": " << ReadFailure(read) << "\n";
        return kExitFile;
    }
    JG.S_Init();
    const double read_ms = MillisecondsSince(read_start);

    double ll1 = 0, ll2 = 0;
    const std::string refusal = CheckBounds(options.min_text, options.max_text, ll1, ll2);
    if (!refusal.empty()) {
        err << refusal << "\n";
        return kExitRefused;
    }
    if (JG.EntLineN() == 0 && JG.EntArcN() == 0) {
        err << "線分円弧データが選択されていません\n";
        return kExitRefused;
    }

    StatusSink status;
    if (!options.quiet) status = [&err](std::string_view text) { err << text << "\n"; };
    CandidateList sl, written;
    PassReport report = BuildGapFillResponse(JG, ll1, ll2, sl, status, options.algorithm, &written);

    // The picture first: should it fail, the response has not been touched yet.
    if (!options.svg.empty()) {
        std::string error;
        if (!platform::WriteFileAtomically(options.svg, SvgPicture(JG, written), &error)) {
            err << "gapfill: cannot write " << options.svg << ": " << error << "\n";
            return kExitFile;
        }
    }

    const std::string& response_path = options.output.empty() ? options.file : options.output;
    const auto save_start = Clock::now();
    std::string error;
    if (!JG.SaveTempFile(response_path, &error)) {
        err << "gapfill: cannot write " << response_path << ": " << error << "\n";
        if (!options.svg.empty()) platform::RemoveFile(options.svg);
        return kExitFile;
    }
    const double write_ms = report.write_ms + MillisecondsSince(save_start);

    if (options.stats) PrintStats(err, report, read_ms, write_ms);
    if (!options.quiet) {
        out << "gapfill: " << report.written << " gap segments written to " << response_path
            << "\n";
        if (!options.svg.empty()) out << "gapfill: picture written to " << options.svg << "\n";
    }
    return kExitWritten;
}

}  // namespace

int RunGapfill(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        GapfillOptions options;
        std::string error;
        if (!ParseGapfillArgs(args, options, error)) {
            err << "gapfill: " << error << "\n" << kGapfillUsage;
            return kExitUsage;
        }
        if (options.help) {
            out << kGapfillUsage;
            return kExitWritten;
        }
        return Run(options, out, err);
    } catch (const std::exception& e) {
        err << "gapfill: " << e.what() << "\n";
        return kExitFile;
    }
}

}  // namespace g513
