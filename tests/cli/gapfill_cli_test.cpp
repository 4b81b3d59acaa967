// SPDX-License-Identifier: MIT
// The `gapfill` command: its options and defaults, its messages and exit codes with nothing
// written on failure, help and version, the response and the picture, and runs over the real
// drawings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/drawing_encodings.h"
#include "bench/drawing_generator.h"
#include "cli/gapfill_main.h"
#include "exchange/jgdata.h"
#include "platform/text_codec.h"
#include "support/files.h"
#ifndef _WIN32
#include "reliability/unprivileged.h"
#endif

namespace g513 {
namespace {

namespace fs = std::filesystem;

using testing::ReadBytes;
using testing::WriteBytes;

const char kTypicalDrawing[] =
    "\xEF\xBB\xBFlg0\r\nly2\r\nlc5\r\nlt1\r\n0 0 10 0\r\n10.5 0 20 0\r\n";
const char kTypicalResponse[] =
    "\xEF\xBB\xBF"
    "bz\r\nlg0\r\nly2\r\nlc5\r\nlt1\r\n10 0 10.5 0\r\n";

class GapfillCommand : public ::testing::Test {
  protected:
    // A folder of this run's own: two test runs at once (two builds' suites) must not write
    // each other's drawings.
    GapfillCommand() : folder(scratch.path()), file(folder / "JWC_TEMP.TXT") {}

    int Run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        return RunGapfill(args, out, err);
    }

    testing::ScratchFolder scratch;
    fs::path folder, file;
    std::ostringstream out, err;
};

TEST_F(GapfillCommand, TypicalRunWithTheDefaultBoundsWritesOverTheFile) {
    WriteBytes(file, kTypicalDrawing);
    EXPECT_EQ(Run({file.string()}), 0);
    EXPECT_EQ(ReadBytes(file), kTypicalResponse);
    EXPECT_EQ(err.str(), "gapfill: 1 gap segment written over " + file.string() + "\n");
    EXPECT_EQ(out.str(), "");
}

TEST_F(GapfillCommand, OutputGoesElsewhereAndLeavesTheFile) {
    WriteBytes(file, kTypicalDrawing);
    const fs::path response = folder / "answer.txt";
    for (const char* algorithm : {"reference", "indexed"}) {
        SCOPED_TRACE(algorithm);
        EXPECT_EQ(Run({"--min", "0.1", "--max", "1", "--algorithm", algorithm, "--output",
                       response.string(), file.string()}),
                  0);
        EXPECT_EQ(ReadBytes(response), kTypicalResponse);
        EXPECT_EQ(ReadBytes(file), kTypicalDrawing);
    }
}

TEST_F(GapfillCommand, QuietPrintsOnlyTheStatsAndStatsNameEveryFigure) {
    WriteBytes(file, kTypicalDrawing);
    EXPECT_EQ(Run({"--quiet", "--stats", file.string()}), 0);
    EXPECT_EQ(out.str(), "");
    std::istringstream lines(err.str());
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line);) {
        names.push_back(line.substr(0, line.find(": ")));
    }
    EXPECT_EQ(names, (std::vector<std::string>{
                         "lines", "circles", "arcs", "hits", "candidates", "written", "read_ms",
                         "search_ms", "filter_ms", "open_ends_ms", "picture_ms", "write_ms",
                         "open_ends", "ellipse_scans", "scans_offering", "crossings_won"}));
    for (const char* line : {"lines: 2\n", "circles: 0\n", "arcs: 0\n", "hits: 2\n",
                             "candidates: 1\n", "written: 1\n", "open_ends: 2\n"}) {
        EXPECT_NE(err.str().find(line), std::string::npos) << line;
    }
}

// Every message of the command, word for word: the exit code, the whole of standard error, and
// FILE and every other path as they were. In the texts, {F} stands for FILE, {D} for its folder,
// {O} for an output and {S} for a picture.
TEST_F(GapfillCommand, EachMessageSaysWhatWentWrongWithWhichValueAndFile) {
    const std::string two_gaps =
        "\xEF\xBB\xBF"
        "0 0 10 0\r\n10.5 0 20 0\r\n20.5 0 30 0\r\n";
    const std::string circles = "ci 0 0 5\r\nci 20 0 5\r\nci 40 0 5\r\n";
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> contents;  // FILE's bytes; none: there is no FILE
        int code;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--min", "abc", "{F}"}, kTypicalDrawing, 3, "--min \"abc\" is not a number"},
        {{"--min", "", "{F}"}, kTypicalDrawing, 3, "--min \"\" is not a number"},
        {{"--min", "1,5", "{F}"}, kTypicalDrawing, 3, "--min \"1,5\" is not a number"},
        {{"--min", "0", "{F}"}, kTypicalDrawing, 3, "--min must be greater than 0"},
        {{"--max", "1.8e308", "{F}"}, kTypicalDrawing, 3, "--max \"1.8e308\" is out of range"},
        {{"--max", "-1e999", "{F}"}, kTypicalDrawing, 3, "--max \"-1e999\" is out of range"},
        {{"--max", std::string(100000, '9') + "x", "{F}"},
         kTypicalDrawing,
         3,
         "--max \"" + std::string(40, '9') + "...\" is not a number"},
        {{"--min", "5", "--max", " 1 ", "{F}"},
         kTypicalDrawing,
         3,
         "--max (1) must exceed --min (5)"},
        {{"--min", "-0", "{F}"}, kTypicalDrawing, 3, "--min must be greater than 0"},
        {{"--min", "0.00000000009", "{F}"},
         kTypicalDrawing,
         3,
         "--min (0.00000000009) must be at least 1E-10"},
        {{"--min", "-0.5", "--max", "2", "{F}"},
         kTypicalDrawing,
         3,
         "--min (-0.5) must not be negative: a gap is a length"},
        {{"--min", "0.1", "--max", "1 mm", "{F}"},
         kTypicalDrawing,
         3,
         "--max \"1 mm\" is not a number"},
        {{"--min", "0.1", "--max", "0", "{F}"}, kTypicalDrawing, 3, "--max must be greater than 0"},
        {{"--min", "0.1", "--max", "-1", "{F}"},
         kTypicalDrawing,
         3,
         "--max (-1) must not be negative: a gap is a length"},
        {{"--min", "5", "--max", "1", "{F}"},
         kTypicalDrawing,
         3,
         "--max (1) must exceed --min (5)"},
        {{"--min", "1", "--max", "1", "{F}"},
         kTypicalDrawing,
         3,
         "--max (1) must exceed --min (1)"},
        {{"--min", "1", "--max", "1.0000000001", "{F}"},
         kTypicalDrawing,
         3,
         "--max (1.0000000001) must exceed --min (1) by more than 1E-10"},
        {{"{F}"}, std::nullopt, 4, "cannot read {F}: no such file"},
        {{"{D}"}, std::nullopt, 4, "cannot read {D}: it is a folder"},
        {{"{F}"},
         circles,
         3,
         "{F} holds no line or arc to fill (read: 0 lines, 3 circles, 0 arcs)"},
        {{"{F}"},
         "ci 0 0 5\r\n",
         3,
         "{F} holds no line or arc to fill (read: 0 lines, 1 circle, 0 arcs)"},
        {{"{F}"}, "", 3, "{F} holds no line or arc to fill (read: 0 lines, 0 circles, 0 arcs)"},
        {{"--output", "{F}", "{F}"}, kTypicalDrawing, 2, "--output {F} is the same file as {F}"},
        {{"--output", "{D}/./JWC_TEMP.TXT", "{F}"},
         kTypicalDrawing,
         2,
         "--output {D}/./JWC_TEMP.TXT is the same file as {F}"},
        {{"--svg", "{F}", "{F}"}, kTypicalDrawing, 2, "--svg {F} is the same file as {F}"},
        {{"--svg", "{O}", "--output", "{O}", "{F}"},
         kTypicalDrawing,
         2,
         "--svg {O} is the same file as --output {O}"},
        {{"--svg", "{F}", "{F}"}, std::nullopt, 2, "--svg {F} is the same file as {F}"},
        {{"{F}"}, kTypicalDrawing, 0, "1 gap segment written over {F}"},
        {{"--output", "{O}", "{F}"}, kTypicalDrawing, 0, "1 gap segment written to {O}"},
        {{"--svg", "{S}", "{F}"},
         kTypicalDrawing,
         0,
         "1 gap segment written over {F}; 2 ends still open; picture written to {S}"},
        {{"--min", "0.1", "{F}"}, two_gaps, 0, "2 gap segments written over {F}"},
        {{"--min", "0.9", "{F}"}, two_gaps, 0, "0 gap segments written over {F}"},
    };
    const auto fill = [&](std::string text) {
        for (const auto& [mark, path] :
             {std::pair{"{F}", file.string()}, std::pair{"{D}", folder.string()},
              std::pair{"{O}", (folder / "out.txt").string()},
              std::pair{"{S}", (folder / "gaps.svg").string()}}) {
            for (size_t at; (at = text.find(mark)) != std::string::npos;) {
                text.replace(at, 3, path);
            }
        }
        return text;
    };
    for (const Case& c : cases) {
        std::vector<std::string> args;
        for (const std::string& arg : c.args) args.push_back(fill(arg));
        SCOPED_TRACE(::testing::PrintToString(args));
        fs::remove_all(folder);
        fs::create_directories(folder);
        if (c.contents) WriteBytes(file, *c.contents);
        EXPECT_EQ(Run(args), c.code);
        EXPECT_EQ(err.str(), "gapfill: " + fill(c.message) + "\n");
        EXPECT_EQ(out.str(), "");
        if (c.code == 0) continue;
        if (c.contents) {
            EXPECT_EQ(ReadBytes(file), *c.contents);
        }
        EXPECT_EQ(fs::exists(file), c.contents.has_value());
        EXPECT_FALSE(fs::exists(folder / "out.txt"));
        EXPECT_FALSE(fs::exists(folder / "gaps.svg"));
    }
}

// The dialog's texts are g513's own: nothing the command prints is in Japanese.
TEST_F(GapfillCommand, SpeaksOnlyEnglish) {
    WriteBytes(file, kTypicalDrawing);
    const std::vector<std::vector<std::string>> runs = {
        {"--help"}, {file.string()}, {"--min", "x", file.string()}, {"--stats", file.string()}};
    for (const auto& args : runs) {
        Run(args);
        for (const std::string& text : {out.str(), err.str()}) {
            EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x80;
            })) << text;
        }
    }
}

// Reading FILE needs its permission; root has it always, so the check runs as another user
// (a POSIX check: the Windows build's tests skip it).
#ifndef _WIN32
TEST_F(GapfillCommand, UnreadableFileIsNamedWithTheSystemsReason) {
    WriteBytes(file, kTypicalDrawing);
    fs::permissions(file, fs::perms::none);
    testing::AsUnprivilegedUser([&] {
        const int code = Run({file.string()});
        return code == 4 &&
               err.str() == "gapfill: cannot read " + file.string() + ": Permission denied\n";
    });
    fs::permissions(file, fs::perms::owner_read);
    EXPECT_EQ(ReadBytes(file), kTypicalDrawing);
}
#endif

TEST_F(GapfillCommand, HelpNamesEveryOptionItsDefaultTheExitCodesAndExamples) {
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_EQ(err.str(), "");
    const std::string help = out.str();
    EXPECT_EQ(help.rfind("usage: gapfill ", 0), 0u);
    for (const char* part : {"FILE ",
                             "--min TEXT",
                             "(default 0.000001)",
                             "--max TEXT",
                             "(default 1)",
                             "file's own units",
                             "--output PATH",
                             "the response replaces FILE",
                             "--svg PATH",
                             "--algorithm indexed|reference",
                             "(default indexed)",
                             "--stats",
                             "milliseconds",
                             "--quiet",
                             "--help",
                             "--version",
                             "Exit codes",
                             "  0  ",
                             "  2  ",
                             "  3  ",
                             "  4  ",
                             "Examples:",
                             "gapfill --min 0.1 --max 5 JWC_TEMP.TXT",
                             "gapfill --max 2 --output filled.txt --svg gaps.svg drawing.txt"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(help.find('\t'), std::string::npos);
}

TEST_F(GapfillCommand, VersionIsTheProjectsVersion) {
    EXPECT_EQ(Run({"--version"}), 0);
    EXPECT_EQ(out.str(), std::string("gapfill ") + G513_VERSION + "\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(Run({"--version=1"}), 2);
}

// Blanks before or after a bound are both ignored, as a user who types them means the number.
TEST_F(GapfillCommand, BlanksAroundABoundAreIgnored) {
    WriteBytes(file, kTypicalDrawing);
    EXPECT_EQ(Run({"--quiet", "--min", " 0.1", "--max", "1 ", file.string()}), 0) << err.str();
    EXPECT_EQ(ReadBytes(file), kTypicalResponse);
}

TEST_F(GapfillCommand, UsageErrorsWriteNothing) {
    WriteBytes(file, kTypicalDrawing);
    const std::vector<std::vector<std::string>> cases = {
        {},
        {file.string(), file.string()},
        {"--bogus", file.string()},
        {file.string(), "--min"},
        {"--algorithm", "fast", file.string()},
        {"--output", "", file.string()},
        {"--quiet=yes", file.string()},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.empty() ? "no arguments" : args[0]);
        EXPECT_EQ(Run(args), 2);
        EXPECT_TRUE(err.str().starts_with("gapfill: ")) << err.str();
        EXPECT_TRUE(err.str().ends_with("Try 'gapfill --help' for more.\n")) << err.str();
        EXPECT_EQ(ReadBytes(file), kTypicalDrawing);
    }
}

TEST_F(GapfillCommand, OptionsTakeInlineValuesAndDashDashEndsThem) {
    const fs::path odd = folder / "-odd.txt";
    WriteBytes(odd, kTypicalDrawing);
    EXPECT_EQ(Run({"--min=0.1", "--max=1", "--", odd.string()}), 0);
    EXPECT_EQ(ReadBytes(odd), kTypicalResponse);
}

TEST_F(GapfillCommand, UnwritableResponseIsNamedAndNothingIsWritten) {
    WriteBytes(file, kTypicalDrawing);
    const fs::path response = folder / "missing" / "answer.txt";
    const fs::path picture = folder / "picture.svg";
    EXPECT_EQ(Run({"--output", response.string(), "--svg", picture.string(), file.string()}), 4);
    EXPECT_NE(err.str().find(response.string()), std::string::npos);
    EXPECT_FALSE(fs::exists(response));
    EXPECT_FALSE(fs::exists(picture));
    EXPECT_EQ(ReadBytes(file), kTypicalDrawing);
}

TEST_F(GapfillCommand, UnwritablePictureStopsBeforeTheResponse) {
    WriteBytes(file, kTypicalDrawing);
    const fs::path picture = folder / "missing" / "picture.svg";
    EXPECT_EQ(Run({"--svg", picture.string(), file.string()}), 4);
    EXPECT_NE(err.str().find(picture.string()), std::string::npos);
    EXPECT_EQ(ReadBytes(file), kTypicalDrawing);
}

// The number of times `what` occurs in `text`.
size_t Occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The path data of the part of the picture that draws the marks of one colour.
std::string GroupOf(const std::string& svg, const std::string& colour) {
    const size_t begin = svg.find("<g fill=\"none\" stroke=\"" + colour + "\"");
    if (begin == std::string::npos) return {};
    const std::string group = svg.substr(begin, svg.find("</g>", begin) - begin);
    std::string data;
    for (size_t at = 0; (at = group.find(" d=\"", at)) != std::string::npos;) {
        at += 4;
        data += group.substr(at, group.find('"', at) - at);
    }
    return data;
}

TEST_F(GapfillCommand, PictureShowsTheSelectionNewSegmentsOpenEndsAndATitleBlock) {
    // A gap filled between the lines; open: the first line's start, the second's end (the
    // circle is 5 away) and both ends of the arc.
    const fs::path plan = folder / "plan & <notes>.txt";
    WriteBytes(plan,
               "\xEF\xBB\xBF"
               "0 0 10 0\r\n10.5 0 20 0\r\nci 30 0 5\r\nci 0 20 4 0 90 0.5 30\r\n");
    const fs::path picture = folder / "picture.svg";
    EXPECT_EQ(Run({"--min", "1e-4", "--svg", picture.string(), plan.string()}), 0);
    const std::string svg = ReadBytes(picture);
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    // The selection: two lines, the circle as two half turns and the arc as one piece.
    const std::string selection = GroupOf(svg, "#8c8c8c");
    EXPECT_EQ(Occurrences(selection, "l"), 2u);
    EXPECT_EQ(Occurrences(selection, "a"), 3u);
    // One new segment, 14 pixels long: not ringed; four ends ringed, two half turns each.
    const std::string segments = GroupOf(svg, "#e0102a");
    EXPECT_EQ(Occurrences(segments, "l"), 1u);
    EXPECT_EQ(Occurrences(segments, "a"), 0u);
    EXPECT_EQ(Occurrences(GroupOf(svg, "#1f5fd1"), "a"), 8u);
    // The selection first, then the open ends, and the new segments on top.
    EXPECT_LT(svg.find("#8c8c8c"), svg.find("#1f5fd1"));
    EXPECT_LT(svg.find("#1f5fd1"), svg.find("#e0102a"));
    // The title block: the file (its markup escaped), the bounds as given, the legend with the
    // counts and a scale bar of a round length (the drawing is about 33 units across: 5 units).
    const std::string escaped = (folder / "plan &amp; &lt;notes&gt;.txt").string();
    EXPECT_NE(svg.find(">" + escaped + "</text>"), std::string::npos);
    EXPECT_NE(svg.find("shortest gap 1e-4, longest gap 1"), std::string::npos);
    EXPECT_NE(svg.find(">1 new segment</text>"), std::string::npos);
    EXPECT_NE(svg.find(">a short one, ringed</text>"), std::string::npos);
    EXPECT_NE(svg.find(">4 ends still open</text>"), std::string::npos);
    EXPECT_NE(svg.find(">5</text>"), std::string::npos);
    EXPECT_NE(svg.find(">drawing units</text>"), std::string::npos);
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
}

// Coordinates near the largest double: the extent and the scale are worked out without
// overflow, and the picture has finite dimensions.
TEST_F(GapfillCommand, PictureOfHugeFiniteCoordinatesHasFiniteDimensions) {
    for (const char* drawing :
         {"0 0 1 0\r\nci 0 0 1e308\r\n", "0 0 1 0\r\n1e308 1e308 -1e308 -1e308\r\n",
          "0 0 1 0\r\nci 0 0 1 0 360 1e308 0\r\n",
          "-1.7e308 0 1.7e308 0\r\n0 -1.7e308 0 1.7e308\r\n"}) {
        WriteBytes(file, drawing);
        const fs::path picture = folder / "huge.svg";
        ASSERT_EQ(Run({"--svg", picture.string(), "--output", (folder / "o.txt").string(),
                       file.string()}),
                  0)
            << drawing;
        const std::string svg = ReadBytes(picture);
        for (const char* dimension : {" width=\"", " height=\""}) {
            const size_t at = svg.find(dimension);
            ASSERT_NE(at, std::string::npos);
            const double value = std::strtod(svg.c_str() + at + std::strlen(dimension), nullptr);
            EXPECT_TRUE(std::isfinite(value) && value > 0) << drawing << dimension << value;
        }
        std::string lower = svg;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(lower.find("nan"), std::string::npos) << drawing;
        EXPECT_EQ(lower.find("inf"), std::string::npos) << drawing;
    }
}

// The ends still open are counted when the picture or the figures ask for them, and then the
// closing line names them when there are any.
TEST_F(GapfillCommand, ClosingLineCountsTheEndsStillOpenWhenTheyWereLookedFor) {
    const std::string square = "0 0 10 0\r\n10 0 10 10\r\n10 10 0 10\r\n0 10 0 0.5\r\n";
    const std::string on_circle = "ci 0 0 5\r\n5 0 10 0\r\n";
    struct Case {
        std::string drawing;
        std::vector<std::string> options;
        std::string closing;
    };
    const std::vector<Case> cases = {
        {kTypicalDrawing, {}, "1 gap segment written over {F}"},
        {kTypicalDrawing, {"--stats"}, "1 gap segment written over {F}; 2 ends still open"},
        {on_circle, {"--stats"}, "0 gap segments written over {F}; 1 end still open"},
        {square, {"--svg", "{S}"}, "1 gap segment written over {F}; picture written to {S}"},
    };
    for (const Case& c : cases) {
        WriteBytes(file, c.drawing);
        std::vector<std::string> args;
        const std::string svg = (folder / "gaps.svg").string();
        for (const std::string& o : c.options) args.push_back(o == "{S}" ? svg : o);
        args.push_back(file.string());
        EXPECT_EQ(Run(args), 0);
        std::string expected = c.closing;
        expected.replace(expected.find("{F}"), 3, file.string());
        if (const size_t s = expected.find("{S}"); s != std::string::npos) {
            expected.replace(s, 3, svg);
        }
        const std::string text = err.str();
        EXPECT_EQ(text.substr(text.rfind("gapfill: ")), "gapfill: " + expected + "\n");
    }
}

// The demo's drawing keeps showing gaps filled at corners, breaks, a door arc, a door leaf and
// the round column, and gaps beyond the longest one left open.
TEST_F(GapfillCommand, SampleFloorPlanFillsItsShortGapsOnly) {
    fs::copy_file(fs::path(G513_EXAMPLES_DIR) / "floor_plan.txt", file);
    EXPECT_EQ(Run({"--quiet", file.string()}), 0);
    EXPECT_EQ(ReadBytes(file),
              "\xEF\xBB\xBF"
              "bz\r\nlg0\r\nly2\r\nlc5\r\nlt1\r\n"
              "119.3 0 120 0.4\r\n85.5 80 85 80\r\n70 80 70 79.4\r\n70 60.4 70 60\r\n"
              "40 21.8 39.9999999999998 21.5\r\n50 8.7 50 9\r\n");
}

// Each response of a real drawing must read back as an exchange file holding exactly the
// segments written, and both search kinds must give the same bytes.
TEST_F(GapfillCommand, EveryRealDrawingGivesAValidResponse) {
    int drawings = 0;
    for (const auto& entry : fs::directory_iterator(G513_CORPUS_DIR)) {
        if (entry.path().filename() == "README.md") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++drawings;
        const fs::path reference = folder / "reference.txt";
        const fs::path indexed = folder / "indexed.txt";
        ASSERT_EQ(Run({"--min", "0.1", "--max", "5", "--quiet", "--stats", "--algorithm",
                       "reference", "--output", reference.string(), entry.path().string()}),
                  0)
            << err.str();
        const std::string stats = err.str();
        ASSERT_EQ(Run({"--min", "0.1", "--max", "5", "--quiet", "--output", indexed.string(),
                       entry.path().string()}),
                  0);
        EXPECT_EQ(ReadBytes(reference), ReadBytes(indexed));

        TJGdata back;
        ASSERT_EQ(back.OpenTempFile(reference.string()), platform::ReadResult::ok);
        EXPECT_TRUE(back.Zusun);
        EXPECT_EQ(back.EntN(), back.EntLineN());  // nothing but line segments
        const size_t at = stats.find("written: ");
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(back.EntLineN(), std::stoi(stats.substr(at + 9)));
        for (const TEntLine& l : back.EntLine) {
            const double length = std::hypot(l.x2 - l.x1, l.y2 - l.y1);
            EXPECT_GE(length, 0.1 - 1e-9);
            EXPECT_LE(length, 5 + 1e-9);
        }
    }
    EXPECT_GE(drawings, 29);
}

// The responses as the build before the reading and writing were rebuilt for speed saved them
// (tests/fixtures/responses), byte for byte, whatever the encoding of the exchange file: the
// real drawings, one after another in one file, and two generated drawings of compact and of
// full-precision numbers.
TEST_F(GapfillCommand, ResponsesKeepTheirBytesInEveryEncoding) {
    // Runs gapfill with `args` on `text` written in each of the four encodings and expects the
    // response `ansi` (in the ANSI code page), or the same bytes behind the UTF-8 mark for the
    // file that has that mark.
    const auto expect_in_every_encoding = [this](const std::string& text,
                                                 std::vector<std::string> args,
                                                 const std::string& ansi) {
        const fs::path response = folder / "response.txt";
        args.insert(args.end(), {"--quiet", "--output", response.string(), file.string()});
        for (const TextEncoding encoding : {TextEncoding::ansi, TextEncoding::utf8_bom,
                                            TextEncoding::utf16le_bom, TextEncoding::utf16be_bom}) {
            SCOPED_TRACE(bench::EncodingName(encoding));
            WriteBytes(file, bench::EncodeDrawing(text, encoding));
            ASSERT_EQ(Run(args), 0);
            const std::string mark = encoding == TextEncoding::utf8_bom ? "\xEF\xBB\xBF" : "";
            EXPECT_TRUE(ReadBytes(response) == mark + ansi);
        }
    };
    const fs::path fixtures = fs::path(G513_FIXTURES_DIR) / "responses";
    const std::string corpus = ReadBytes(fixtures / "corpus_min_0.1_max_5.txt");
    int drawings = 0;
    for (size_t at = corpus.find("== "); at != std::string::npos; ++drawings) {
        const size_t name_end = corpus.find("\r\n", at);
        const std::string name = corpus.substr(at + 3, name_end - at - 3);
        const size_t next = corpus.find("== ", name_end);
        SCOPED_TRACE(name);
        const std::string text = DecodeText(ReadBytes(fs::path(G513_CORPUS_DIR) / name)).utf8;
        expect_in_every_encoding(text, {"--min", "0.1", "--max", "5"},
                                 corpus.substr(name_end + 2, next - name_end - 2));
        at = next;
    }
    EXPECT_GE(drawings, 29);

    using Numbers = bench::DrawingOptions::Numbers;
    for (const auto& [numbers, fixture] : {std::pair{Numbers::full, "full_precision_drawing.txt"},
                                           std::pair{Numbers::compact, "compact_drawing.txt"}}) {
        SCOPED_TRACE(fixture);
        bench::DrawingOptions o = bench::SpreadDrawing(3000, 10, 2019);
        o.utf8_mark = true;  // and so a layer group named in Japanese
        o.numbers = numbers;
        const std::string text = bench::GenerateDrawing(o).substr(3);
        expect_in_every_encoding(text, {}, ReadBytes(fixtures / fixture));
    }
}

}  // namespace
}  // namespace g513
