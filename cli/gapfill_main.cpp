// SPDX-License-Identifier: MIT
// The `gapfill` batch command: the checks of its outputs and bounds, reading, the pass, the
// picture and the response, with the message and exit code of each way it can end.
#include "cli/gapfill_main.h"

#include <charconv>
#include <chrono>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "cli/dxf_input.h"
#include "cli/gapfill_options.h"
#include "cli/progress_line.h"
#include "cli/svg_picture.h"
#include "dxf/writer.h"
#include "exchange/jgdata.h"
#include "gapfill/bounds_check.h"
#include "gapfill/open_ends/open_ends.h"
#include "gapfill/pass.h"
#include "platform/platform.h"
#include "text/conversions.h"

namespace g513 {

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// "1 line", "3 circles".
std::string Count(int32_t n, const char* singular, const char* plural) {
    return IntToText(n) + " " + (n == 1 ? singular : plural);
}

// Standard error for the command's messages: the progress line, when there is one, is wiped
// and stopped first, so that no message is drawn over or interleaved with it.
class Messages {
  public:
    Messages(std::ostream& err, ProgressDisplay* progress) : err_(err), progress_(progress) {}
    std::ostream& operator()() const {
        if (progress_) progress_->Stop();
        return err_;
    }

  private:
    std::ostream& err_;
    ProgressDisplay* progress_;
};

// Runs one step of the command; should memory run out, says which step on which file, and the
// result is false. Nothing has reached the disk then: every file is saved at the very end.
template <class Step>
bool WithinMemory(const Messages& say, const char* step, const std::string& file, Step&& run) {
    try {
        run();
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    say() << "gapfill: not enough memory to " << step << " " << file << "\n";
    return false;
}

// Two outputs on one file would leave only the last, and an output on FILE would have been
// asked for without --output: refused before anything is read.
bool OutputsAreDistinct(const GapfillOptions& options, std::ostream& err) {
    const auto clash = [&err](const std::string& first, const std::string& second) {
        err << "gapfill: " << first << " is the same file as " << second << "\n";
    };
    if (!options.output.empty() && platform::SameFile(options.output, options.file)) {
        clash("--output " + options.output, options.file);
        return false;
    }
    if (!options.svg.empty() && platform::SameFile(options.svg, options.file)) {
        clash("--svg " + options.svg, options.file);
        return false;
    }
    if (!options.svg.empty() && !options.output.empty() &&
        platform::SameFile(options.svg, options.output)) {
        clash("--svg " + options.svg, "--output " + options.output);
        return false;
    }
    return true;
}

// A file the user may not write is not replaced behind the user's back, though the folder
// would allow it: refused once FILE has been read, before the pass.
bool TargetsAreWritable(const GapfillOptions& options, const Messages& say) {
    for (const std::string& target :
         {options.output.empty() ? options.file : options.output, options.svg}) {
        if (target.empty() || platform::MayWrite(target)) continue;
        say() << "gapfill: " << target << " is read-only; nothing was changed\n";
        return false;
    }
    return true;
}

// A bound as typed, without the blanks before and after it: a user who types either means the
// same number.
std::string WithoutBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A value as a message repeats it: cut after about 40 characters, at a whole character.
std::string Echoed(const std::string& text) {
    constexpr size_t kMostEchoed = 40;
    if (text.size() <= kMostEchoed) return text;
    size_t end = kMostEchoed;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end) + "...";
}

// A number too large for a double is out of range, not "not a number".
bool OutOfRange(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc::result_out_of_range && end == text.data() + text.size();
}

std::string BoundRefusal(const BoundsCheck& check, const std::string& min_text,
                         const std::string& max_text) {
    const bool min = AgainstMinimum(check.verdict);
    const std::string option = min ? "--min" : "--max";
    const std::string text = Echoed(min ? min_text : max_text);
    const double value = min ? check.bounds.shortest : check.bounds.longest;
    switch (check.verdict) {
        case BoundsVerdict::min_not_a_number:
        case BoundsVerdict::max_not_a_number:
            return option + " \"" + text + "\" is " +
                   (OutOfRange(min ? min_text : max_text) ? "out of range" : "not a number");
        case BoundsVerdict::min_negative:
        case BoundsVerdict::max_negative:
            return option + " (" + text + ") must not be negative: a gap is a length";
        case BoundsVerdict::min_too_short:
        case BoundsVerdict::max_too_short:
            if (value == 0) return option + " must be greater than 0";
            return option + " (" + text + ") must be at least 1E-10";
        case BoundsVerdict::max_not_above_min:
            return "--max (" + Echoed(max_text) + ") must exceed --min (" + Echoed(min_text) + ")" +
                   (check.bounds.longest > check.bounds.shortest ? " by more than 1E-10" : "");
        case BoundsVerdict::accepted:
            break;
    }
    return {};
}

// The closing line: what was written where, and how many ends are still open when they were
// looked for.
std::string ClosingLine(const GapfillOptions& options, int32_t written,
                        std::optional<int32_t> open_ends) {
    std::string line = "gapfill: " + Count(written, "gap segment", "gap segments") + " written ";
    line += options.output.empty() ? "over " + options.file : "to " + options.output;
    if (open_ends.value_or(0) > 0) {
        line += "; " + Count(*open_ends, "end", "ends") + " still open";
    }
    if (!options.svg.empty()) line += "; picture written to " + options.svg;
    return line;
}

// The times of the phases of a run that the pass does not measure itself, in milliseconds.
struct RunTimes {
    double read = 0, open_ends = 0, picture = 0, write = 0;
};

void PrintStats(std::ostream& err, const PassReport& r, const RunTimes& t, int32_t open_ends) {
    err << "lines: " << r.lines << "\n"
        << "circles: " << r.circles << "\n"
        << "arcs: " << r.arcs << "\n"
        << "hits: " << r.hits << "\n"
        << "candidates: " << r.candidates << "\n"
        << "written: " << r.written << "\n"
        << "read_ms: " << RealToFixedText(3, t.read) << "\n"
        << "search_ms: " << RealToFixedText(3, r.search_ms) << "\n"
        << "filter_ms: " << RealToFixedText(3, r.filter_ms) << "\n"
        << "open_ends_ms: " << RealToFixedText(3, t.open_ends) << "\n"
        << "picture_ms: " << RealToFixedText(3, t.picture) << "\n"
        << "write_ms: " << RealToFixedText(3, t.write) << "\n"
        << "open_ends: " << open_ends << "\n";
    if (r.scans) {
        err << "ellipse_scans: " << r.scans->scans << "\n"
            << "scans_offering: " << r.scans->offering << "\n"
            << "crossings_won: " << r.scans->won << "\n";
    }
}

// The picture (when asked for) and the response, saved together: either both are written or
// every file is left as it was.
bool SaveResults(const GapfillOptions& options, const std::string& response_path,
                 std::string_view response, const std::string& picture, const Messages& say) {
    std::vector<platform::FileContents> files;
    if (!options.svg.empty()) files.push_back({options.svg, picture});
    files.push_back({response_path, response});
    std::string error;
    std::size_t failed = 0;
    if (platform::WriteFilesTogether(files, &error, &failed)) return true;
    bool straight = false;
    for (const platform::FileContents& f : files) {
        straight = straight || platform::WritesStraightThrough(f.path);
    }
    say() << "gapfill: cannot write " << files[failed].path << ": " << error << "; "
          << (straight ? "no file was replaced" : "nothing was changed") << "\n";
    return false;
}

// Reads FILE as the exchange file into JG: kExitWritten, or the exit code after its message.
int ReadExchangeFile(const GapfillOptions& options, const Messages& say, ProgressMeter* progress,
                     TJGdata& JG) {
    uint64_t bytes_read = 0;
    auto count_bytes = [progress, &bytes_read](uint64_t done, uint64_t size) {
        if (bytes_read == 0) BeginPhase(progress, WorkPhase::reading, size);
        Advance(progress, done - bytes_read);
        bytes_read = done;
    };
    platform::ReadResult read = platform::ReadResult::unreadable;
    if (!WithinMemory(say, "read", options.file, [&] {
            read = progress ? JG.OpenTempFile(options.file, count_bytes)
                            : JG.OpenTempFile(options.file);
            JG.S_Init();
        })) {
        return kExitFile;
    }
    if (read == platform::ReadResult::out_of_memory) {
        say() << "gapfill: not enough memory to read " << options.file << "\n";
        return kExitFile;
    }
    if (read != platform::ReadResult::ok) {
        say() << "gapfill: cannot read " << options.file << ": "
              << platform::WhyUnreadable(options.file) << "\n";
        return kExitFile;
    }
    return kExitWritten;
}

// Reads FILE as the DXF drawing its start says it is into `run`, its elements into JG:
// kExitWritten, or the exit code after its message.
int ReadDxfFile(const GapfillOptions& options, dxf::FileKind kind, const Messages& say,
                ProgressMeter* progress, TJGdata& JG, DxfRun& run) {
    DxfOutcome outcome;
    if (!WithinMemory(say, "read", options.file, [&] {
            outcome = ReadDxfDrawing(options, kind, progress, JG, run);
            JG.S_Init();
        })) {
        return kExitFile;
    }
    if (outcome.code != kExitWritten) say() << "gapfill: " << outcome.message << "\n";
    return outcome.code;
}

// What the first bytes of FILE say it is; a file that cannot be read is left to the exchange
// file's reader to report.
dxf::FileKind KindOfInput(const std::string& file) {
    constexpr size_t kStart = 4096;
    std::string start;
    if (platform::ReadFileStart(file, kStart, start) != platform::ReadResult::ok) {
        return dxf::FileKind::other;
    }
    return dxf::KindOfFile(start);
}

// What a run's steps share: the command line and bounds, where messages and progress go.
struct RunSetting {
    const GapfillOptions& options;
    GapBounds bounds;
    const Messages& say;
    ProgressMeter* progress;  // may be null
};

// What each step of a run hands to the next.
struct RunState {
    TJGdata JG;
    std::optional<DxfRun> dxf;  // the drawing, when FILE is one
    PassReport report;
    CandidateList written;  // the segments written, when a later step needs them
    // The ends still open are looked for only for the picture and the figures, and listed only
    // for the picture.
    bool check_ends = false;
    std::vector<OpenEnd> open_ends;
    int32_t open_count = 0;
    std::string picture;
    RunTimes times;
};

// One step of a run: kExitWritten to go on, or the exit code the run ends with, its message
// said.
using RunStep = int (*)(const RunSetting& run, RunState& state);

// Reads FILE, an exchange file or a DXF drawing, and refuses one that the run cannot write over
// or that holds nothing to fill.
int ReadStep(const RunSetting& run, RunState& state) {
    const GapfillOptions& options = run.options;
    const auto read_start = Clock::now();
    BeginPhase(run.progress, WorkPhase::reading, 0);
    TJGdata& JG = state.JG;
    const dxf::FileKind kind = KindOfInput(options.file);
    if (kind != dxf::FileKind::other) {
        const int code = ReadDxfFile(options, kind, run.say, run.progress, JG, state.dxf.emplace());
        if (code != kExitWritten) return code;
    } else if (!options.layers.empty() || options.layer_name_given) {
        run.say() << "gapfill: --layers and --layer-name apply to DXF drawings, and "
                  << options.file << " is an exchange file\n";
        return kExitUsage;
    } else if (const int code = ReadExchangeFile(options, run.say, run.progress, JG);
               code != kExitWritten) {
        return code;
    }
    state.times.read = MillisecondsSince(read_start);
    if (!TargetsAreWritable(options, run.say)) return kExitFile;
    if (JG.EntLineN() == 0 && JG.EntArcN() == 0) {
        run.say() << "gapfill: " << options.file << " holds no line or arc to fill (read: "
                  << Count(JG.EntLineN(), "line", "lines") << ", "
                  << Count(JG.EntCircN(), "circle", "circles") << ", "
                  << Count(JG.EntArcN(), "arc", "arcs")
                  << (state.dxf ? NotConsideredClause(state.dxf->drawing) : "") << ")\n";
        return kExitRefused;
    }
    return kExitWritten;
}

// The pass, and the ends it leaves open when they are asked for.
int SearchStep(const RunSetting& run, RunState& state) {
    const bool draw = !run.options.svg.empty();
    state.check_ends = run.options.stats || draw;
    const bool keep_written = state.check_ends || state.dxf;
    const bool found = WithinMemory(run.say, "search", run.options.file, [&] {
        CandidateList sl;
        // A drawing is written with the segments themselves.
        state.report =
            BuildGapFillResponse(state.JG, run.bounds, sl, StatusSink(), run.options.algorithm,
                                 keep_written ? &state.written : nullptr, run.progress);
        // The response holds the segments now; the candidates are not needed any more.
        CandidateList().swap(sl);
        const auto check_start = Clock::now();
        const ElementTables tables{state.JG.EntLine, state.JG.EntCirc, state.JG.EntArc};
        if (draw) {
            state.open_ends = FindOpenEnds(tables, state.written, run.bounds, run.progress);
            state.open_count = static_cast<int32_t>(state.open_ends.size());
        } else if (state.check_ends) {
            state.open_count = static_cast<int32_t>(
                CountOpenEnds(tables, state.written, run.bounds, run.progress));
        }
        if (state.check_ends) state.times.open_ends = MillisecondsSince(check_start);
    });
    return found ? kExitWritten : kExitFile;
}

// The SVG picture, when asked for.
int PictureStep(const RunSetting& run, RunState& state) {
    const GapfillOptions& options = run.options;
    const auto picture_start = Clock::now();
    if (!options.svg.empty() && !WithinMemory(run.say, "draw", options.svg, [&] {
            state.picture =
                SvgPicture(state.JG, state.written, state.open_ends,
                           PictureTitle{options.file,
                                        options.min_text,
                                        options.max_text,
                                        state.dxf ? DrawingUnits(state.dxf->drawing) : "",
                                        {}},
                           run.progress);
        })) {
        return kExitFile;
    }
    state.times.picture = MillisecondsSince(picture_start);
    return kExitWritten;
}

// The response (the exchange file's commands, or the drawing with its new lines) and the
// picture, saved together.
int WriteStep(const RunSetting& run, RunState& state) {
    const GapfillOptions& options = run.options;
    const auto save_start = Clock::now();
    BeginPhase(run.progress, WorkPhase::writing, 0);
    const std::string& response_path = options.output.empty() ? options.file : options.output;
    if (state.dxf && !WithinMemory(run.say, "write", response_path, [&] {
            state.report.written = AddDxfSegments(*state.dxf, options, state.written);
        })) {
        return kExitFile;
    }
    // Only the count of the open ends is needed from here on: the lists are freed before the
    // response is encoded and saved, where they would make the largest footprint of a run.
    std::vector<OpenEnd>().swap(state.open_ends);
    CandidateList().swap(state.written);
    bool saved = false;
    std::string encoded;
    if (!WithinMemory(run.say, "write", response_path, [&] {
            const std::string_view response = state.dxf ? std::string_view(state.dxf->bytes)
                                                        : state.JG.ResponseFileBytes(encoded);
            saved = SaveResults(options, response_path, response, state.picture, run.say);
        })) {
        return kExitFile;
    }
    if (!saved) return kExitFile;
    state.times.write = state.report.write_ms + MillisecondsSince(save_start);
    return kExitWritten;
}

// The figures when asked for, and the closing line unless --quiet.
int ReportStep(const RunSetting& run, RunState& state) {
    const GapfillOptions& options = run.options;
    if (options.stats) PrintStats(run.say(), state.report, state.times, state.open_count);
    if (options.stats && state.dxf) PrintDxfStats(run.say(), state.dxf->drawing);
    if (!options.quiet) {
        run.say() << ClosingLine(options, state.report.written,
                                 state.check_ends ? std::optional(state.open_count) : std::nullopt)
                  << (state.dxf ? NotConsideredClause(state.dxf->drawing) : "") << "\n";
    }
    return kExitWritten;
}

// From reading FILE to saving the results, with the progress shown on `progress` (when given)
// and every message through `say`: each step in turn, until one ends the run.
int Work(const GapfillOptions& options, GapBounds bounds, const Messages& say,
         ProgressMeter* progress) {
    static constexpr RunStep kSteps[] = {ReadStep, SearchStep, PictureStep, WriteStep, ReportStep};
    const RunSetting run{options, bounds, say, progress};
    RunState state;
    for (const RunStep step : kSteps) {
        if (const int code = step(run, state); code != kExitWritten) return code;
    }
    return kExitWritten;
}

int Run(const GapfillOptions& options, std::ostream& err, const ProgressSettings& settings) {
    if (!OutputsAreDistinct(options, err)) return kExitUsage;
    if (std::string why; !dxf::IsLayerName(options.layer_name, &why)) {
        err << "gapfill: --layer-name \"" << options.layer_name << "\": " << why << "\n";
        return kExitUsage;
    }
    const std::string min_text = WithoutBlanks(options.min_text);
    const std::string max_text = WithoutBlanks(options.max_text);
    const BoundsCheck check = CheckGapBounds(min_text, max_text, NegativeBounds::refused);
    if (check.verdict != BoundsVerdict::accepted) {
        err << "gapfill: " << BoundRefusal(check, min_text, max_text) << "\n";
        return kExitRefused;
    }

    ProgressMeter meter;
    std::optional<ProgressDisplay> display;
    if (settings.terminal && !options.quiet) display.emplace(err, meter, settings.timing);
    const int code = Work(options, check.bounds, Messages(err, display ? &*display : nullptr),
                          display ? &meter : nullptr);
    if (display) display->Stop();
    return code;
}

}  // namespace

int RunGapfill(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const ProgressSettings& progress) {
    try {
        GapfillOptions options;
        std::string error;
        if (!ParseGapfillArgs(args, options, &error)) {
            err << "gapfill: " << error << "\n"
                << GapfillSynopsis() << "Try 'gapfill --help' for more.\n";
            return kExitUsage;
        }
        if (options.help) {
            out << GapfillSynopsis() << GapfillHelp();
            return kExitWritten;
        }
        if (options.version) {
            out << "gapfill " << G513_VERSION << "\n";
            return kExitWritten;
        }
        return Run(options, err, progress);
    } catch (const std::bad_alloc&) {
        err << "gapfill: not enough memory\n";
        return kExitFile;
    } catch (const std::exception& e) {
        err << "gapfill: " << e.what() << "\n";
        return kExitFile;
    }
}

}  // namespace g513
