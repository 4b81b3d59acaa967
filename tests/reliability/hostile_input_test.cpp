// SPDX-License-Identifier: MIT
// Hostile exchange files: each has a defined outcome, and none may crash the reader or the pass
// or make them hang (the test program runs under a time limit, see CMakeLists.txt). The big
// inputs are generated here rather than kept as files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/gapfill_main.h"
#include "exchange/jgdata.h"
#include "gapfill_run.h"
#include "scratch_folder.h"

namespace g513::testing {
namespace {

using platform::ReadResult;

constexpr std::size_t kTenMegabytes = 10 * 1024 * 1024;

class HostileExchangeFile : public ScratchFixture {
  protected:
    // Reads `bytes` as the exchange file, as the program does.
    ReadResult Read(const std::string& bytes, TJGdata& jg) {
        return jg.OpenTempFile(Write("JWC_TEMP.TXT", bytes));
    }

    // Runs the pass over `bytes` with both searches; both must give the same response, which is
    // returned.
    std::string BothSearches(const std::string& bytes, const std::string& min,
                             const std::string& max) {
        const std::string file = Write("JWC_TEMP.TXT", bytes);
        std::string responses[2];
        const char* algorithms[2] = {"reference", "indexed"};
        for (int i = 0; i < 2; ++i) {
            const std::string output = PathOf(std::string(algorithms[i]) + ".txt");
            const Gapfill run = RunCommand({"--quiet", "--algorithm", algorithms[i], "--min", min,
                                            "--max", max, "--output", output, file});
            EXPECT_EQ(run.code, kExitWritten) << run.err;
            responses[i] = Contents(output);
        }
        EXPECT_EQ(responses[0], responses[1]) << "the two searches disagree";
        return responses[1];
    }
};

TEST_F(HostileExchangeFile, TenMegabyteLineWithoutLineBreak) {
    TJGdata text;
    ASSERT_EQ(Read("ch 0 0 1 0 \"" + std::string(kTenMegabytes, 'a'), text), ReadResult::ok);
    ASSERT_EQ(text.EntText.size(), 1u);
    EXPECT_EQ(text.EntText[0].st.size(), kTenMegabytes);

    TJGdata token;
    ASSERT_EQ(Read(std::string(kTenMegabytes, '7'), token), ReadResult::ok);
    EXPECT_TRUE(token.EntNo.empty());

    const Gapfill run = RunCommand({"--quiet", PathOf("JWC_TEMP.TXT")});
    EXPECT_EQ(run.code, kExitRefused);
    EXPECT_EQ(run.err, "gapfill: " + PathOf("JWC_TEMP.TXT") +
                           " holds no line or arc to fill (read: 0 lines, 0 circles, 0 arcs)\n");
}

TEST_F(HostileExchangeFile, LineOfAMillionTokensKeepsTheFirstOnes) {
    std::string arc = "ci 0 0 5 0 90 1 0";
    std::string numbers = "1";
    for (int i = 0; i < 1'000'000; ++i) {
        arc += " 7";
        numbers += " 1";
    }
    TJGdata jg;
    ASSERT_EQ(Read(arc + "\r\n" + numbers + "\r\n", jg), ReadResult::ok);
    ASSERT_EQ(jg.EntNo.size(), 1u);
    ASSERT_EQ(jg.EntArc.size(), 1u);
    EXPECT_EQ(jg.EntArc[0].cr, 5);
    EXPECT_EQ(jg.EntArc[0].ea, 90);
    EXPECT_EQ(jg.EntArc[0].ka, 0);
}

TEST_F(HostileExchangeFile, NulEndsTheText) {
    TJGdata ansi;
    ASSERT_EQ(Read(std::string("\0"
                               "1 2 3 4\r\n",
                               10),
                   ansi),
              ReadResult::ok);
    EXPECT_TRUE(ansi.EntNo.empty());
    EXPECT_FALSE(ansi.MojiCode);

    TJGdata utf8;
    ASSERT_EQ(Read(std::string("\xEF\xBB\xBF"
                               "1 2 3 4\r\n\0"
                               "5 6 7 8\r\n",
                               22),
                   utf8),
              ReadResult::ok);
    EXPECT_EQ(utf8.EntLine.size(), 1u);
    EXPECT_TRUE(utf8.MojiCode);
}

std::string Utf16Le(const std::u16string& text);
std::string Utf16Be(const std::u16string& text);

// A NUL in the middle of a line, followed by gigabytes of NULs that cost no disk (a sparse
// file): the reading stops at the NUL, in every encoding, without reading on to the end.
TEST_F(HostileExchangeFile, NulStopsTheReadingWithoutReadingTheRest) {
    constexpr std::uintmax_t kSize = std::uintmax_t{8} << 30;
    const std::u16string text = u"0 0 1 0\r\n1 0.5 2 0.5";
    const std::string ascii = "0 0 1 0\r\n1 0.5 2 0.5";
    for (const std::string& bytes : {ascii, "\xEF\xBB\xBF" + ascii, Utf16Le(text), Utf16Be(text)}) {
        const std::string file = Write("JWC_TEMP.TXT", bytes);
        std::filesystem::resize_file(file, kSize);
        TJGdata jg;
        std::uint64_t most_read = 0;
        ASSERT_EQ(
            jg.OpenTempFile(file, [&](std::uint64_t done,
                                      std::uint64_t) { most_read = std::max(most_read, done); }),
            ReadResult::ok);
        EXPECT_EQ(jg.EntLine.size(), 2u) << bytes;
        EXPECT_LT(most_read, std::uint64_t{64} << 20) << bytes;
        std::filesystem::remove(file);
    }
}

std::string Utf16Le(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::string Utf16Be(const std::u16string& text) {
    std::string bytes = "\xFE\xFF";
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit >> 8);
        bytes += static_cast<char>(unit & 0xFF);
    }
    return bytes;
}

TEST_F(HostileExchangeFile, Utf16OfOddLengthDropsTheLastByte) {
    TJGdata jg;
    ASSERT_EQ(Read(Utf16Le(u"1 2 3 4\r\n5 6 7 8") + "9", jg), ReadResult::ok);
    ASSERT_EQ(jg.EntLine.size(), 2u);
    EXPECT_EQ(jg.EntLine[1].y2, 8);
    EXPECT_FALSE(jg.MojiCode);
}

TEST_F(HostileExchangeFile, LoneSurrogatesBecomeReplacementCharacters) {
    const std::u16string text =
        u"ch 0 0 1 0 \"a\xD800"
        u"b\xDC00"
        u"c\xDC00\xD800\r\n"
        u"lgn\xDBFF\r\n";
    for (const std::string& bytes : {Utf16Le(text), Utf16Be(text)}) {
        TJGdata jg;
        ASSERT_EQ(Read(bytes, jg), ReadResult::ok);
        ASSERT_EQ(jg.EntText.size(), 1u);
        EXPECT_EQ(jg.EntText[0].st, "a\uFFFDb\uFFFDc\uFFFD\uFFFD");
        EXPECT_EQ(jg.LGrpName[0], "\uFFFD");
    }
}

TEST_F(HostileExchangeFile, BytesInvalidInCodePage932BecomeReplacementCharacters) {
    // 0x80, 0xA0 and 0xFD to 0xFF are no characters; 0x81 is a lead byte whose next byte 0x7F
    // cannot be its trail; a lead byte at the end of the file has no trail byte at all.
    TJGdata jg;
    ASSERT_EQ(Read("ch 0 0 1 0 \"\x80\xA0\xFD\xFE\xFF\r\n"
                   "\xFF 1 2 3\r\n"
                   "ch 0 0 1 0 \"\x81\x7F\x82",
                   jg),
              ReadResult::ok);
    ASSERT_EQ(jg.EntText.size(), 2u);
    EXPECT_EQ(jg.EntText[0].st, "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(jg.EntText[1].st, "\uFFFD\x7F\uFFFD");  // an ASCII byte is never swallowed
    ASSERT_EQ(jg.EntLine.size(), 1u);                 // the key that is no number reads as 0
    EXPECT_EQ(jg.EntLine[0].x1, 0);
    EXPECT_EQ(jg.EntLine[0].y2, 3);
}

TEST_F(HostileExchangeFile, NumbersBeyondADoubleAndWordsReadAsZero) {
    TJGdata jg;
    ASSERT_EQ(Read("1e400 nan inf -1e400\r\n"
                   "1e308 -1e308 1.7976931348623157e308 4.9e-324\r\n",
                   jg),
              ReadResult::ok);
    ASSERT_EQ(jg.EntLine.size(), 2u);
    EXPECT_EQ(jg.EntLine[0].x1, 0);
    EXPECT_EQ(jg.EntLine[0].y1, 0);
    EXPECT_EQ(jg.EntLine[0].x2, 0);
    EXPECT_EQ(jg.EntLine[0].y2, 0);
    EXPECT_EQ(jg.EntLine[1].x1, 1e308);
    EXPECT_EQ(jg.EntLine[1].y1, -1e308);
    EXPECT_EQ(jg.EntLine[1].x2, 1.7976931348623157e308);
    EXPECT_EQ(jg.EntLine[1].y2, 4.9e-324);
}

TEST_F(HostileExchangeFile, HugeCoordinatesFillOnlyTheOrdinaryGap) {
    const std::string response = BothSearches(
        "1e308 1e308 -1e308 -1e308\r\n"
        "-1e308 0 1e308 0\r\n"
        "1.7976931348623157e308 5 1.7976931348623157e308 6\r\n"
        "ci 1e308 1e308 1e308\r\n"
        "ci -1e308 0 1e308 0 360 0.5 45\r\n"
        "0 10 10 10\r\n"
        "10.5 10 20 10\r\n",
        "0.1", "1");
    EXPECT_EQ(response.find("NAN"), std::string::npos) << response;
    EXPECT_EQ(response.find("INF"), std::string::npos) << response;
    EXPECT_NE(response.find("\r\n10 10 10.5 10\r\n"), std::string::npos) << response;
}

TEST_F(HostileExchangeFile, DegenerateCirclesAndArcsAreNoTargets) {
    const std::string response = BothSearches(
        "ci 12 3 0\r\n"
        "ci 12 3 -2\r\n"
        "ci 12 -3 0 0 90 1 0\r\n"
        "ci 12 -3 -2 0 90 1 0\r\n"
        "ci 5 0 2 0 360 0 0\r\n"
        "ci 5 0 2 0 360 0 30\r\n"
        "ci 5 0 -2 0 360 0.5 0\r\n"
        "0 0 10 0\r\n"
        "10.5 0 20 0\r\n",
        "0.1", "1");
    EXPECT_EQ(response.find("NAN"), std::string::npos) << response;
    EXPECT_EQ(response.find("INF"), std::string::npos) << response;
    EXPECT_NE(response.find("\r\n10 0 10.5 0\r\n"), std::string::npos) << response;
}

std::string IdenticalLines(int count) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(count) * 10 + 16);
    for (int i = 0; i < count; ++i) bytes += "0 0 10 0\r\n";
    return bytes + "10.5 0 20 0\r\n";
}

// Every copy offers the same segment again; the duplicate test must find it without walking
// the whole list each time.
TEST_F(HostileExchangeFile, AMillionIdenticalLinesGiveOneSegment) {
    const std::string file = Write("JWC_TEMP.TXT", IdenticalLines(1'000'000));
    const Gapfill run = RunCommand({"--quiet", "--stats", "--min", "0.1", "--max", "1", file});
    ASSERT_EQ(run.code, kExitWritten) << run.err;
    EXPECT_NE(run.err.find("written: 1\n"), std::string::npos) << run.err;
    EXPECT_TRUE(Contents(file).ends_with("\r\n10 0 10.5 0\r\n"));
}

TEST_F(HostileExchangeFile, ThousandsOfIdenticalLinesGiveTheSameResponseWithBothSearches) {
    const std::string response = BothSearches(IdenticalLines(3000), "0.1", "1");
    EXPECT_TRUE(response.ends_with("lt1\r\n10 0 10.5 0\r\n")) << response;
}

std::string CopiesOfOneLine(int count) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(count) * 9);
    for (int i = 0; i < count; ++i) bytes += "0 0 1 0\r\n";
    return bytes;
}

// Every end of every copy has all the other copies' far ends within reach, at one distance: the
// first copy's must win without the search looking at the million others, end after end.
TEST_F(HostileExchangeFile, AMillionCopiesWithinReachOfEachOtherGiveOneSegment) {
    const std::string file = Write("JWC_TEMP.TXT", CopiesOfOneLine(1'000'000));
    const Gapfill run = RunCommand({"--quiet", "--stats", "--min", "0.1", "--max", "2", file});
    ASSERT_EQ(run.code, kExitWritten) << run.err;
    EXPECT_NE(run.err.find("written: 1\n"), std::string::npos) << run.err;
    EXPECT_TRUE(Contents(file).ends_with("lt1\r\n0 0 1 0\r\n"));
}

TEST_F(HostileExchangeFile, ThousandsOfCopiesWithinReachGiveTheSameResponseWithBothSearches) {
    const std::string response = BothSearches(CopiesOfOneLine(3000), "0.1", "2");
    EXPECT_TRUE(response.ends_with("lt1\r\n0 0 1 0\r\n")) << response;
}

TEST_F(HostileExchangeFile, EmptyFileHoldsNoLineOrArc) {
    TJGdata jg;
    ASSERT_EQ(Read("", jg), ReadResult::ok);
    EXPECT_TRUE(jg.EntNo.empty());
    EXPECT_FALSE(jg.MojiCode);

    const Gapfill run = RunCommand({"--quiet", PathOf("JWC_TEMP.TXT")});
    EXPECT_EQ(run.code, kExitRefused);
    EXPECT_EQ(Contents(PathOf("JWC_TEMP.TXT")), "");
    EXPECT_EQ(Entries(), std::vector<std::string>{"JWC_TEMP.TXT"});
}

TEST_F(HostileExchangeFile, DirectoryInPlaceOfTheFileIsUnreadableAndLeftAlone) {
    std::filesystem::create_directory(dir_ / "JWC_TEMP.TXT");
    Write("JWC_TEMP.TXT/inside.txt", "0 0 10 0\r\n");
    TJGdata jg;
    EXPECT_EQ(jg.OpenTempFile(PathOf("JWC_TEMP.TXT")), ReadResult::unreadable);
    EXPECT_TRUE(jg.EntNo.empty());

    const Gapfill run = RunCommand({"--quiet", PathOf("JWC_TEMP.TXT")});
    EXPECT_EQ(run.code, kExitFile);
    EXPECT_NE(run.err.find("cannot read " + PathOf("JWC_TEMP.TXT")), std::string::npos) << run.err;
    EXPECT_EQ(Contents(PathOf("JWC_TEMP.TXT/inside.txt")), "0 0 10 0\r\n");
}

}  // namespace
}  // namespace g513::testing
