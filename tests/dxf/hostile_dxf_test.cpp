// SPDX-License-Identifier: MIT
// Hostile DXF files: each ends with a clear message or a defined result, in bounded time and
// memory (the test program runs under a time limit, see CMakeLists.txt), and a file refused
// leaves nothing written. The big inputs are made here rather than kept as files.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/gapfill_main.h"
#include "dxf/dxf_fixtures.h"
#include "dxf/dxf_text.h"
#include "support/files.h"

namespace g513 {
namespace {

namespace fs = std::filesystem;
using namespace testing::dxf_text;

// Builds drawings in memory, runs the whole gapfill command on each and compares its exit code and
// standard error with what is expected. Cases lists the inputs as functions, so a big drawing
// exists only while its own turn lasts. The test at the end writes each one to the same scratch
// path, calls RunGapfill and looks for a fragment of text in the error stream. A nonzero code also
// requires that no output file exists and that the message names the input.
constexpr std::size_t kHundredMegabytes = 100 * 1000 * 1000;

// Fields are filled by position in Cases, so their order matters. The make function is called once
// per run of the loop, not when the list is built.
struct Hostile {
    std::string name;
    std::function<std::string()> make;
    int code;
    std::string message;  // a part of standard error; for code 0, of the figures of --stats
};

std::string BlockName(int k) {
    std::string name = "B";
    name += std::to_string(k);
    return name;
}

// `depth` blocks, each with a line and `copies` inserts of the next.
std::string NestedBlocks(int depth, int copies) {
    std::string blocks;
    for (int k = 0; k < depth; ++k) {
        std::string entities = Line(0, 0, 1, 0);
        for (int c = 0; k + 1 < depth && c < copies; ++c) {
            entities += Insert(BlockName(k + 1), 1.5, c * 2.0);
        }
        blocks += Block(BlockName(k), entities);
    }
    return Drawing(Insert("B0", 0, 0), blocks);
}

// In an INSERT, group 70 is the column count, 71 the row count and 45 the row spacing. The extra
// line at y = -1 stands outside the block, so rows that collapse into one give 1 + 1 = 2 lines.
std::string MultipleInsert(const std::string& rows, double row_step) {
    const std::string more = Group(70, "1") + Group(71, rows) + Group(45, row_step);
    return Drawing(Insert("ROW", 0, 0, more) + Line(0, -1, 5, -1), Block("ROW", Line(0, 0, 1, 0)));
}

// The fixture written by ezdxf at R2018, which has every section, cut in the middle of the
// section that begins with `name` (or, for "EOF", just before its EOF record).
std::string CutShort(const std::string& name) {
    const std::string whole = testing::ReadBytes(testing::DxfFixture("ezdxf_r2018.dxf"));
    if (name == "EOF") return whole.substr(0, whole.rfind("  0\nEOF"));
    const std::size_t begin = whole.find("SECTION\n  2\n" + name + "\n");
    const std::size_t end = whole.find("\nENDSEC\n", begin);
    // The cut falls just after a line break, so what is left ends with a whole line and the
    // refusal is about the missing end, not a half-written value.
    const std::size_t middle = whole.find('\n', (begin + end) / 2) + 1;
    return whole.substr(0, middle);
}

std::vector<Hostile> Cases() {
    std::vector<Hostile> cases;
    for (const char* section : {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"}) {
        // The lambda copies the pointer, which stays good after the loop because it points to a
        // string literal.
        cases.push_back({std::string("cut short in ") + section,
                         [section] { return CutShort(section); }, 4, "the file ends"});
    }
    cases.push_back({"cut short before EOF", [] { return CutShort("EOF"); }, 4,
                     "the file ends without its EOF record: it is cut short"});
    cases.push_back(
        {"a block that inserts itself",
         [] { return Drawing(Insert("SELF", 0, 0), Block("SELF", Insert("SELF", 1, 1))); }, 4,
         "line 51: the block \"SELF\" inserts itself"});
    // The newline in the expected figure keeps a longer number, such as 100000, from matching.
    cases.push_back(
        {"inserts nested 10,000 deep", [] { return NestedBlocks(10000, 1); }, 0, "lines: 10000\n"});
    cases.push_back({"inserts doubling 64 deep", [] { return NestedBlocks(64, 2); }, 4,
                     "this INSERT of block \"B0\" would take the drawing past 20000000 lines"});
    cases.push_back({"a multiple insert of a billion rows",
                     [] { return MultipleInsert("1000000000", 1); }, 4,
                     "past 20000000 lines, circles and arcs, the most gapfill reads"});
    cases.push_back({"a billion rows 0 apart are one",
                     [] { return MultipleInsert("1000000000", 0); }, 0, "lines: 2\n"});
    cases.push_back({"a coordinate that is not a number",
                     [] { return Drawing(Line(0, 0, 1, 0) + Group(0, "LINE") + Group(10, "nan")); },
                     4, "line 59: \"nan\" is not a number"});
    cases.push_back(
        {"coordinates of 1e308, and beyond them through a scale",
         [] {
             // As written these ends are finite, below the largest double of about 1.797e308. The
             // insert scales x by 10 and carries them past it, so 2 of the 4 lines are expected as
             // out of range.
             const std::string huge = Line(1e308, 0, 1.5e308, 1) + Line(1.6e308, 1, 1.7e308, 1);
             return Drawing(huge + Insert("HUGE", 0, 0, Group(41, 10.0)), Block("HUGE", huge));
         },
         0, "out_of_range: 2\n"});
    cases.push_back({"a text of 100 MB",
                     [] {
                         return Drawing(Line(0, 0, 1, 0) + Line(1.5, 0, 3, 0) + Group(0, "TEXT") +
                                        Group(1, std::string(kHundredMegabytes, 'x')));
                     },
                     0, "not_considered_TEXT: 1\n"});
    // Each character is a valid digit, but the value is far beyond a double. The message must
    // quote only the beginning of it, or it would be 100 MB long too.
    cases.push_back(
        {"a coordinate of 100 MB",
         [] { return Drawing(Group(0, "LINE") + Group(10, std::string(kHundredMegabytes, '7'))); },
         4, "line 47: \"7777777777777777777777777777777777777777...\" is not a number"});
    cases.push_back({"a group code beyond the format's",
                     [] { return Drawing(Line(0, 0, 1, 0) + Group(5000, "x")); }, 4,
                     "line 57: the group code 5000 is out of range (0 to 1071)"});
    cases.push_back({"a negative group code", [] { return Drawing(Group(-5, "x")); }, 4,
                     "line 45: the group code -5 is out of range"});
    cases.push_back({"a group code that is not a number",
                     [] { return Drawing(Line(0, 0, 1, 0) + "1O\nx\n"); }, 4,
                     "line 57: the group code \"1O\" is not a number"});
    cases.push_back({"no ENTITIES section",
                     [] {
                         const std::string d = Drawing(Line(0, 0, 1, 0));
                         const std::size_t e = d.find("  0\nSECTION\n  2\nENTITIES");
                         // The EOF record is put back, so the file is complete and gets code 3 for
                         // having nothing to fill, not code 4 for being cut short.
                         return d.substr(0, e) + Group(0, "EOF");
                     },
                     3, "holds no line or arc to fill (read: 0 lines, 0 circles, 0 arcs)"});
    cases.push_back({"a handle seed that is not hexadecimal",
                     [] {
                         return Drawing(Line(0, 0, 1, 0), "",
                                        Group(9, "$HANDLING") + Group(70, "1") +
                                            Group(9, "$HANDSEED") + Group(5, "XYZ"));
                     },
                     4, "line 15: the handle seed $HANDSEED \"XYZ\" is not a hexadecimal handle"});
    return cases;
}

TEST(HostileDxf, EachEndsWithAClearMessageOrADefinedResultAndARefusalWritesNothing) {
    const testing::ScratchFolder folder(testing::ScratchFolder::Place::memory);
    const std::string file = folder.File("drawing.dxf");
    const std::string output = folder.File("output.dxf");
    for (const Hostile& h : Cases()) {
        SCOPED_TRACE(h.name);
        // The path is shared by all cases, so a result left by an earlier success would make a
        // later refusal look as if it had written something.
        fs::remove(output);
        {
            // The inner scope frees the drawing, up to 100 MB, before the program reads it back
            // from the file.
            const std::string bytes = h.make();
            ASSERT_TRUE(testing::WriteBytes(file, bytes));
        }
        std::ostringstream out, err;
        const int code = RunGapfill({"--stats", "--output", output, file}, out, err);
        EXPECT_EQ(code, h.code) << err.str();
        EXPECT_NE(err.str().find(h.message), std::string::npos) << err.str();
        if (code != 0) {
            EXPECT_FALSE(fs::exists(output));
            EXPECT_NE(err.str().find(file), std::string::npos) << "the message names the file";
        }
    }
}

}  // namespace
}  // namespace g513
