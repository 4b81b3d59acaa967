// SPDX-License-Identifier: MIT
// Decoding by byte-order mark, encoding for writing, and the code page 932 conversions.
#include "platform/text_codec.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace g513 {
namespace {

using platform::AnsiToUtf8;
using platform::Utf8ToAnsi;

const std::string kFffd = "\xEF\xBF\xBD";

std::string Utf16Bytes(std::u16string_view units, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

// "lg0", a text line holding "外壁" and a font line "ＭＳ ゴシック", in the four encodings a file
// may come in.
const std::string kText = "lg0\r\nch 10 20 1 0 \"外壁\r\ncn<ＭＳ ゴシック>\r\n";
const std::string kTextCp932 =
    "lg0\r\nch 10 20 1 0 \"\x8A\x4F\x95\xC7\r\ncn<\x82\x6C\x82\x72 "
    "\x83\x53\x83\x56\x83\x62\x83\x4E>"
    "\r\n";
const std::u16string kTextUtf16 = u"lg0\r\nch 10 20 1 0 \"外壁\r\ncn<ＭＳ ゴシック>\r\n";

TEST(DecodeText, SameTextInEveryEncodingDecodesEqual) {
    struct Case {
        std::string bytes;
        TextEncoding encoding;
    };
    const Case cases[] = {
        {kTextCp932, TextEncoding::ansi},
        {"\xEF\xBB\xBF" + kText, TextEncoding::utf8_bom},
        {Utf16Bytes(kTextUtf16, false), TextEncoding::utf16le_bom},
        {Utf16Bytes(kTextUtf16, true), TextEncoding::utf16be_bom},
    };
    for (const Case& c : cases) {
        const DecodedText decoded = DecodeText(c.bytes);
        EXPECT_EQ(decoded.utf8, kText) << static_cast<int>(c.encoding);
        EXPECT_EQ(decoded.encoding, c.encoding);
    }
}

TEST(DecodeText, UnmarkedUtf8IsReadAsTheAnsiCodePage) {
    // The bytes of "外" in UTF-8 are E5 A4 96: in code page 932 E5 A4 is one character and 96
    // starts an incomplete one.
    const DecodedText decoded = DecodeText("\xE5\xA4\x96");
    EXPECT_EQ(decoded.encoding, TextEncoding::ansi);
    EXPECT_EQ(decoded.utf8, "\u879F" + kFffd);
}

TEST(DecodeText, EmptyAndMarkOnly) {
    EXPECT_EQ(DecodeText("").utf8, "");
    EXPECT_EQ(DecodeText("").encoding, TextEncoding::ansi);
    EXPECT_EQ(DecodeText("\xEF\xBB\xBF").utf8, "");
    EXPECT_EQ(DecodeText("\xFF\xFE").encoding, TextEncoding::utf16le_bom);
    EXPECT_EQ(DecodeText("\xFE\xFF").utf8, "");
}

TEST(DecodeText, CutsAtTheFirstNulCharacter) {
    using namespace std::string_literals;
    EXPECT_EQ(DecodeText("ab\0cd"s).utf8, "ab");
    EXPECT_EQ(DecodeText("\xEF\xBB\xBF"
                         "ab\0cd"s)
                  .utf8,
              "ab");
    // In UTF-16 zero bytes are everywhere; only a zero unit ends the text.
    EXPECT_EQ(DecodeText(Utf16Bytes(u"a\u0100b\0c"s, false)).utf8, "a\u0100b");
    EXPECT_EQ(DecodeText(Utf16Bytes(u"a\u0100b\0c"s, true)).utf8, "a\u0100b");
}

TEST(DecodeText, Utf16OddLastByteIsDropped) {
    EXPECT_EQ(DecodeText(std::string("\xFF\xFE"
                                     "A\0B",
                                     5))
                  .utf8,
              "A");  // "A" and half a unit
    EXPECT_EQ(DecodeText(std::string("\xFE\xFF\0A\x30", 5)).utf8, "A");
}

TEST(DecodeText, Utf16SurrogatesPairOrBecomeReplacement) {
    struct Case {
        std::u16string units;
        std::string utf8;
    };
    const Case cases[] = {
        {u"\xD83D\xDE00", "\U0001F600"},
        {u"a\xD800"
         u"b",
         "a" + kFffd + "b"},
        {u"a\xDC00"
         u"b",
         "a" + kFffd + "b"},
        {u"a\xD800", "a" + kFffd},
        {u"\xDE00\xD83D", kFffd + kFffd},
        {u"\xD83D\xD83D\xDE00", kFffd + "\U0001F600"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeText(Utf16Bytes(c.units, false)).utf8, c.utf8);
        EXPECT_EQ(DecodeText(Utf16Bytes(c.units, true)).utf8, c.utf8);
    }
}

TEST(SanitizeUtf8, IllFormedSequencesBecomeReplacement) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"plain ascii text long enough for blocks", "plain ascii text long enough for blocks"},
        {"外壁 \U0001F600", "外壁 \U0001F600"},
        {"a\xFF"
         "b",
         "a" + kFffd + "b"},
        {"\xC0\xAF", kFffd + kFffd},                          // overlong
        {"\xED\xA0\x80", kFffd + kFffd + kFffd},              // encoded surrogate
        {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},  // beyond U+10FFFF
        {"\xE5\xA4"
         "A",
         kFffd + "A"},                                       // truncated, then ASCII
        {"abcdefgh\xE5\xA4", "abcdefgh" + kFffd},            // truncated at the end
        {"\x80\x80", kFffd + kFffd},                         // stray continuations
        {"12345678901234\xE5\xA4\x96", "12345678901234外"},  // after a skipped block
    };
    for (const Case& c : cases) EXPECT_EQ(SanitizeUtf8(c.in), c.out) << c.in;
}

TEST(AnsiCodePage, JapaneseRoundTrip) {
    EXPECT_EQ(Utf8ToAnsi("外壁"), "\x8A\x4F\x95\xC7");
    EXPECT_EQ(AnsiToUtf8("\x8A\x4F\x95\xC7"), "外壁");
    EXPECT_EQ(Utf8ToAnsi(kText), kTextCp932);
    EXPECT_EQ(AnsiToUtf8(kTextCp932), kText);
    // Half-width katakana are single bytes.
    EXPECT_EQ(AnsiToUtf8("\xB6\xC5"), "ｶﾅ");
    EXPECT_EQ(Utf8ToAnsi("ｶﾅ"), "\xB6\xC5");
}

TEST(AnsiCodePage, BackslashAndTildeStayAscii) {
    EXPECT_EQ(AnsiToUtf8("\\~"), "\\~");
    EXPECT_EQ(AnsiToUtf8("\x81\x40\\~"), "\u3000\\~");  // on a line that iconv converts
    EXPECT_EQ(Utf8ToAnsi("\\~"), "\\~");
    EXPECT_EQ(Utf8ToAnsi("\u3000\\~"), "\x81\x40\\~");
}

TEST(AnsiCodePage, TrailByteInTheAsciiRangeIsNotSplit) {
    // "表" is 95 5C: its trail byte is a backslash.
    EXPECT_EQ(AnsiToUtf8("ab\x95\x5C\\cd"), "ab表\\cd");
    EXPECT_EQ(Utf8ToAnsi("ab表\\cd"), "ab\x95\x5C\\cd");
}

TEST(AnsiCodePage, InvalidBytesBecomeReplacementAndDecodingGoesOn) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"a\x80"
         "b",
         "a" + kFffd + "b"},
        {"a\xA0"
         "b",
         "a" + kFffd + "b"},
        {"\xFF"
         "abc\r\n\x8A\x4F",
         kFffd + "abc\r\n外"},
        {"x\x8A", "x" + kFffd},                 // lead byte at the end of the text
        {"x\x8A\r\ny", "x" + kFffd + "\r\ny"},  // lead byte at the end of a line
    };
    for (const Case& c : cases) EXPECT_EQ(AnsiToUtf8(c.in), c.out) << c.in;
}

TEST(AnsiCodePage, UnmappableCharactersBecomeQuestionMark) {
    EXPECT_EQ(Utf8ToAnsi("a한b"), "a?b");
    EXPECT_EQ(Utf8ToAnsi("\U0001F600外"), "?\x8A\x4F");
    EXPECT_EQ(Utf8ToAnsi("a\xFF"
                         "b"),
              "a?b");                          // an ill-formed input byte
    EXPECT_EQ(Utf8ToAnsi("a\xE5\xA4"), "a?");  // a truncated last character
}

TEST(AnsiCodePage, LongLinesConvertWhole) {
    // Far beyond any conversion buffer, with ASCII lines around it.
    std::string utf8 = "head\r\n";
    std::string ansi = "head\r\n";
    for (int i = 0; i < 20000; ++i) {
        utf8 += "壁a";
        ansi +=
            "\x95\xC7"
            "a";
    }
    utf8 += "\r\ntail\r\n";
    ansi += "\r\ntail\r\n";
    EXPECT_EQ(AnsiToUtf8(ansi), utf8);
    EXPECT_EQ(Utf8ToAnsi(utf8), ansi);
}

TEST(EncodeText, Utf8CarriesTheMarkAndAnsiNone) {
    EXPECT_EQ(EncodeText(kText, true), "\xEF\xBB\xBF" + kText);
    EXPECT_EQ(EncodeText(kText, false), kTextCp932);
    EXPECT_EQ(EncodeText("", true), "\xEF\xBB\xBF");
    EXPECT_EQ(EncodeText("", false), "");
}

TEST(EncodeText, CorpusFileRoundTripsThroughTheAnsiCodePage) {
    const std::filesystem::path path =
        std::filesystem::path(G513_CORPUS_DIR) / "elektro_relay__tn_3ph.txt";
    std::string bytes;
    ASSERT_EQ(platform::ReadWholeFile(path.string(), bytes), platform::ReadResult::ok);
    const DecodedText decoded = DecodeText(bytes);
    EXPECT_EQ(decoded.encoding, TextEncoding::ansi);
    EXPECT_EQ(EncodeText(decoded.utf8, false), bytes);
}

// A file of `bytes` read through ReadTextInPieces with pieces of `piece` bytes: the pieces
// joined, and how many there were. Every piece but the last must end just after a line break.
std::string ReadInPieces(const std::string& bytes, std::size_t piece, TextEncoding& encoding,
                         std::size_t& count) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("g513_pieces_" + std::to_string(getpid()));
    std::ofstream(file, std::ios::binary) << bytes;
    std::vector<std::string> pieces;
    const platform::ReadResult result = ReadTextInPieces(
        file.string(), piece, [&pieces](const TextPiece& p) { pieces.emplace_back(p.utf8); },
        encoding);
    std::filesystem::remove(file);
    EXPECT_EQ(result, platform::ReadResult::ok);
    count = pieces.size();
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_FALSE(pieces[i].empty());
        if (i + 1 < pieces.size()) {
            EXPECT_TRUE(pieces[i].back() == '\r' || pieces[i].back() == '\n');
        }
        joined += pieces[i];
    }
    return joined;
}

TEST(ReadTextInPieces, PiecesJoinUpToTheWholeDecodedText) {
    using namespace std::string_literals;
    const std::string longLine(5000, 'x');
    const std::string cases[] = {
        "",
        "\xEF\xBB\xBF",
        "\xFF\xFE",
        kTextCp932,
        "\xEF\xBB\xBF" + kText,
        Utf16Bytes(kTextUtf16, false),
        Utf16Bytes(kTextUtf16, true),
        longLine + "\r\n" + longLine + "\n1 2 3 4",
        "1\r2\r3\n\r4\r\r\n5",
        // Ill-formed UTF-8 at line ends and across them.
        "\xEF\xBB\xBF"
        "a\xFF\r\n\xE5\xA4\n\x80\xE5\r\xA4\x96\n\xF0\x9F\x98",
        // Code page 932: a lead byte before a line break, before a NUL, at the very end.
        "\x82\r\n\x8A\x4F\x95\xC7\n\x82"s + "\0after\r\n\x81"s,
        "ab\r\ncd\0ef\r\n"s,
        "\xEF\xBB\xBF"
        "ab\r\n\xE5\0ef"s,
        // UTF-16: pairs next to breaks, lone surrogates, a NUL, an odd last byte.
        Utf16Bytes(u"\xD83D\xDE00\r\n\xD800\n\xDC00\r\xD83D", false),
        Utf16Bytes(u"\xD83D\xDE00\r\n\xD800\n\xDC00\r\xD83D", true),
        Utf16Bytes(u"ab\r\ncd\0ef"s, false) + "x",
        Utf16Bytes(u"1 2 3 4\r\n5 6 7 8"s, true) + "x",
    };
    for (const std::string& bytes : cases) {
        const DecodedText whole = DecodeText(bytes);
        // A text with a line break before its end comes in pieces once the file is larger.
        const std::size_t lastBreak = whole.utf8.find_last_of("\r\n");
        const bool breaks = lastBreak != std::string::npos && lastBreak + 1 < whole.utf8.size();
        for (const std::size_t piece : {1, 2, 3, 4, 7, 64, 1 << 20}) {
            TextEncoding encoding = TextEncoding::ansi;
            std::size_t count = 0;
            EXPECT_EQ(ReadInPieces(bytes, piece, encoding, count), whole.utf8)
                << "piece " << piece << ": " << bytes;
            EXPECT_EQ(encoding, whole.encoding);
            if (breaks && piece < bytes.size()) {
                EXPECT_GE(count, 2u) << bytes;
            }
        }
    }
}

TEST(ReadTextInPieces, MissingFileAndFolderAreNotRead) {
    TextEncoding encoding = TextEncoding::utf8_bom;
    bool taken = false;
    const auto take = [&taken](const TextPiece&) { taken = true; };
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    EXPECT_EQ(ReadTextInPieces((folder / "g513_no_such_file").string(), 64, take, encoding),
              platform::ReadResult::missing);
    EXPECT_EQ(ReadTextInPieces(folder.string(), 64, take, encoding),
              platform::ReadResult::unreadable);
    EXPECT_FALSE(taken);
}

}  // namespace
}  // namespace g513
