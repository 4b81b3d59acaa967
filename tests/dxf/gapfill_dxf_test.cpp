// SPDX-License-Identifier: MIT
// gapfill on DXF drawings, over every fixture: the same engine (the tables the DXF reader built,
// written as an exchange file by the library's writer, give through gapfill the very segments
// the DXF run added); the input's bytes kept (the output without the added records is the input
// byte for byte); and ezdxf reading every output, its auditor content and the new lines where
// they belong.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/gapfill_main.h"
#include "dxf/dxf_fixtures.h"
#include "dxf/dxf_output.h"
#include "dxf/dxf_text.h"
#include "exchange/jgdata.h"
#include "support/files.h"
#include "text/conversions.h"
#ifndef _WIN32
#include "dxf/ezdxf_tool.h"
#endif

namespace g513 {
namespace {

namespace fs = std::filesystem;

using testing::ReadBytes;

// Runs gapfill inside the test process and checks its exit codes, messages and files. The main
// test gives it the same geometry twice, as a DXF drawing and as an exchange file, and compares
// the added segments as text; the others cover ezdxf's view of the outputs, options and messages,
// layer names, line ends, the handle seed and writing in place. Added lines are found by their
// layer, GAPFILL unless --layer-name gives another. The bounds are kept as text because they are
// passed on as arguments.
struct Bounds {
    const char* min;
    const char* max;
};
constexpr Bounds kBounds[] = {{"0.000001", "1"}, {"0.1", "5"}};

// What the run writes to its output stream is dropped; `messages` gets the error stream, and the
// exit code is returned.
int Gapfill(const std::vector<std::string>& args, std::string* messages = nullptr) {
    std::ostringstream out, err;
    const int code = RunGapfill(args, out, err);
    if (messages) *messages = err.str();
    return code;
}

// The line commands of an exchange response: its lines of four numbers.
std::vector<std::string> LineCommands(const std::string& response) {
    std::vector<std::string> commands;
    std::istringstream lines(response);
    for (std::string line; std::getline(lines, line);) {
        // getline leaves the "\r" of a CRLF line end in place; it has to go, since AsLineCommand
        // makes texts without one.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string word;
        int numbers = 0;
        bool all = true;
        while (words >> word) {
            double ignored;
            all = all && ReadReal(word, ignored);
            ++numbers;
        }
        // Both conditions are needed: an empty line leaves `all` true with no numbers, and a line
        // with a word among its numbers makes `all` false. "0 0 10 0" counts.
        if (all && numbers == 4) commands.push_back(line);
    }
    return commands;
}

// A segment as the exchange response writes it.
std::string AsLineCommand(const dxf::LineSegment& s) {
    return RealToText(s.x1) + " " + RealToText(s.y1) + " " + RealToText(s.x2) + " " +
           RealToText(s.y2);
}

// The tables written as an exchange file by the library's writer, with every number in full.
void WriteExchangeFile(const dxf::Drawing& d, const fs::path& file) {
    TJGdata jg;
    // This must be set before anything is written, as rounded numbers would not read back equal in
    // ExpectSameTables.
    jg.FullPrecision = true;
    // Elements go out in table order, kind by kind, so that they can be matched by index after
    // reading back.
    for (const TEntLine& l : d.elements.lines) jg.S_Line(l.x1, l.y1, l.x2, l.y2);
    for (const TEntCircle& c : d.elements.circles) jg.S_Circle(c.cx, c.cy, c.cr);
    for (const TEntArc& a : d.elements.arcs) jg.S_Arc(a.cx, a.cy, a.cr, a.sa, a.ea, a.he, a.ka);
    ASSERT_TRUE(jg.SaveTempFile(file.string()));
}

// The exchange file reads back into the tables the DXF reader built, to the bit.
void ExpectSameTables(const dxf::Drawing& d, const fs::path& file) {
    TJGdata jg;
    ASSERT_EQ(jg.OpenTempFile(file.string()), platform::ReadResult::ok);
    // The counts are asserted first, because the loops below index the drawing's tables by the
    // sizes of the tables read back.
    ASSERT_EQ(jg.EntLine.size(), d.elements.lines.size());
    ASSERT_EQ(jg.EntCirc.size(), d.elements.circles.size());
    ASSERT_EQ(jg.EntArc.size(), d.elements.arcs.size());
    for (std::size_t k = 0; k < jg.EntLine.size(); ++k) {
        const TEntLine &a = jg.EntLine[k], &b = d.elements.lines[k];
        // Plain equality is meant here: a tolerance would hide a number that changed on its way
        // through the text.
        EXPECT_TRUE(a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2) << "line " << k;
    }
    for (std::size_t k = 0; k < jg.EntCirc.size(); ++k) {
        const TEntCircle &a = jg.EntCirc[k], &b = d.elements.circles[k];
        EXPECT_TRUE(a.cx == b.cx && a.cy == b.cy && a.cr == b.cr) << "circle " << k;
    }
    for (std::size_t k = 0; k < jg.EntArc.size(); ++k) {
        const TEntArc &a = jg.EntArc[k], &b = d.elements.arcs[k];
        EXPECT_TRUE(a.cx == b.cx && a.cy == b.cy && a.cr == b.cr && a.sa == b.sa && a.ea == b.ea &&
                    a.he == b.he && a.ka == b.ka)
            << "arc " << k;
    }
}

class GapfillOnDxf : public ::testing::Test {
  protected:
    // GoogleTest makes a new object for each test, so each test starts with a folder of its own.
    testing::ScratchFolder folder{testing::ScratchFolder::Place::memory};
};

// For every fixture and bounds: gapfill on the drawing, and gapfill on its tables as an
// exchange file, write the same segments; and the drawing without them is the input.
TEST_F(GapfillOnDxf, SameSegmentsAsTheExchangeFileAndTheInputKeptByteForByte) {
    int segments = 0;
    for (const fs::path& fixture : testing::ReadableDxfFixtures()) {
        const std::string input = ReadBytes(fixture);
        const dxf::Drawing drawing = testing::ReadDrawing(input);
        const std::string exchange = folder.File("JWC_TEMP.TXT");
        WriteExchangeFile(drawing, exchange);
        // This comes before the runs: if the tables had changed on the way, a difference in the
        // segments would say nothing about the filling.
        ExpectSameTables(drawing, exchange);
        for (const Bounds& b : kBounds) {
            SCOPED_TRACE(fixture.filename().string() + " " + b.min + " " + b.max);
            const std::string response = folder.File("response.txt");
            const std::string output = folder.File("output.dxf");
            const int exchange_code = Gapfill(
                {"--quiet", "--min", b.min, "--max", b.max, "--output", response, exchange});
            const int dxf_code = Gapfill(
                {"--quiet", "--min", b.min, "--max", b.max, "--output", output, fixture.string()});
            // The codes need only be equal, not 0, as both runs may rightly find nothing to write
            // for a fixture.
            ASSERT_EQ(dxf_code, exchange_code);
            // Without this, the output of an earlier round, which has the same name, would be read
            // as if it were this one's.
            if (dxf_code != 0) continue;
            const std::string written = ReadBytes(output);
            // A fixture must have no LINE of its own on GAPFILL, or that line would be taken for
            // an added one here and cut from the output below.
            const std::vector<dxf::LineSegment> added = testing::LinesOnLayer(written, "GAPFILL");
            std::vector<std::string> commands;
            for (const dxf::LineSegment& s : added) commands.push_back(AsLineCommand(s));
            // The texts must match in number, order and every digit.
            EXPECT_EQ(commands, LineCommands(ReadBytes(response)));
            EXPECT_EQ(testing::WithoutAddedRecords(written, input, "GAPFILL"), input);
            testing::ExpectFreshHandles(written, input);
            segments += static_cast<int>(added.size());
        }
    }
    // The sum runs over all fixtures and both bounds, and keeps the test from passing when hardly
    // any gap was filled.
    EXPECT_GT(segments, 500);
}

#ifndef _WIN32
TEST_F(GapfillOnDxf, EzdxfReadsEveryOutputWithTheNewLinesOnTheirLayer) {
    const std::string python = testing::PythonWithEzdxf();
    if (python.empty()) {
        GTEST_SKIP() << "ezdxf is not installed (Debian python3-ezdxf): the outputs are not "
                        "read by an independent reader";
    }
    // The script's arguments are the layer, then three paths for each fixture: the input, the
    // output and the list of expected lines.
    std::vector<std::string> arguments = {"GAPFILL"};
    int n = 0;
    for (const fs::path& fixture : testing::ReadableDxfFixtures()) {
        // Numbered names keep the files of every fixture in place until the script reads them all
        // after the loop.
        const std::string output = folder.File(std::to_string(n) + ".dxf");
        const std::string expected = folder.File(std::to_string(n) + ".txt");
        ++n;
        // Every readable fixture must give an output here, unlike in the test above, where a code
        // other than 0 is let through.
        ASSERT_EQ(Gapfill({"--quiet", "--max", "5", "--output", output, fixture.string()}), 0)
            << fixture;
        std::ostringstream lines;
        // With 17 significant digits a double goes through text and back unchanged.
        lines.precision(17);
        for (const dxf::LineSegment& s : testing::LinesOnLayer(ReadBytes(output), "GAPFILL")) {
            lines << s.x1 << " " << s.y1 << " " << s.x2 << " " << s.y2 << "\n";
        }
        ASSERT_TRUE(testing::WriteBytes(expected, lines.str()));
        arguments.insert(arguments.end(), {fixture.string(), output, expected});
    }
    int status = 0;
    const std::string report =
        testing::RunEzdxfScript(python, "ezdxf_audit.py", arguments, &status);
    // A script that could not be started or was ended by a signal gives -1 and fails here too.
    EXPECT_EQ(status, 0) << report;
    EXPECT_EQ(report.find("fail"), std::string::npos) << report;
}
#endif

// The options of DXF drawings and the messages about them, word for word; {F} stands for FILE,
// {O} for the output. Nothing is written unless the code is 0.
TEST_F(GapfillOnDxf, OptionsAndMessagesOfDrawings) {
    using namespace testing::dxf_text;
    // With nothing but a TEXT there is no line or arc to fill, which gives code 3.
    const std::string text_only = Drawing(Group(0, "TEXT") + Group(1, "note"));
    // Two lines with a gap of 0.5 between them. The cases that use this text all end with code 2,
    // so the gap is never filled.
    const std::string exchange = "0 0 10 0\r\n10.5 0 20 0\r\n";
    // `args` and `message` may hold the marks {F} and {O}; `contents` is what FILE holds before
    // the run. `message` leaves out the leading "gapfill: " and the line end, which the check
    // adds.
    struct Case {
        std::vector<std::string> args;
        std::string contents;
        int code;
        std::string message;
    };
    // Code 2 stands for options that don't fit, 3 for nothing to fill and 4 for a drawing that is
    // refused. The empty item in "WALLS,,ICE" is passed over. A bad --layer-name is reported even
    // for an exchange file, so the name is checked before the kind of file.
    const std::vector<Case> cases = {
        {{"--layers", "WALLS", "{F}"},
         exchange,
         2,
         "--layers and --layer-name apply to DXF drawings, and {F} is an exchange file"},
        {{"--layer-name", "NEW", "{F}"},
         exchange,
         2,
         "--layers and --layer-name apply to DXF drawings, and {F} is an exchange file"},
        {{"--layers", "WALLS,,ICE", "{F}"},
         ReadBytes(testing::DxfFixture("frozen_layer.dxf")),
         0,
         "3 gap segments written to {O}"},
        {{"--layers", "WALLS,ROOF", "{F}"},
         ReadBytes(testing::DxfFixture("frozen_layer.dxf")),
         2,
         "--layers: {F} has no layer \"ROOF\""},
        {{"--layer-name", "a/b", "{F}"},
         exchange,
         2,
         "--layer-name \"a/b\": a layer name cannot hold control characters or any of < > / \\ "
         "\" : ; ? * | = `"},
        {{"--layer-name", "", "{F}"},
         exchange,
         2,
         "--layer-name \"\": a layer name cannot be empty"},
        {{"{F}"},
         text_only,
         3,
         "{F} holds no line or arc to fill (read: 0 lines, 0 circles, 0 arcs; 1 entity not "
         "considered: 1 TEXT)"},
        {{"{F}"},
         "AC1032\x01\x02\x03",
         4,
         "{F} is a DWG drawing; gapfill reads DXF (save the drawing as ASCII DXF)"},
        {{"{F}"},
         ReadBytes(testing::DxfFixture("binary_dxf_refused.dxf")),
         4,
         "{F} is a binary DXF drawing; gapfill reads DXF in its text form (save the drawing as "
         "ASCII DXF)"},
        {{"{F}"},
         ReadBytes(testing::DxfFixture("block_cycle.dxf")),
         4,
         "{F}: line 119: the block \"A\" inserts itself through \"B\""},
        {{"--max", "5", "{F}"},
         ReadBytes(testing::DxfFixture("librecad/elektro_battery__tp2.dxf")),
         0,
         "10 gap segments written to {O}; 3 entities not considered: 2 POINT, 1 HATCH"},
        {{"--max", "5", "{F}"},
         ReadBytes(testing::DxfFixture("downward_extrusion.dxf")),
         0,
         "7 gap segments written to {O}; 1 entity not considered: 1 out of the drawing's plane"},
    };
    const std::string file = folder.File("drawing.dxf");
    const std::string output = folder.File("output.dxf");
    const auto fill = [&](std::string text) {
        for (const auto& [mark, path] : {std::pair{"{F}", file}, std::pair{"{O}", output}}) {
            // Each mark is replaced until none is left, so the paths themselves must not contain
            // one, or the loop would not end.
            for (std::size_t at; (at = text.find(mark)) != std::string::npos;) {
                text.replace(at, 3, path);
            }
        }
        return text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Each case uses the same output path, so a file left by the last one would spoil the
        // check that nothing was written.
        fs::remove(output);
        ASSERT_TRUE(testing::WriteBytes(file, c.contents));
        // Giving --output in every case keeps the drawing from being written over, which the check
        // of its bytes below relies on.
        std::vector<std::string> args = {"--output", output};
        for (const std::string& arg : c.args) args.push_back(fill(arg));
        std::string messages;
        EXPECT_EQ(Gapfill(args, &messages), c.code);
        // The whole error stream is compared, so a further line would fail the case as well.
        EXPECT_EQ(messages, "gapfill: " + fill(c.message) + "\n");
        EXPECT_EQ(ReadBytes(file), c.contents);
        // Holds in both directions: a run that succeeds must write the file, and one that fails
        // must not leave any.
        EXPECT_EQ(fs::exists(output), c.code == 0);
    }
}

TEST_F(GapfillOnDxf, FiguresNameTheVersionUnitsAndWhatWasLeftOut) {
    const std::string file = testing::DxfFixture("ezdxf_r2018.dxf").string();
    std::string messages;
    // The figures go to the error stream, and --quiet does not hold them back.
    ASSERT_EQ(Gapfill({"--quiet", "--stats", "--output", folder.File("out.dxf"), file}, &messages),
              0);
    // Each text ends with its line end, so "not_considered: 1" can't match a count of 10.
    for (const char* line : {"dxf_version: AC1032\n", "units: millimeters\n", "not_considered: 1\n",
                             "not_considered_MTEXT: 1\n", "out_of_plane: 0\n", "hidden: 0\n",
                             "outside_layers: 0\n", "out_of_range: 0\n"}) {
        EXPECT_NE(messages.find(line), std::string::npos) << line << messages;
    }
    const std::string picture = folder.File("picture.svg");
    ASSERT_EQ(Gapfill({"--quiet", "--svg", picture, "--output", folder.File("out.dxf"), file}), 0);
    // The angle brackets make sure that the unit is the whole text of an SVG text element, not
    // just part of some other text.
    EXPECT_NE(ReadBytes(picture).find(">millimeters</text>"), std::string::npos);
}

// The new lines' layer: named by --layer-name, taken as it is where the drawing has it, and
// written as the drawing writes names: UTF-8 from R2007 on, \U+ escapes before.
TEST_F(GapfillOnDxf, TheNewLayerIsNamedAsTheDrawingNamesItsLayers) {
    const std::string output = folder.File("out.dxf");
    // `name` holds the bytes given to --layer-name and `spelt` those expected in the file: U+9699
    // is E9 9A 99 in UTF-8 and \U+9699 as an escape. `entry_added` is false where the drawing
    // already has the layer and must not get a second entry.
    const struct {
        const char* fixture;
        const char* name;
        const char* spelt;
        bool entry_added;
    } cases[] = {
        {"ezdxf_r2018.dxf", "\xE9\x9A\x99\xE9\x96\x93", "\xE9\x9A\x99\xE9\x96\x93", true},  // 隙間
        {"ezdxf_r12.dxf", "\xE9\x9A\x99\xE9\x96\x93", "\\U+9699\\U+9593", true},
        {"ezdxf_r2018.dxf", "walls", "walls", false},
        {"r12_without_handles.dxf", "GAPFILL", "GAPFILL", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " " + c.name);
        const fs::path fixture = testing::DxfFixture(c.fixture);
        ASSERT_EQ(Gapfill({"--quiet", "--max", "5", "--layer-name", c.name, "--output", output,
                           fixture.string()}),
                  0);
        const std::string written = ReadBytes(output);
        // An empty result would mean that the layer was spelt in another way or that no gap was
        // filled.
        EXPECT_FALSE(testing::LinesOnLayer(written, c.spelt).empty());
        const std::string input = ReadBytes(fixture);
        const std::string without = testing::WithoutAddedRecords(written, input, c.spelt);
        // Where the layer was there before, WithoutAddedRecords also cuts the drawing's own entry
        // for it, so its result can't equal the input.
        if (c.entry_added) {
            EXPECT_EQ(without, input);
        } else {
            // In its place, the first such text must stand at the same offset in both files, which
            // shows that nothing before it grew or shrank.
            EXPECT_EQ(written.find("LAYER\n  5\n"), input.find("LAYER\n  5\n"));
        }
    }
}

TEST_F(GapfillOnDxf, TheAddedRecordsEndTheirLinesAsTheFileDoes) {
    const std::string output = folder.File("out.dxf");
    // One drawing with CRLF line ends and one with plain LF, so that both ways are tried.
    for (const char* fixture : {"crlf_line_ends.dxf", "r12_without_handles.dxf"}) {
        const fs::path input = testing::DxfFixture(fixture);
        ASSERT_EQ(Gapfill({"--quiet", "--output", output, input.string()}), 0);
        const std::string written = ReadBytes(output);
        // The kind is taken from the input's bytes, not from the fixture's name.
        const bool crlf = ReadBytes(input).find("\r\n") != std::string::npos;
        std::size_t lf = 0, crlf_count = 0;
        for (std::size_t k = 0; k < written.size(); ++k) {
            if (written[k] != '\n') continue;
            ++lf;
            // Adds 1 when the byte before the line feed is a carriage return; k > 0 guards a line
            // feed at the very start.
            crlf_count += k > 0 && written[k - 1] == '\r';
        }
        // Either every line end is CRLF or none is, so one added record with the wrong kind is
        // enough to fail.
        EXPECT_EQ(crlf_count, crlf ? lf : 0) << fixture;
        // Shows that something was added; otherwise only copied line ends would have been counted.
        EXPECT_GT(written.size(), ReadBytes(input).size());
    }
}

// A seed written with leading zeros is replaced by a shorter one: the text after it moves left.
TEST_F(GapfillOnDxf, AHandleSeedOfLeadingZerosGivesWayToAShorterOne) {
    std::string input = ReadBytes(testing::DxfFixture("clockwise_bulge.dxf"));
    const std::string seed = "$HANDSEED\n  5\n30\n";
    const std::size_t at = input.find(seed);
    // The fixture must keep its seed of 30 in just this spelling, or there is nothing to replace.
    ASSERT_NE(at, std::string::npos);
    input.replace(at, seed.size(), "$HANDSEED\n  5\n0000000030\n");
    const std::string file = folder.File("zeros.dxf");
    ASSERT_TRUE(testing::WriteBytes(file, input));
    // No --output is given, so the drawing is written over and read back from the same path.
    ASSERT_EQ(Gapfill({"--quiet", file}), 0);
    const std::string written = ReadBytes(file);
    // Handles are hexadecimal: three new objects take 30, 31 and 32, and the seed becomes 33. Two
    // digits in place of ten move the rest of the file 8 bytes to the left.
    EXPECT_NE(written.find("$HANDSEED\n  5\n33\n"), std::string::npos);  // a layer, two lines
    // `input` is the changed text, so its ten digits are put back before the two are compared.
    EXPECT_EQ(testing::WithoutAddedRecords(written, input, "GAPFILL"), input);
}

TEST_F(GapfillOnDxf, InPlaceTheDrawingIsReplacedWhole) {
    const std::string file = folder.File("part.dxf");
    const std::string input = ReadBytes(testing::DxfFixture("mirrored_insert.dxf"));
    ASSERT_TRUE(testing::WriteBytes(file, input));
    std::string messages;
    // Without --quiet the run reports what it did, and says "over" as no other output was named.
    ASSERT_EQ(Gapfill({file}, &messages), 0);
    EXPECT_EQ(messages, "gapfill: 4 gap segments written over " + file + "\n");
    EXPECT_EQ(testing::LinesOnLayer(ReadBytes(file), "GAPFILL").size(), 4u);
    // The drawing must be the only file left in the folder, with no temporary file or backup
    // beside it.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"part.dxf"});
}

}  // namespace
}  // namespace g513
