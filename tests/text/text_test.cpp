// SPDX-License-Identifier: MIT
// Text routines the exchange-file reader is built on: cutting and searching keys, stripping
// blanks, character classes and the colour value.
#include "text/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace g513 {
namespace {

// Positions and lengths are in bytes, so a caller that steps by one can land inside a multi-byte
// character. An index below zero or at the length gives an empty text rather than an error.
TEST(TextCutting, LengthAndCharacterCountBytes) {
    EXPECT_EQ(TextLength(""), 0);
    EXPECT_EQ(TextLength("hp12"), 4);
    EXPECT_EQ(TextLength("\xE3\x81\x82"), 3);  // "あ": three bytes
    EXPECT_EQ(CharAt("lgn", 0), "l");
    EXPECT_EQ(CharAt("lgn", 2), "n");
    EXPECT_EQ(CharAt("lgn", 3), "");
    EXPECT_EQ(CharAt("lgn", -1), "");
}

// The first match wins, and -1 means none. An empty needle also gives -1, unlike
// std::string::find, which would report 0.
TEST(TextCutting, FindTextTakesTheNeedleFirst) {
    EXPECT_EQ(FindText("lg", "lgn"), 0);
    EXPECT_EQ(FindText("ln", "hp12ln"), 4);
    EXPECT_EQ(FindText("ln", "hp12ln ln"), 4);
    EXPECT_EQ(FindText("lgn", "lg"), -1);
    EXPECT_EQ(FindText("x", "abc"), -1);
    EXPECT_EQ(FindText("", "abc"), -1);
    EXPECT_EQ(FindText("a", ""), -1);
}

TEST(TextCutting, FromAndMidClampTheirRange) {
    struct Case {
        int32_t start;
        int32_t count;
        const char* mid;
        const char* from;
    };
    // A negative start moves to 0 and keeps its count: -2 with 2 gives "ab", not the empty text
    // left by dropping two positions before the start. A zero or negative count gives an empty
    // text.
    const Case cases[] = {
        {1, 5, "bc", "bc"}, {0, 3, "abc", "abc"}, {1, 1, "b", "bc"},
        {3, 1, "", ""},     {-2, 2, "ab", "abc"}, {9, 1, "", ""},
        {1, 0, "", "bc"},   {1, -4, "", "bc"},    {0, INT32_MAX, "abc", "abc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextMid("abc", c.start, c.count), c.mid) << c.start << ", " << c.count;
        EXPECT_EQ(TextFrom("abc", c.start), c.from) << c.start;
    }
    EXPECT_EQ(TextFrom("", 0), "");
    EXPECT_EQ(TextMid("", 0, 1), "");
}

TEST(StripBlanks, DropsBlanksFullWidthSpacesAndControls) {
    // The literal is split because a hex escape takes every hex digit after it, so "\x80b" would
    // be read as one escape.
    EXPECT_EQ(StripBlanks("a\xE3\x80\x80"
                          "b c\td"),
              "abcd");
    EXPECT_EQ(StripBlanks(std::string("\r\n x\x01y\x1F\x7F", 8)), "xy\x7F");
    // The explicit length keeps the zero byte in the input; built from the bare literal, the
    // string would end at "a".
    EXPECT_EQ(StripBlanks(std::string("a\0b", 3)), "ab");
    // Other characters of three bytes, also ones sharing the space's first bytes, stay.
    EXPECT_EQ(StripBlanks("\xE3\x80\x81\xE3\x81\x82"), "\xE3\x80\x81\xE3\x81\x82");
    EXPECT_EQ(StripBlanks("  \xE3\x80\x80 "), "");
}

TEST(IsHalfWidthChar, PrintableAsciiAndHalfWidthKatakana) {
    struct Case {
        const char* text;
        bool half;
    };
    // The texts longer than one character fit a comparison of whole byte strings with the range
    // ends: "Ab" lies between " " and "~", while U+FF9F followed by "a" sorts past the upper end.
    const Case cases[] = {
        {"A", true},
        {" ", true},
        {"~", true},
        {"\xEF\xBD\xB1", true},   // U+FF71 half-width a
        {"\xEF\xBD\xA1", true},   // U+FF61, lower end
        {"\xEF\xBE\x9F", true},   // U+FF9F, upper end
        {"\xEF\xBD\xA0", false},  // U+FF60, just below
        {"\xEF\xBE\xA0", false},  // U+FFA0, just above
        {"\xE3\x81\x82", false},  // hiragana a
        {"\t", false},
        {"\x7F", false},
        {"", false},
        {"Ab", true},
        {"~b", false},  // sorts above "~"
        {"\xEF\xBE\x9F"
         "a",
         false},
        {"\xEF\xBD", false},  // truncated sequence
        {"\xFF", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsHalfWidthChar(c.text), c.half) << '"' << c.text << '"';
}

TEST(SurrogateKind, ClassifiesCodeUnits) {
    // Beyond U+FFFF, so UTF-16 needs two units: 0x20BB7 - 0x10000 = 0x10BB7, which splits into
    // 0xD842 and 0xDFB7.
    const std::u16string pair = u"\U00020BB7";
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(SurrogateKind(pair[0]), 1);
    EXPECT_EQ(SurrogateKind(pair[1]), 2);
    EXPECT_EQ(SurrogateKind(u'\xD7FF'), 0);
    EXPECT_EQ(SurrogateKind(u'\xDBFF'), 1);
    EXPECT_EQ(SurrogateKind(u'\xDC00'), 2);
    EXPECT_EQ(SurrogateKind(u'\xE000'), 0);
    EXPECT_EQ(SurrogateKind(u'A'), 0);
}

TEST(MakeRGB, PutsRedInTheLowestByte) {
    EXPECT_EQ(MakeRGB(0, 0, 0), 0);
    EXPECT_EQ(MakeRGB(255, 0, 0), 0x0000FF);
    EXPECT_EQ(MakeRGB(0, 255, 0), 0x00FF00);
    EXPECT_EQ(MakeRGB(1, 2, 3), 0x030201);
    EXPECT_EQ(MakeRGB(255, 255, 255), 0xFFFFFF);
    // Components are not masked.
    EXPECT_EQ(MakeRGB(256, 0, 0), 0x000100);
    EXPECT_EQ(MakeRGB(-1, 0, 0), -1);
    // 32768 * 65536 is 2^31, one more than INT32_MAX, and the expected result is the wrapped
    // value.
    EXPECT_EQ(MakeRGB(0, 0, 32768), INT32_MIN);
}

TEST(FileServices, ThereAndRemove) {
    EXPECT_FALSE(FileThere(""));
    EXPECT_FALSE(RemoveFile(""));
    const std::filesystem::path dir = ::testing::TempDir();
    const std::string name = (dir / "g513_text_test_file.txt").string();
    // Clears a file left by an earlier run, since the next two checks need the name to be absent.
    std::remove(name.c_str());
    EXPECT_FALSE(FileThere(name));
    EXPECT_FALSE(RemoveFile(name));
    // The temporary stream closes at the end of this statement, so the file is written and no
    // longer open when it is looked up and removed.
    std::ofstream(name) << "x";
    EXPECT_TRUE(FileThere(name));
    EXPECT_TRUE(RemoveFile(name));
    EXPECT_FALSE(FileThere(name));
    EXPECT_FALSE(FileThere(dir.string()));  // a folder is no file
}

}  // namespace
}  // namespace g513
