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
#include "exchange/jgdata.h"
#include "geometry/conversions.h"
#include "support/files.h"
#ifndef _WIN32
#include "dxf/ezdxf_tool.h"
#endif

namespace g513 {
namespace {

namespace fs = std::filesystem;

using testing::ReadBytes;

struct Bounds {
    const char* min;
    const char* max;
};
constexpr Bounds kBounds[] = {{"0.000001", "1"}, {"0.1", "5"}};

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
    jg.FullPrecision = true;
    for (const TEntLine& l : d.elements.lines) jg.S_Line(l.x1, l.y1, l.x2, l.y2);
    for (const TEntCircle& c : d.elements.circles) jg.S_Circle(c.cx, c.cy, c.cr);
    for (const TEntArc& a : d.elements.arcs) jg.S_Arc(a.cx, a.cy, a.cr, a.sa, a.ea, a.he, a.ka);
    ASSERT_TRUE(jg.SaveTempFile(file.string()));
}

// The exchange file reads back into the tables the DXF reader built, to the bit.
void ExpectSameTables(const dxf::Drawing& d, const fs::path& file) {
    TJGdata jg;
    ASSERT_EQ(jg.OpenTempFile(file.string()), platform::ReadResult::ok);
    ASSERT_EQ(jg.EntLine.size(), d.elements.lines.size());
    ASSERT_EQ(jg.EntCirc.size(), d.elements.circles.size());
    ASSERT_EQ(jg.EntArc.size(), d.elements.arcs.size());
    for (std::size_t k = 0; k < jg.EntLine.size(); ++k) {
        const TEntLine &a = jg.EntLine[k], &b = d.elements.lines[k];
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
    testing::ScratchFolder folder{testing::ScratchFolder::Place::memory};
};

// For every fixture and bounds: gapfill on the drawing, and gapfill on its tables as an
// exchange file, write the same segments; and the drawing without them is the input.
TEST_F(GapfillOnDxf, SameSegmentsAsTheExchangeFileAndTheInputKeptByteForByte) {
    int segments = 0;
    for (const fs::path& fixture : testing::ReadableDxfFixtures()) {
        const std::string input = ReadBytes(fixture);
        const dxf::Drawing drawing = testing::ReadDrawing(input);
        const fs::path exchange = folder.File("JWC_TEMP.TXT");
        WriteExchangeFile(drawing, exchange);
        ExpectSameTables(drawing, exchange);
        for (const Bounds& b : kBounds) {
            SCOPED_TRACE(fixture.filename().string() + " " + b.min + " " + b.max);
            const std::string response = folder.File("response.txt");
            const std::string output = folder.File("output.dxf");
            const int exchange_code = Gapfill(
                {"--quiet", "--min", b.min, "--max", b.max, "--output", response, exchange});
            const int dxf_code = Gapfill(
                {"--quiet", "--min", b.min, "--max", b.max, "--output", output, fixture.string()});
            ASSERT_EQ(dxf_code, exchange_code);
            if (dxf_code != 0) continue;
            const std::string written = ReadBytes(output);
            const std::vector<dxf::LineSegment> added = testing::LinesOnLayer(written, "GAPFILL");
            std::vector<std::string> commands;
            for (const dxf::LineSegment& s : added) commands.push_back(AsLineCommand(s));
            EXPECT_EQ(commands, LineCommands(ReadBytes(response)));
            EXPECT_EQ(testing::WithoutAddedRecords(written, input, "GAPFILL"), input);
            testing::ExpectFreshHandles(written, input);
            segments += static_cast<int>(added.size());
        }
    }
    EXPECT_GT(segments, 500);
}

#ifndef _WIN32
TEST_F(GapfillOnDxf, EzdxfReadsEveryOutputWithTheNewLinesOnTheirLayer) {
    const std::string python = testing::PythonWithEzdxf();
    if (python.empty()) {
        GTEST_SKIP() << "ezdxf is not installed (Debian python3-ezdxf): the outputs are not "
                        "read by an independent reader";
    }
    std::vector<std::string> arguments = {"GAPFILL"};
    int n = 0;
    for (const fs::path& fixture : testing::ReadableDxfFixtures()) {
        const std::string output = folder.File(std::to_string(n) + ".dxf");
        const std::string expected = folder.File(std::to_string(n) + ".txt");
        ++n;
        ASSERT_EQ(Gapfill({"--quiet", "--max", "5", "--output", output, fixture.string()}), 0)
            << fixture;
        std::ostringstream lines;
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
    EXPECT_EQ(status, 0) << report;
    EXPECT_EQ(report.find("fail"), std::string::npos) << report;
}
#endif

}  // namespace
}  // namespace g513
