// SPDX-License-Identifier: MIT
// The response writer: the suppression rule and normalisation of every attribute command, the
// line command, the bytes of a saved response and the saves that fail.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "exchange/jgdata.h"
#include "platform/text_codec.h"
#include "support/files.h"

namespace g513 {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;
using testing::WriteBytes;
using Lines = std::vector<std::string>;

// A state as after reading a file with these lines and S_Init.
TJGdata ReadyToWrite(std::initializer_list<std::string_view> read = {}) {
    // The lines read decide what the writer later falls back on: "lw12" makes widths writable, and
    // "lc7" supplies the colour used for a mapped 0. S_Init comes after them so that the first use
    // of each attribute command is written even if its value equals the one just read.
    TJGdata jg;
    for (std::string_view line : read) jg.ParseLine(line);
    jg.S_Init();
    return jg;
}

// The lines appended since the last call.
Lines Take(TJGdata& jg) {
    // Only the buffer is emptied. The values the writer remembers for suppression stay, so a
    // command repeated after Take still adds nothing.
    Lines out = jg.t_Mem.lines();
    jg.t_Mem.clear();
    return out;
}

// Directory order is unspecified, so callers compare against one name or none.
std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        names.push_back(e.path().filename().string());
    }
    return names;
}

// The expected body without a byte order mark. It has seven lines for the nine calls of
// WriteWorkedExample.
const std::string kWorkedExample =
    "bz\r\nlg0\r\nly2\r\nlc5\r\nlt1\r\n0 0 10 0\r\n-3.25 0.1 100 1E-5\r\n";

// Two calls leave no trace: S_Wid(0), because the drawing read had no "lw" line, and the line from
// (1.5, 2) to itself, because it has no length.
void WriteWorkedExample(TJGdata& jg) {
    jg.SendMem("bz");
    jg.S_LGrp(0);
    jg.S_Lay(2);
    jg.S_Col(5, 0);
    jg.S_Ltp(1, 0);
    jg.S_Wid(0);
    jg.S_Line(0, 0, 10, 0);
    jg.S_Line(1.5, 2, 1.5, 2);
    jg.S_Line(-3.25, 0.1, 100, 0.00001);
}

// ---- The worked example, through a real file in both encodings

TEST(WriterSave, WorkedExampleByteForByteInBothEncodings) {
    const struct {
        const char* mark;
        bool utf8;
    } encodings[] = {{"", false}, {"\xEF\xBB\xBF", true}};
    // The mark at the start of the input sets MojiCode on reading, and saving answers in the same
    // encoding, mark included.
    for (const auto& e : encodings) {
        ScratchFolder dir;
        const std::string file = dir.File("JWC_TEMP.TXT");
        WriteBytes(file, std::string(e.mark) + "lg0\r\nly2\r\nlc5\r\nlt1\r\n0 0 10 0\r\n");
        TJGdata jg;
        ASSERT_EQ(jg.OpenTempFile(file), platform::ReadResult::ok);
        EXPECT_EQ(jg.MojiCode, e.utf8);
        jg.S_Init();
        WriteWorkedExample(jg);
        std::string error;
        ASSERT_TRUE(jg.SaveTempFile(file, &error)) << error;
        EXPECT_EQ(ReadBytes(file), e.mark + kWorkedExample);
        EXPECT_EQ(jg.t_MemN(), 7);  // the buffer is kept
        // Nothing besides the response remains in the folder, so a temporary file would be
        // noticed.
        EXPECT_EQ(FilesIn(dir.path()), Lines{"JWC_TEMP.TXT"});
    }
}

// ---- Attribute commands

TEST(WriterAttributes, LayerGroupForcesTheLayer) {
    TJGdata jg = ReadyToWrite();
    jg.S_LGrp(3);
    jg.S_Lay(0);
    jg.S_LGrp(3);
    jg.S_Lay(0);
    EXPECT_EQ(Take(jg), (Lines{"lg3", "ly0"}));
    // The layer is still 0, yet "ly0" is sent again, because a new group forces the next layer
    // command out.
    jg.S_LGrp(4);
    jg.S_Lay(0);
    EXPECT_EQ(Take(jg), (Lines{"lg4", "ly0"}));
    // Group and layer are written in upper-case hexadecimal without a range check: 10 becomes A,
    // 16 becomes 10, and -1 becomes its 32-bit pattern FFFFFFFF.
    jg.S_LGrp(10);
    jg.S_LGrp(-1);
    jg.S_Lay(255);
    jg.S_Lay(16);
    EXPECT_EQ(Take(jg), (Lines{"lgA", "lgFFFFFFFF", "lyFF", "ly10"}));
}

TEST(WriterAttributes, ColourAndLineTypeWithTheirMapping) {
    TJGdata jg = ReadyToWrite({"lc7", "lt4"});
    // The second argument switches the mapping on. With it 12 becomes 103 and 0 becomes the
    // drawing's 7; without it 0 and -4 go out as they are. The repeated S_Col(1, 0) adds nothing.
    jg.S_Col(1, 0);
    jg.S_Col(1, 0);
    jg.S_Col(12, 1);
    jg.S_Col(0, 1);
    jg.S_Col(0, 0);
    jg.S_Col(9, 1);
    jg.S_Col(-4, 0);
    EXPECT_EQ(Take(jg), (Lines{"lc1", "lc103", "lc7", "lc0", "lc9", "lc-4"}));
    jg.S_Ltp(1, 1);
    jg.S_Ltp(10, 1);
    jg.S_Ltp(18, 1);
    jg.S_Ltp(19, 1);
    // Adds no line: the mapped 19 before it was already sent as 31, and suppression compares the
    // number sent, not the argument.
    jg.S_Ltp(31, 0);
    jg.S_Ltp(-2, 1);
    EXPECT_EQ(Take(jg), (Lines{"lt1", "lt11", "lt19", "lt31", "lt4"}));
}

TEST(WriterAttributes, MappingOfColourAndLineTypeNumbers) {
    TJGdata jg = ReadyToWrite({"lc7", "lt4"});
    // Zero and below give the drawing's own values, and 1 to 9 stay. From 10 on, colours gain 91
    // (10 gives 101). Line types gain 1 up to 18 and 12 from 19 (19 gives 31). For INT_MAX the
    // sums wrap around: INT_MAX + 91 is INT_MIN + 90.
    const struct {
        int32_t n, col, ltp;
    } cases[] = {{INT_MIN, 7, 4}, {-1, 7, 4},
                 {0, 7, 4},       {1, 1, 1},
                 {9, 9, 9},       {10, 101, 11},
                 {18, 109, 19},   {19, 110, 31},
                 {100, 191, 112}, {INT_MAX, INT_MIN + 90, INT_MIN + 11}};
    for (const auto& c : cases) {
        EXPECT_EQ(jg.MapCol(c.n), c.col) << c.n;
        EXPECT_EQ(jg.MapLtp(c.n), c.ltp) << c.n;
    }
}

TEST(WriterAttributes, WidthOnlyWhenTheDrawingHadOne) {
    TJGdata none = ReadyToWrite();
    // A value of its own, to show that S_Wid neither writes nor touches the remembered width or
    // its flag when no "lw" was read.
    none.w_Wid = 5;
    none.S_Wid(3);
    none.S_Wid(-1);
    EXPECT_TRUE(Take(none).empty());
    EXPECT_EQ(none.w_Wid, 5);
    EXPECT_TRUE(none.w_FlgWid);

    const struct {
        int32_t wid;
        const char* line;
    } cases[] = {{-1, "lw12"}, {30001, "lw0"}, {30000, "lw30000"}, {-2, "lw0"}, {0, "lw0"}};
    // -1 selects the drawing's 12, while 0 to 30000 pass unchanged; -2 and 30001 go out as 0. The
    // second call must be suppressed even where the width was replaced, so the comparison has to
    // use the replaced value.
    for (const auto& c : cases) {
        TJGdata jg = ReadyToWrite({"lw12"});
        jg.S_Wid(c.wid);
        jg.S_Wid(c.wid);
        EXPECT_EQ(Take(jg), Lines{c.line}) << c.wid;
    }
}

TEST(WriterAttributes, TextStyleWritesFreeSizesOnlyForStyleZero) {
    TJGdata jg = ReadyToWrite();
    // Style 0 is repeated only when a size or the colour changes, as with colour 3 to 4. A
    // numbered style goes out as its number alone, so the second S_Mjs(5, ...) with other sizes
    // adds nothing. The last argument maps the colour as in S_Col: 12 becomes 103.
    jg.S_Mjs(0, 2.5, 2.5, 0, 3, 0);
    jg.S_Mjs(0, 2.5, 2.5, 0, 3, 0);
    jg.S_Mjs(0, 2.5, 2.5, 0, 4, 0);
    jg.S_Mjs(5, 2.5, 2.5, 0, 4, 0);
    jg.S_Mjs(5, 9, 9, 9, 9, 0);
    jg.S_Mjs(0, 2.5, 2.5, 0, 4, 0);  // back to the free style: its number changed
    jg.S_Mjs(0, 2.5, 2.5, 0.1, 4, 0);
    jg.S_Mjs(0, 1, 1, 0, 12, 1);
    EXPECT_EQ(Take(jg), (Lines{"cn0 2.5 2.5 0 3", "cn0 2.5 2.5 0 4", "cn5", "cn0 2.5 2.5 0 4",
                               "cn0 2.5 2.5 0.1 4", "cn0 1 1 0 103"}));
}

TEST(WriterAttributes, TextStyleOutOfRangeTakesTheDrawingsOwn) {
    TJGdata free_style = ReadyToWrite({"cn0 1.5 2 0.25 6"});
    // Neither 11 nor -1 is a style, so both calls resolve to the style read, with its own sizes
    // and colour instead of the arguments. They resolve to the same thing, so only one line
    // results.
    free_style.S_Mjs(11, 9, 9, 9, 9, 0);
    free_style.S_Mjs(-1, 8, 8, 8, 8, 0);
    EXPECT_EQ(Take(free_style), Lines{"cn0 1.5 2 0.25 6"});

    TJGdata numbered = ReadyToWrite({"cn4"});
    numbered.S_Mjs(11, 9, 9, 9, 9, 0);
    EXPECT_EQ(Take(numbered), Lines{"cn4"});
}

TEST(WriterAttributes, TextCodeFontAndPointColour) {
    TJGdata jg = ReadyToWrite({"cn$Drawing Font"});
    // No "cc9" appears: the calls with 9 and 0 together leave just "cc0".
    jg.S_Mbs(9);
    jg.S_Mbs(0);
    jg.S_Mbs(8);
    EXPECT_EQ(Take(jg), (Lines{"cc0", "cc8"}));

    // The first two calls together send one line with the drawing's font. The font read from
    // "cn$Drawing Font" ends at the space, whereas "A B" passed as an argument is sent whole.
    jg.S_Font("");
    jg.S_Font("<>");
    jg.S_Font("A B");
    jg.S_Font("A B");
    EXPECT_EQ(Take(jg), (Lines{"cn\"$Drawing", "cn\"$A B"}));

    TJGdata no_font = ReadyToWrite();
    no_font.S_Font("<>");
    no_font.S_Font("");
    EXPECT_EQ(Take(no_font), Lines{"cn\"$"});

    jg.S_PCol(12, 1);
    // Suppressed, since 12 was already mapped to 103 and sent.
    jg.S_PCol(103, 0);
    jg.S_PCol(0, 0);
    EXPECT_EQ(Take(jg), (Lines{"pn103", "pn0"}));
}

TEST(WriterAttributes, SolidColourCountsAsColourTen) {
    TJGdata jg = ReadyToWrite();
    // The three calls leave one line; no plain "lc10" is sent, as the colour 10 travels together
    // with the solid value.
    jg.S_SCol(-5);
    jg.S_Col(10, 0);
    jg.S_SCol(0);
    EXPECT_EQ(Take(jg), Lines{"lc10 0"});
    jg.S_Col(3, 0);
    // The value 0 was sent before, but "lc3" replaced it as the current colour, so "lc10 0" has to
    // appear again.
    jg.S_SCol(0);
    jg.S_Col(10, 0);
    EXPECT_EQ(Take(jg), (Lines{"lc3", "lc10 0"}));
    // 16777215 is the largest value of three bytes, 255 * 65536 + 255 * 256 + 255. The value one
    // above it never reaches the response.
    jg.S_SCol(16777216);
    jg.S_SCol(16777215);
    jg.S_SCol(16777215);
    EXPECT_EQ(Take(jg), Lines{"lc10 16777215"});
    EXPECT_EQ(jg.w_Col, 10);
}

TEST(WriterAttributes, SolidColourFromComponentsLeavesTheColourAlone) {
    TJGdata jg = ReadyToWrite();
    // Red is the lowest byte and blue the highest: (0, 0, 255) gives 255 * 65536 = 16711680, and
    // (1, 2, 3) gives 1 + 512 + 196608 = 197121. The last two calls, one with components outside 0
    // to 255, leave a single "lc10 0".
    jg.S_SColRGB(255, 0, 0);
    jg.S_SColRGB(0, 0, 255);
    jg.S_SColRGB(300, -1, 0);
    jg.S_SColRGB(0, 0, 0);
    EXPECT_EQ(Take(jg), (Lines{"lc10 255", "lc10 16711680", "lc10 0"}));
    // Unlike S_SCol, which leaves w_Col at 10, this form keeps colour 1 and its flag. The flag is
    // why S_Col(1, 0) below is written although the colour is already 1.
    EXPECT_EQ(jg.w_Col, 1);
    EXPECT_TRUE(jg.w_FlgCol);
    jg.S_Col(1, 0);
    jg.S_SColRGB(0, 0, 0);  // "lc" cleared the solid flag and 0 is remembered
    jg.S_SColRGB(1, 2, 3);
    EXPECT_EQ(Take(jg), (Lines{"lc1", "lc10 197121"}));
}

TEST(WriterAttributes, MarkersAreNeverSuppressed) {
    TJGdata jg = ReadyToWrite();
    // 24 is 8 + 16, and bit 16 silences bit 8, so only "z5" is sent. 15 is 1 + 2 + 4 + 8 and gives
    // four lines on each call. Bits 32 and 64 have no command.
    jg.S_Attr(24);
    EXPECT_EQ(Take(jg), Lines{"z5"});
    jg.S_Attr(15);
    jg.S_Attr(15);
    EXPECT_EQ(Take(jg), (Lines{"z1", "z2", "z3", "z4", "z1", "z2", "z3", "z4"}));
    jg.S_Attr(0);
    jg.S_Attr(32 | 64);
    EXPECT_TRUE(Take(jg).empty());
    // The five-argument form follows the same rule: "z4" is left out because the last argument is
    // set. In the next call any non-zero number, also -1, counts as set.
    jg.S_Attr(true, false, true, true, true);
    jg.S_Attr(0, 2, 0, -1, 0);
    EXPECT_EQ(Take(jg), (Lines{"z1", "z3", "z5", "z2", "z4"}));
}

TEST(WriterAttributes, ResetMakesEveryFamilyWriteAgain) {
    TJGdata jg = ReadyToWrite({"lw1"});
    // One call for each of the ten attribute commands. The solid colour goes through S_SColRGB
    // because that leaves w_Col at 1; S_SCol would make it 10, and the second run would then write
    // "lc1" again.
    auto write_all = [&] {
        jg.S_LGrp(0);
        jg.S_Lay(0);
        jg.S_Col(1, 0);
        jg.S_Ltp(1, 0);
        jg.S_Wid(0);
        jg.S_Mjs(1, 0, 0, 0, 0, 0);
        jg.S_Mbs(0);
        jg.S_Font("<ＭＳ ゴシック>");
        jg.S_PCol(1, 0);
        jg.S_SColRGB(1, 0, 0);
    };
    write_all();
    const Lines first = Take(jg);
    EXPECT_EQ(first, (Lines{"lg0", "ly0", "lc1", "lt1", "lw0", "cn1", "cc0", "cn\"$<ＭＳ ゴシック>",
                            "pn1", "lc10 1"}));
    write_all();
    EXPECT_TRUE(Take(jg).empty());
    // The index point, the markers and the buffered lines are not part of the suppression state,
    // so S_Init must leave them alone.
    jg.w_IPNo = 4;
    jg.w_Attr = 2;
    jg.SendMem("kept");
    jg.S_Init();
    EXPECT_EQ(jg.w_IPNo, 4);
    EXPECT_EQ(jg.w_Attr, 2);
    EXPECT_EQ(Take(jg), Lines{"kept"});
    write_all();
    EXPECT_EQ(Take(jg), first);
}

// ---- Lines, comments, area

TEST(WriterLines, LineOfNoLengthIsNotSent) {
    TJGdata jg = ReadyToWrite();
    // Both coordinates differ by less than 1e-10, so the line is dropped, as is the next one. A
    // difference of exactly 1e-10 is sent.
    jg.S_Line(0, 0, 0.00000000005, 0);
    jg.S_Line(1, 1, 1 - 5e-11, 1 + 5e-11);
    jg.S_Line(0, 0, 0.0000000001, 0);
    // One equal coordinate is not enough for a drop; the ends must coincide in both.
    jg.S_Line(5, 5, 5, 9);
    jg.S_Line(9, 5, 5, 5);
    // Rounded to 15 digits, the 16-digit 1234567890123456 ends in 346 with an exponent, and
    // negative zero loses its sign.
    jg.S_Line(1.0 / 3, 1e15, 1234567890123456, -0.0);
    EXPECT_EQ(Take(jg), (Lines{"0 0 1E-10 0", "5 5 5 9", "9 5 5 5",
                               "0.333333333333333 1E15 1.23456789012346E15 0"}));
}

TEST(WriterLines, FullPrecisionWritesLinesCirclesAndArcsToReadBackToTheBit) {
    TJGdata jg = ReadyToWrite();
    jg.FullPrecision = true;
    // Numbers that 15 digits cannot hold: 0.1 + 0.2 needs 17 to read back as the same double. Here
    // the exponent is written as e+308, not in the E15 style of the default format.
    const double third = 1.0 / 3, sum = 0.1 + 0.2, huge = -1.7976931348623157e308;
    jg.S_Line(third, sum, huge, 2.5);
    jg.S_Circle(sum, third, 1.0000000000000002);
    jg.S_Arc(1, 2, 3, third, 360.00000000000006, 0.5, -sum);
    jg.S_Solid2(third, 0, 1, 1);  // other commands keep the host's 15 digits
    const Lines written = Take(jg);
    EXPECT_EQ(written,
              (Lines{"0.3333333333333333 0.30000000000000004 -1.7976931348623157e+308 2.5",
                     "ci 0.30000000000000004 0.3333333333333333 1.0000000000000002",
                     "ci 1 2 3 0.3333333333333333 360.00000000000006 0.5 -0.30000000000000004",
                     "sl 0.333333333333333 0 1 1"}));
    // Parsing the written text and comparing with == proves that no digit was lost on the way.
    TJGdata read;
    for (const std::string& line : written) read.ParseLine(line);
    ASSERT_EQ(read.EntLineN(), 1);
    EXPECT_EQ(read.EntLine[0].y1, sum);
    EXPECT_EQ(read.EntLine[0].x2, huge);
    ASSERT_EQ(read.EntCircN(), 1);
    EXPECT_EQ(read.EntCirc[0].cr, 1.0000000000000002);
    ASSERT_EQ(read.EntArcN(), 1);
    EXPECT_EQ(read.EntArc[0].ea, 360.00000000000006);
}

TEST(WriterLines, CommentAreaAndRawLines) {
    TJGdata jg = ReadyToWrite({"hn 1 2.5 -3 1E-6"});
    // S_Area takes no arguments and returns the area read from the "hn" line, while SendMem adds
    // even an empty line unchanged.
    jg.S_Comment("外壁");
    jg.S_Area();
    jg.SendMem("");
    EXPECT_EQ(Take(jg), (Lines{"h#外壁", "hn 1 2.5 -3 1E-6", ""}));
}

// ---- Saving

TEST(WriterSave, EmptyBufferAnswersHq) {
    ScratchFolder dir;
    const std::string file = dir.File("JWC_TEMP.TXT");
    TJGdata jg = ReadyToWrite();
    // A response without lines is saved as "hq", after the byte order mark when MojiCode is set.
    ASSERT_TRUE(jg.SaveTempFile(file));
    EXPECT_EQ(ReadBytes(file), "hq\r\n");
    jg.MojiCode = true;
    ASSERT_TRUE(jg.SaveTempFile(file));
    EXPECT_EQ(ReadBytes(file), "\xEF\xBB\xBFhq\r\n");

    jg.MojiCode = false;
    jg.S_Line(0, 0, 1, 1);
    // Discards the line just written, so the save after it answers "hq" again.
    jg.StopExchange();
    EXPECT_EQ(jg.t_MemN(), 0);
    ASSERT_TRUE(jg.SaveTempFile(file));
    EXPECT_EQ(ReadBytes(file), "hq\r\n");
}

TEST(WriterSave, AnsiResponseIsInTheCodePage) {
    ScratchFolder dir;
    const std::string file = dir.File("JWC_TEMP.TXT");
    WriteBytes(file, std::string(1000, 'x'));  // a longer file is replaced whole
    TJGdata jg = ReadyToWrite();
    jg.S_Comment("外壁");
    ASSERT_TRUE(jg.SaveTempFile(file));
    EXPECT_EQ(ReadBytes(file), "h#\x8A\x4F\x95\xC7\r\n");
    // The encoding is chosen at saving, from MojiCode, not when a line is added: the same buffer
    // gives double-byte code page text first and UTF-8 now.
    jg.MojiCode = true;
    ASSERT_TRUE(jg.SaveTempFile(file));
    EXPECT_EQ(ReadBytes(file), "\xEF\xBB\xBFh#外壁\r\n");
}

// The buffer saved straight where its lines are ASCII, else encoded: either way the bytes of
// the lines joined with CR LF and encoded whole.
TEST(WriterSave, SavedBytesAreTheLinesEncodedWhole) {
    ScratchFolder dir;
    const std::string file = dir.File("JWC_TEMP.TXT");
    // Besides plain ASCII and Japanese lines these hold malformed UTF-8: a lone 0xFF and a
    // character cut off after two of its three bytes. The literal is split before "b" because the
    // hex escape would otherwise swallow it as a further digit.
    const std::vector<Lines> responses = {
        {"bz", "lg0", "ly2", "0 0 10 0", "-3.25 0.1 100 1E-5"},
        {"bz", "h#外壁", "cn\"$ＭＳ ゴシック", "1 2 3 4"},
        {"h#a\xFF"
         "b",
         "h#\xE5\xA4", "1 2 3 4"},
        {"h#~\\", ""},
    };
    for (const Lines& lines : responses) {
        for (const bool utf8 : {false, true}) {
            TJGdata jg = ReadyToWrite();
            // Set after ReadyToWrite, so each response is saved in both encodings whatever was
            // read.
            jg.MojiCode = utf8;
            std::string text;
            for (const std::string& line : lines) {
                jg.SendMem(line);
                text += line + "\r\n";
            }
            ASSERT_TRUE(jg.SaveTempFile(file));
            EXPECT_EQ(ReadBytes(file), EncodeText(text, utf8)) << text;
        }
    }
    // A line taken back leaves the others to be saved as they are.
    TJGdata jg = ReadyToWrite();
    jg.SendMem("1 2 3 4");
    jg.SendMem("h#外壁");
    // Drops the only line that is not ASCII, so the save must not depend on a line that has gone.
    jg.t_Mem.resize(1);
    ASSERT_TRUE(jg.SaveTempFile(file));
    EXPECT_EQ(ReadBytes(file), "1 2 3 4\r\n");
}

TEST(WriterSave, ResponseReadsBackAsWritten) {
    ScratchFolder dir;
    const std::string file = dir.File("JWC_TEMP.TXT");
    TJGdata out = ReadyToWrite();
    out.MojiCode = true;
    out.S_LGrp(10);
    out.S_Lay(3);
    out.S_Col(12, 1);
    out.S_Font("ＭＳ 明朝");
    out.S_Attr(kAttrZ1 | kAttrZ3);
    // Every coordinate has at most 15 significant digits, so the default format loses nothing and
    // the exact comparisons below hold.
    out.S_Line(0.1, -2, 1e-5, 123456.789);
    ASSERT_TRUE(out.SaveTempFile(file));

    TJGdata in;
    ASSERT_EQ(in.OpenTempFile(file), platform::ReadResult::ok);
    EXPECT_TRUE(in.MojiCode);
    EXPECT_EQ(in.w_Font, "ＭＳ 明朝");
    ASSERT_EQ(in.EntLineN(), 1);
    const TEntLine& l = in.EntLine[0];
    // The group went out as the hexadecimal A and comes back as 10.
    EXPECT_EQ(l.att.LGrp, 10);
    EXPECT_EQ(l.att.Lay, 3);
    // The mapping happens on writing only; reading returns 103, not the 12 that was passed.
    EXPECT_EQ(l.att.Col, 103);
    EXPECT_EQ(l.att.Attr, kAttrZ1 | kAttrZ3);
    EXPECT_EQ(l.x1, 0.1);
    EXPECT_EQ(l.y1, -2);
    EXPECT_EQ(l.x2, 1e-5);
    EXPECT_EQ(l.y2, 123456.789);
}

TEST(WriterSave, FolderThatDoesNotExistLeavesNoFile) {
    ScratchFolder dir;
    // The folder "missing" is never created, so the save has nowhere to write.
    const std::string file = (dir.path() / "missing" / "JWC_TEMP.TXT").string();
    TJGdata jg = ReadyToWrite();
    jg.S_Line(0, 0, 1, 1);
    std::string error;
    EXPECT_FALSE(jg.SaveTempFile(file, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(FilesIn(dir.path()).empty());
    EXPECT_FALSE(jg.SaveTempFile(file));  // no error text asked for
}

TEST(WriterSave, TargetThatIsAFolderIsLeftAlone) {
    ScratchFolder dir;
    const std::filesystem::path target = dir.path() / "JWC_TEMP.TXT";
    std::filesystem::create_directory(target);
    // A file inside makes the folder non-empty and lets the test see that its content survives the
    // failed save.
    WriteBytes((target / "inside.txt").string(), "keep");
    TJGdata jg = ReadyToWrite();
    std::string error;
    EXPECT_FALSE(jg.SaveTempFile(target.string(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::is_directory(target));
    EXPECT_EQ(ReadBytes((target / "inside.txt").string()), "keep");
    EXPECT_EQ(FilesIn(dir.path()), Lines{"JWC_TEMP.TXT"});
}

TEST(WriterSave, ReadOnlyFolderFailsWithoutLeavingATemporaryFile) {
    ScratchFolder dir;
    const std::string file = dir.File("JWC_TEMP.TXT");
    WriteBytes(file, "host's selection");
    // Read and execute let the folder be listed and its file be read, but nothing be added or
    // removed.
    std::filesystem::permissions(
        dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Root passes this check despite the permission bits, and the save could then succeed, so the
    // test is skipped.
    if (::access(dir.path().c_str(), W_OK) == 0) {
        GTEST_SKIP() << "the folder stays writable for this user (root ignores permission "
                        "bits), so a read-only folder cannot be made here";
    }
    TJGdata jg = ReadyToWrite();
    jg.S_Line(0, 0, 1, 1);
    std::string error;
    EXPECT_FALSE(jg.SaveTempFile(file, &error));
    EXPECT_FALSE(error.empty());
    // The file cannot be removed from a read-only folder either; what matters is that it was
    // not changed and that nothing was added beside it.
    EXPECT_EQ(ReadBytes(file), "host's selection");
    EXPECT_EQ(FilesIn(dir.path()), Lines{"JWC_TEMP.TXT"});
}

}  // namespace
}  // namespace g513
