// SPDX-License-Identifier: MIT
// The exchange-file reader: the tokenizer, every rule of the key table with its token
// conditions and resets, the files' encodings and line breaks, and the real drawings.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/jgdata.h"
#include "support/files.h"
#include "text/conversions.h"

namespace g513 {
namespace {

using testing::ScratchFolder;
using testing::WriteBytes;

// Feeds the lines in order to one fresh object, so a value set by an earlier line still holds when
// a later one is read. Nothing is called after the last line, so a test sees both the entity
// tables and the w_ working values exactly as that line left them.
TJGdata Parse(std::initializer_list<std::string_view> lines) {
    TJGdata jg;
    for (std::string_view line : lines) jg.ParseLine(line);
    return jg;
}

// Returns an empty vector when Split reports no text, so a blank line and a line without tokens
// look the same to the caller. The tokens go into strings of their own because the buffer t ends
// with this function.
std::vector<std::string> Tokens(std::string_view line) {
    LineTokens t;
    std::vector<std::string> out;
    if (!t.Split(line)) return out;
    for (int k = 0; k < t.count(); ++k) out.emplace_back(t[k]);
    return out;
}

using V = std::vector<std::string>;

// ---- Tokenizer

TEST(Tokenizer, SplitsByTheExchangeFileRules) {
    // Each row pins one rule. A trailing blank opens an empty last token, so "1 2 3 4 " has five
    // tokens and not four. A quote is dropped and an equals sign is kept, but both end the
    // splitting without starting a new token, which is why cn"$MS Gothic stays one token. Bytes
    // below 0x20 vanish, also after the quote, where a tab is no longer a separator; 0x7F stays.
    const struct {
        std::string_view line;
        V tokens;
    } cases[] = {
        {"1 2 3 4", {"1", "2", "3", "4"}},
        {"  1   2 3 4", {"1", "2", "3", "4"}},
        {"1 2 3 4 ", {"1", "2", "3", "4", ""}},
        {"1\t2 \t3\t4", {"1", "2", "3", "4"}},
        {"ch 10 20 1 0 \"two words", {"ch", "10", "20", "1", "0", "two words"}},
        // After the quote a second quote is text, and blanks no longer split.
        {"ch 1 2 3 4 \"a \"b\"  c", {"ch", "1", "2", "3", "4", "a \"b\"  c"}},
        {"cn\"$MS Gothic", {"cn$MS Gothic"}},
        {"file=C:\\My Drawings\\a b.drw", {"file=C:\\My Drawings\\a b.drw"}},
        {"x=1 2", {"x=1 2"}},
        {"1\x01 2\x7F\r 3", {"1", "2\x7F", "3"}},
        {"\"a\tb\x02", {"ab"}},
        // Half-width katakana and characters beyond the basic plane are kept.
        {"\xEF\xBD\xB1\xEF\xBE\x9F 1", {"\xEF\xBD\xB1\xEF\xBE\x9F", "1"}},
        {"\xF0\xA0\xAE\xB7 \xE5\xA4\x96", {"\xF0\xA0\xAE\xB7", "\xE5\xA4\x96"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Tokens(c.line), c.tokens) << c.line;
}

// Split returns false when nothing but blanks, control characters or a lone quote is found. The
// quote only switches the splitting off and adds no text, so it does not count as a token by
// itself.
TEST(Tokenizer, LineWithoutAnyTextIsEmpty) {
    LineTokens t;
    for (std::string_view line : {"", "   ", "\t \t", "\"", " \x01\x1F "}) {
        EXPECT_FALSE(t.Split(line)) << '[' << line << ']';
    }
}

TEST(Tokenizer, KeepsAtMost400TokensAndDropsTheRest) {
    std::string line;
    // The blank after each number also ends the line, which by the rules would open one more empty
    // token; the limit is reached long before that.
    for (int k = 1; k <= 450; ++k) line += std::to_string(k) + " ";
    LineTokens t;
    ASSERT_TRUE(t.Split(line));
    EXPECT_EQ(t.count(), LineTokens::kMaxTokens);
    // Index 399 is the 400th token, so the text "400" proves that the first tokens are kept and
    // the later ones dropped, not the other way round.
    EXPECT_EQ(t[399], "400");
}

// The second line is shorter in both tokens and characters, so a count or text left over from the
// first line would show.
TEST(Tokenizer, ReusedBufferGivesEachLineItsOwnTokens) {
    LineTokens t;
    ASSERT_TRUE(t.Split("a much longer first line with words"));
    ASSERT_TRUE(t.Split("x y"));
    ASSERT_EQ(t.count(), 2);
    EXPECT_EQ(t[0], "x");
    EXPECT_EQ(t[1], "y");
}

// The splitting rules as they are stated, one character at a time, for comparison.
std::vector<std::string> ReferenceTokens(std::string_view line) {
    // Starts with one empty token so that back() is valid from the first character on.
    std::vector<std::string> tokens(1);
    bool splitting = true;
    for (const char ch : line) {
        // The byte is compared unsigned: where char is signed, the bytes of a UTF-8 character from
        // 0x80 up would be negative and fail the test against 0x20 below.
        const auto c = static_cast<unsigned char>(ch);
        if (splitting && (c == ' ' || c == '\t')) {
            // A new token opens only when the last one has text. Leading blanks and runs of blanks
            // therefore collapse, while a blank at the very end leaves one empty token behind.
            if (!tokens.back().empty()) tokens.emplace_back();
        } else if (splitting && c == '"') {
            // Once splitting is off, a second quote or equals sign falls through to the last
            // branch and is added as text, and blanks are added there too. A tab is below 0x20 and
            // is lost.
            splitting = false;
        } else if (splitting && c == '=') {
            tokens.back() += ch;
            splitting = false;
        } else if (c >= 0x20) {
            tokens.back() += ch;
        }
    }
    // A single empty token means that the line had no text, the case in which Split returns false.
    // An empty token after others is kept, so "1 " gives "1" and "".
    if (tokens.size() == 1 && tokens[0].empty()) return {};
    return tokens;
}

TEST(Tokenizer, AgreesWithTheRulesOnRandomLines) {
    // Mostly plain lines, with now and then a character that needs the general rules.
    static constexpr std::string_view kPieces[] = {
        "1",  "-2.5", "ab",   " ",    " ",    "  ", "\t", "\xEF\xBD\xB1", "\xE5\xA4\x96",
        "\"", "=",    "\x01", "\x1F", "\x7F", "x"};
    // The seed is fixed, so each run tests the same lines and a failure can be repeated.
    std::mt19937 random(513);
    LineTokens t;
    for (int i = 0; i < 20000; ++i) {
        std::string line;
        // With at most 11 pieces a line has at most 12 tokens, far below the limit of 400, which
        // ReferenceTokens does not model.
        const int pieces = static_cast<int>(random() % 12);
        const bool plain = random() % 2 == 0;
        for (int p = 0; p < pieces; ++p) {
            // The first 8 pieces are numbers, a word, blanks, a tab and one half-width katakana;
            // the quote, the equals sign and the control characters come after them. Inserting a
            // piece near the front of the table changes what a plain line can contain.
            const size_t choice = random() % (plain ? 8 : std::size(kPieces));
            line += kPieces[choice];
        }
        const std::vector<std::string> expected = ReferenceTokens(line);
        // The return value must agree before the tokens are looked at, and the count before they
        // are indexed. These are ASSERTs because t[k] and expected[k] below rely on equal lengths.
        ASSERT_EQ(t.Split(line), !expected.empty()) << line;
        if (expected.empty()) continue;
        ASSERT_EQ(t.count(), static_cast<int>(expected.size())) << line;
        for (int k = 0; k < t.count(); ++k) ASSERT_EQ(t[k], expected[k]) << line;
    }
}

// ---- Line segments and the four-token rule

TEST(Reader, FourTokensMakeALineSegment) {
    // Leading blanks, runs of blanks and tabs make no difference to the count of four. EntN counts
    // entities of every kind, so 3 there means that nothing else was created beside the lines.
    const TJGdata jg = Parse({"1 2 3 4", "  5   6 7 8", "1\t2\t3\t4"});
    ASSERT_EQ(jg.EntLineN(), 3);
    const TEntLine& l = jg.EntLine[1];
    EXPECT_EQ(l.x1, 5);
    EXPECT_EQ(l.y1, 6);
    EXPECT_EQ(l.x2, 7);
    EXPECT_EQ(l.y2, 8);
    EXPECT_EQ(jg.EntLine[2].y2, 4);
    EXPECT_EQ(jg.EntN(), 3);
}

TEST(Reader, LinesOfOtherTokenCountsAreNoSegments) {
    // The first line looks like a segment, but its trailing blank makes an empty fifth token, so
    // it is passed over.
    const TJGdata jg = Parse({"1 2 3 4 ", "1 2 3", "1 2 3 4 5", "", "   "});
    EXPECT_EQ(jg.EntN(), 0);
}

TEST(Reader, KeyWhoseRuleNeedsMoreTokensReadsAsNumberZero) {
    // "hs" needs 17 tokens, "ch" 6, "pt" 3 or at least 6, "sl" 5, 7 or 9, "hn" 5.
    const TJGdata jg = Parse({"hs 1 2 3", "ch 1 2 3", "pt 1 2 3", "sl 1 2 3", "hn 1 2 3"});
    // Each of these lines has exactly four tokens, so when its key's rule does not apply it falls
    // through to the four-number rule. The key itself then goes through the number conversion, and
    // text that is no number gives 0: "hs 1 2 3" becomes the segment (0, 1) to (2, 3).
    ASSERT_EQ(jg.EntLineN(), 5);
    for (const TEntLine& l : jg.EntLine) {
        EXPECT_EQ(l.x1, 0);
        EXPECT_EQ(l.y1, 1);
        EXPECT_EQ(l.x2, 2);
        EXPECT_EQ(l.y2, 3);
    }
    EXPECT_EQ(jg.LGrpScale[0], 1);
    // An accepted "hn" line would have put its first number, 1, here.
    EXPECT_EQ(jg.AreaX1, 0);
}

TEST(Reader, KeyThatTakesFourTokensIsNoSegment) {
    // These lines also have four tokens, but each key is satisfied by fewer, so it claims the line
    // before the four-number rule can. Surplus tokens are ignored: "hk 1 2 3" sets Jikukaku to 1,
    // and "bz" needs no number at all.
    const TJGdata jg = Parse({"hk 1 2 3", "hzs 1 2 3", "BL 1 2 3", "z1 1 2 3", "bz 1 2 3"});
    EXPECT_EQ(jg.EntLineN(), 0);
    EXPECT_EQ(jg.Jikukaku, 1);
    EXPECT_EQ(jg.ZumenXsize, 1);
    EXPECT_EQ(jg.EntBlk.size(), 1u);
    EXPECT_TRUE(jg.Zusun);
}

TEST(Reader, NumbersFollowTheConversionRules) {
    const TJGdata jg = Parse({"-0 1E-5 .5 x", "1.5e3 +2 0x10 1,5"});
    ASSERT_EQ(jg.EntLineN(), 2);
    EXPECT_EQ(jg.EntLine[0].x1, 0.0);
    // -0.0 compares equal to 0.0, so the check above cannot tell them apart; only the sign bit
    // shows that the minus was kept.
    EXPECT_TRUE(std::signbit(jg.EntLine[0].x1));
    EXPECT_EQ(jg.EntLine[0].y1, 1e-5);
    EXPECT_EQ(jg.EntLine[0].x2, 0.5);
    EXPECT_EQ(jg.EntLine[0].y2, 0);
    EXPECT_EQ(jg.EntLine[1].x1, 1500);
    EXPECT_EQ(jg.EntLine[1].y1, 2);
    EXPECT_EQ(jg.EntLine[1].x2, 0);  // no hexadecimal reals
    // A text that is a number only at its start gives 0 and not its leading part: "1,5" is not
    // read as 1.
    EXPECT_EQ(jg.EntLine[1].y2, 0);
}

TEST(Reader, CoordinatesAreTheDoublesOfTheConversion) {
    // The reader has its own shortcut for plain decimals; it must give the very same doubles.
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "0.1",
                                      "-0.1",
                                      ".5",
                                      "5.",
                                      "-.5",
                                      "123456789012345",
                                      "1234567890123456",
                                      "0.000000000000001",
                                      "0.0000000000000001",
                                      "999999999999999",
                                      "9007199254740993",
                                      "1.7976931348623157E308",
                                      "1e400",
                                      "+1",
                                      "--1",
                                      "1.2.3",
                                      "-",
                                      ".",
                                      "1E5",
                                      "0x10",
                                      "3.14159265358979",
                                      "2.675",
                                      "1.496678",
                                      "0.30000000000000004"};
    // A fixed seed keeps the 20000 generated texts the same on each run.
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        std::string text = random() % 4 == 0 ? "-" : "";
        // From 1 to 19 digits, so the texts lie on both sides of the 15 to 17 significant digits
        // that a double can carry.
        const int digits = 1 + static_cast<int>(random() % 19);
        // The point lands before digit number point. The two highest values match no digit, so the
        // text is a whole number: with 3 digits, 0 gives ".ddd", 1 gives "d.dd", and 3 or 4 give
        // "ddd".
        const int point = static_cast<int>(random() % (digits + 2));
        for (int d = 0; d < digits; ++d) {
            if (d == point) text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        texts.push_back(text);
    }
    TJGdata jg;
    // The text stands in the first and the last place of a four-token line. Each text makes one
    // segment even when it is no number, as "-" or ".", so segment i belongs to text i; the size
    // check below guards this pairing.
    for (const std::string& text : texts) jg.ParseLine(text + " 0 0 " + text);
    ASSERT_EQ(jg.EntLine.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const double expected = TextToReal(texts[i]);
        // The comparison is by bits because == would accept 0.0 for -0.0. The expected value comes
        // from TextToReal itself, so the test fixes the agreement of the two paths and not the
        // values.
        EXPECT_EQ(std::bit_cast<uint64_t>(jg.EntLine[i].x1), std::bit_cast<uint64_t>(expected))
            << texts[i];
    }
}

// ---- Per-entity values and curves

TEST(Reader, CurvesNumberTheirLinesUntilSomethingEndsThem) {
    // "pl" starts a curve with the next number, and the lines that follow carry it. "#", an
    // attribute line such as "lc3", a circle and "msg" each end it, after which lines get 0 again.
    // Numbers are not reused, so the fifth "pl" gives 5 although curves have ended in between.
    // That "pl" also ends the dimension that "msg" opened, so its line is an ordinary segment.
    const TJGdata jg = Parse({"pl", "0 0 1 0", "1 0 1 1", "1 1 0 1", "#", "0 0 5 5",  //
                              "pl", "0 0 1 0", "lc3", "0 0 1 0",                      //
                              "pl", "0 0 1 0", "ci 0 0 1", "0 0 1 0",                 //
                              "pl", "0 0 1 0", "msg", "pl", "0 0 1 0"});
    std::vector<int32_t> crv;
    for (const TEntLine& l : jg.EntLine) crv.push_back(l.CrvNo);
    EXPECT_EQ(crv, (std::vector<int32_t>{1, 1, 1, 0, 2, 0, 3, 0, 4, 5}));
    // The working value keeps the last number given out, which the next "pl" continues from.
    EXPECT_EQ(jg.w_CrvNo, 5);
}

TEST(Reader, MarkersAndIndexNumberApplyToTheNextEntityOnly) {
    // Markers gather until an entity takes them: "z1", "z3", "z1" give the two bits once each,
    // since a repeated marker sets the same bit. The index number is the digits after "hhp", and
    // the letters behind them are ignored, so "hhp7ln" gives 7. Markers and index number may come
    // in either order.
    const TJGdata jg = Parse({"z1", "z3", "z1", "0 0 1 1", "0 0 1 1",  //
                              "hhp7ln", "ci 0 0 1", "ci 0 0 1",        //
                              "z5", "hhp12", "z2", "0 0 2 2", "hhp9ch", "z4", "pt 1 2"});
    EXPECT_EQ(jg.EntLine[0].att.Attr, kAttrZ1 | kAttrZ3);
    EXPECT_EQ(jg.EntLine[1].att.Attr, 0);
    EXPECT_EQ(jg.EntCirc[0].att.IPNo, 7);
    EXPECT_EQ(jg.EntCirc[1].att.IPNo, 0);
    EXPECT_EQ(jg.EntLine[2].att.Attr, kAttrZ5 | kAttrZ2);
    EXPECT_EQ(jg.EntLine[2].att.IPNo, 12);
    EXPECT_EQ(jg.EntPnt[0].att.IPNo, 9);
    EXPECT_EQ(jg.EntPnt[0].att.Attr, kAttrZ4);
    // Both values return to 0 once an entity has taken them; otherwise they would leak into
    // whatever is read next.
    EXPECT_EQ(jg.w_Attr, 0);
    EXPECT_EQ(jg.w_IPNo, 0);
}

TEST(Reader, EntitiesTakeTheCurrentAttributes) {
    // Unlike markers, these values stay in force until the same command comes again. "lc6" changes
    // the colour alone, so the circle still has line type 3.
    const TJGdata jg = Parse({"lg2", "ly5", "lc4", "lt3", "lw7", "0 0 1 1", "lc6", "ci 0 0 1"});
    const TEntAttr& a = jg.EntLine[0].att;
    EXPECT_EQ(a.LGrp, 2);
    EXPECT_EQ(a.Lay, 5);
    EXPECT_EQ(a.Col, 4);
    EXPECT_EQ(a.Ltp, 3);
    EXPECT_EQ(a.Wid, 7);
    EXPECT_EQ(jg.EntCirc[0].att.Col, 6);
    EXPECT_EQ(jg.EntCirc[0].att.Ltp, 3);
}

// ---- Dimensions

TEST(Reader, DimensionTakesItsLineAndItsText) {
    // After "msg" the four-number line is held back as the dimension's line, and the "cs" text
    // completes the entity. An attribute line between them does not end the dimension: the line
    // keeps colour 3 from when it was read, while the dimension itself takes colour 4, in force
    // when the text arrives.
    const TJGdata jg = Parse({"lc3", "msg", "0 0 100 0", "lc4", "cs 50 5 1 0 \"100", "1 1 2 2"});
    ASSERT_EQ(jg.EntDim.size(), 1u);
    EXPECT_TRUE(jg.EntText.empty());
    ASSERT_EQ(jg.EntLineN(), 1);  // only the line after the dimension
    EXPECT_EQ(jg.EntLine[0].x1, 1);
    const TEntDim& d = jg.EntDim[0];
    EXPECT_EQ(d.lin.x1, 0);
    EXPECT_EQ(d.lin.x2, 100);
    EXPECT_EQ(d.lin.att.Col, 3);
    EXPECT_EQ(d.lin.CrvNo, 0);
    EXPECT_EQ(d.att.Col, 4);
    EXPECT_EQ(d.txt.no, 2);
    EXPECT_EQ(d.txt.st, "100");
    EXPECT_EQ(d.txt.x1, 50);
    EXPECT_EQ(d.txt.y1, 5);
    EXPECT_EQ(jg.EntNo.back().yn, kLine);
    EXPECT_EQ(jg.EntNo[0].yn, kDim);
    // The text closes the dimension, so the next four-number line, "1 1 2 2", is a plain segment
    // again.
    EXPECT_FALSE(jg.w_DimFl);
}

TEST(Reader, LaterFourNumberLineReplacesTheDimensionLine) {
    // Until the text arrives only the last four-number line is remembered: (0, 0) to (7, 0)
    // overwrites the first one, and neither shows up among the segments.
    const TJGdata jg = Parse({"msg", "0 0 100 0", "0 0 7 0", "cs 1 2 3 4 \"7"});
    ASSERT_EQ(jg.EntDim.size(), 1u);
    EXPECT_EQ(jg.EntDim[0].lin.x2, 7);
    EXPECT_EQ(jg.EntLineN(), 0);
}

TEST(Reader, OtherTextOrEntityEndsTheDimensionWithoutOne) {
    // The "ch" text, the circle and "#" each end an open dimension. The line held at that time, "0
    // 0 100 0", is lost and does not turn into a segment, which is why only two lines are found.
    // The "cs" after the "ch" finds no open dimension and is read as an ordinary text with code 2.
    const TJGdata jg = Parse({"msg", "0 0 100 0", "ch 1 2 3 4 \"x", "cs 1 2 3 4 \"y",  //
                              "msg", "ci 0 0 1", "0 0 5 0", "msg", "#", "0 0 6 0"});
    EXPECT_TRUE(jg.EntDim.empty());
    ASSERT_EQ(jg.EntText.size(), 2u);
    EXPECT_EQ(jg.EntText[1].no, 2);
    ASSERT_EQ(jg.EntLineN(), 2);
    EXPECT_EQ(jg.EntLine[0].x2, 5);
    EXPECT_EQ(jg.EntLine[1].x2, 6);
}

// ---- Texts

TEST(Reader, TextKeysStringsAndStyles) {
    // The four tables give ten values each, one per text style, and "cn3" picks the third of each:
    // 3, 13, 23 and colour 33. "cn0" is the free style and brings its own four values.
    const TJGdata jg = Parse({
        "hcw 1 2 3 4 5 6 7 8 9 10", "hch 11 12 13 14 15 16 17 18 19 20",
        "hcd 21 22 23 24 25 26 27 28 29 30", "hcc 31 32 33 34 35 36 37 38 39 40", "cc5", "cn3",
        "cn\"$Font With Blanks", "ch 10 20 1 0 \"A B C", "cn0 2.5 3 0.5 4", "c2 10 20 1 0 A B",
        "cz 1 2 3",  // too few tokens: a line segment of (0, 1) to (2, 3)
    });
    ASSERT_EQ(jg.EntText.size(), 2u);
    const TEntText& a = jg.EntText[0];
    EXPECT_EQ(a.no, 0);
    EXPECT_EQ(a.st, "A B C");
    EXPECT_EQ(a.cc, 5);
    EXPECT_EQ(a.cn, 3);
    EXPECT_EQ(a.mw, 3);
    EXPECT_EQ(a.mh, 13);
    EXPECT_EQ(a.md, 23);
    // A text's colour comes from its style and not from "lc".
    EXPECT_EQ(a.att.Col, 33);
    EXPECT_EQ(a.fo, "Font With Blanks");
    EXPECT_EQ(a.x1, 10);
    EXPECT_EQ(a.y2, 0);
    const TEntText& b = jg.EntText[1];
    EXPECT_EQ(b.no, 9);
    // Without a quote the blanks go on splitting, so only the sixth token, "A", is the text and
    // "B" is ignored. The first text had a quote and kept its blanks.
    EXPECT_EQ(b.st, "A");
    EXPECT_EQ(b.cn, 0);
    EXPECT_EQ(b.mw, 2.5);
    EXPECT_EQ(b.mh, 3);
    EXPECT_EQ(b.md, 0.5);
    EXPECT_EQ(b.att.Col, 4);
    EXPECT_EQ(jg.EntLineN(), 1);
}

TEST(Reader, EveryTextKeyGivesItsCode) {
    // The position in this list is the code that the reader must give, so the order matters to the
    // loop below.
    const char* keys[] = {"ch", "cv", "cs", "cr", "co", "cp", "ct", "ck", "cz", "c2"};
    TJGdata jg;
    for (const char* key : keys) jg.ParseLine(std::string(key) + " 1 2 3 4 s");
    ASSERT_EQ(jg.EntText.size(), 10u);
    for (int32_t k = 0; k < 10; ++k) EXPECT_EQ(jg.EntText[k].no, k);
}

// ---- Circles, arcs, points, marks, blocks

TEST(Reader, CircleOrArcByTokenCount) {
    // The token count decides: 4 make a circle, 8 or more an arc. "ci 0 0 5 0" with 5 and "ci 0 0
    // 5 0 90 1" with 7 create nothing, and the ninth token of the last line is ignored.
    const TJGdata jg = Parse({"ci 0 0 5", "ci 0 0 5 0", "ci 0 0 5 0 90 1", "ci 1 2 3 10 20 0.5 30",
                              "ci 1 2 3 10 20 0.5 30 99"});
    ASSERT_EQ(jg.EntCircN(), 1);
    EXPECT_EQ(jg.EntCirc[0].cr, 5);
    ASSERT_EQ(jg.EntArcN(), 2);
    const TEntArc& a = jg.EntArc[0];
    EXPECT_EQ(a.cx, 1);
    EXPECT_EQ(a.cy, 2);
    EXPECT_EQ(a.cr, 3);
    EXPECT_EQ(a.sa, 10);
    EXPECT_EQ(a.ea, 20);
    EXPECT_EQ(a.he, 0.5);
    EXPECT_EQ(a.ka, 30);
    EXPECT_EQ(jg.EntN(), 3);
}

TEST(Reader, PointsMarksAndBlocks) {
    // "pt 1 2" is a point and the line with seven numbers a mark. With three numbers it has four
    // tokens and becomes a segment, and with four numbers it is nothing. A block needs its name,
    // so the second "BL" is dropped.
    const TJGdata jg = Parse({"lc2", "pn5", "pt 1 2", "pt 1 2 3", "pt 1 2 3 4", "pt 1 2 3 4 5 6 7",
                              "BL 7 8 door", "BL 7 8"});
    ASSERT_EQ(jg.EntPnt.size(), 1u);
    // Points and marks take their colour from "pn", blocks from "lc"; both are set to different
    // values here to tell them apart.
    EXPECT_EQ(jg.EntPnt[0].att.Col, 5);
    EXPECT_EQ(jg.EntPnt[0].py, 2);
    ASSERT_EQ(jg.EntMark.size(), 1u);
    const TEntMark& m = jg.EntMark[0];
    EXPECT_EQ(m.att.Col, 5);
    EXPECT_EQ(m.bai, 3);
    EXPECT_EQ(m.ang, 4);
    EXPECT_EQ(m.cod, 5);
    ASSERT_EQ(jg.EntBlk.size(), 1u);
    EXPECT_EQ(jg.EntBlk[0].nam, "door");
    EXPECT_EQ(jg.EntBlk[0].att.Col, 2);
    EXPECT_EQ(jg.EntLineN(), 1);  // "pt 1 2 3"
}

// ---- Solids

struct SolidCase {
    std::string_view line;
    int32_t kind;  // 0: none
    // The corners that must remain, as x and y in turn, in the order in which they were first
    // given.
    std::vector<double> points;
};

// Finds the record through the entity's kind and index and flattens its corners, so that one
// comparison serves the three kinds. Another kind gives an empty list, which matches none of the
// cases that expect a solid.
std::vector<double> PointsOf(const TJGdata& jg, const TEntNo& e) {
    switch (e.yn) {
        case kSolid2: {
            const auto& s = jg.EntSld2[e.no];
            return {s.x1, s.y1, s.x2, s.y2};
        }
        case kSolid3: {
            const auto& s = jg.EntSld3[e.no];
            return {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3};
        }
        case kSolid4: {
            const auto& s = jg.EntSld4[e.no];
            return {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4};
        }
        default:
            return {};
    }
}

TEST(Reader, SolidsOfPointsDropRepeatedCorners) {
    // With four numbers the two points are taken; with six or at least eight, repeated corners are
    // dropped first and the number left chooses the kind. The repeat need not be next to its twin:
    // in "sl 0 0 5 0 0 5 5 0" the fourth corner equals the second, so a triangle remains. Lines
    // with five or seven numbers create nothing.
    const SolidCase cases[] = {
        {"sl 0 0 5 5", kSolid2, {0, 0, 5, 5}},
        {"sl 0 0 5 5 6", 0, {}},
        {"sl 0 0 0 0 5 5", kSolid2, {0, 0, 5, 5}},
        {"sl 0 0 5 5 5 5", kSolid2, {0, 0, 5, 5}},
        {"sl 0 0 5 0 0 5", kSolid3, {0, 0, 5, 0, 0, 5}},
        {"sl 0 0 5 0 0 5 1", 0, {}},
        {"sl 1 1 1 1 1 1 9 9", kSolid2, {1, 1, 9, 9}},
        {"sl 1 1 9 9 9 9 9 9", kSolid2, {1, 1, 9, 9}},
        {"sl 1 1 1 1 7 7 7 7", kSolid2, {1, 1, 7, 7}},
        {"sl 0 0 5 0 0 5 5 0", kSolid3, {0, 0, 5, 0, 0, 5}},
        {"sl 0 0 5 0 5 0 0 5", kSolid3, {0, 0, 5, 0, 0, 5}},
        {"sl 0 0 0 0 5 0 0 5", kSolid3, {0, 0, 5, 0, 0, 5}},
        {"sl 0 0 5 0 5 5 0 5", kSolid4, {0, 0, 5, 0, 5, 5, 0, 5}},
        {"sl 0 0 5 0 5 5 0 5 ignored", kSolid4, {0, 0, 5, 0, 5, 5, 0, 5}},
        // Corners closer than 1e-12 in both directions are the same corner.
        {"sl 0 0 1E-12 -1E-12 5 5", kSolid2, {0, 0, 5, 5}},
        {"sl 0 0 2E-12 0 5 5", kSolid3, {0, 0, 2e-12, 0, 5, 5}},
    };
    for (const SolidCase& c : cases) {
        // "lc10 255" creates no entity, so the count of one below is the solid alone.
        const TJGdata jg = Parse({"lc10 255", c.line});
        if (c.kind == 0) {
            EXPECT_EQ(jg.EntN(), 0) << c.line;
            continue;
        }
        ASSERT_EQ(jg.EntN(), 1) << c.line;
        EXPECT_EQ(jg.EntNo[0].yn, c.kind) << c.line;
        EXPECT_EQ(PointsOf(jg, jg.EntNo[0]), c.points) << c.line;
    }
    EXPECT_EQ(Parse({"lc10 255", "sl 0 0 5 5"}).EntSld2[0].Color, 255);
}

TEST(Reader, RoundSolids) {
    // The eight values are stored in the order of the line. "sc 1 2 3 4" has too few tokens and
    // creates nothing, while "sc 1 2 3" has exactly four and ends as a plain segment, which is the
    // last kind in the list below.
    const TJGdata jg =
        Parse({"lc10 65280", "sc 1 2 3 4 5 6 7 8", "se 1 2 3 4 5 6 7 8", "so 1 2 3 4 5 6 7 8.5",
               "sg 1 2 3 4 5 6 7 8.5", "sc 1 2 3 4", "sc 1 2 3"});
    ASSERT_EQ(jg.EntSldC.size(), 1u);
    ASSERT_EQ(jg.EntSldE.size(), 1u);
    ASSERT_EQ(jg.EntSldO.size(), 1u);
    ASSERT_EQ(jg.EntSldG.size(), 1u);
    const TEntSldC& c = jg.EntSldC[0];
    EXPECT_EQ(c.Color, 65280);
    EXPECT_EQ(c.cx, 1);
    EXPECT_EQ(c.he, 4);
    EXPECT_EQ(c.ka, 5);
    EXPECT_EQ(c.sa, 6);
    EXPECT_EQ(c.da, 7);
    EXPECT_EQ(c.fl, 8);
    EXPECT_EQ(jg.EntSldG[0].ri, 8.5);
    std::vector<int32_t> kinds;
    for (const TEntNo& e : jg.EntNo) kinds.push_back(e.yn);
    EXPECT_EQ(kinds, (std::vector<int32_t>{kSolidC, kSolidE, kSolidO, kSolidG, kLine}));
}

// ---- Attribute lines, layer names, headers

TEST(Reader, LayerGroupAndLayerAreOneHexDigit) {
    // The digit follows the key directly, so "lgA" is group 10, and a second token is the status.
    // Layer states of all groups share one table, indexed by group times 16 plus layer: 10 * 16 +
    // 3 = 163.
    TJGdata jg = Parse({"lgA 2", "ly3 1"});
    EXPECT_EQ(jg.w_LGrp, 10);
    EXPECT_EQ(jg.LGrpStat[10], 2);
    EXPECT_EQ(jg.LayStat[163], 1);
    const struct {
        std::string_view line;
        int32_t group;
    } cases[] = {{"lg12", 1}, {"lgf", 15},          {"lgG", 0}, {"lg", 0},
                 {"lg-1", 0}, {"lg\xEF\xBC\x91", 0}};  // a full-width digit is no hex digit
    for (const auto& c : cases) {
        // Group 5 is set first so that an expected 0 shows a reset and not a value that was left
        // alone. Only the first character counts, so "lg12" gives 1.
        jg.ParseLine("lg5");
        jg.ParseLine(c.line);
        EXPECT_EQ(jg.w_LGrp, c.group) << c.line;
    }
}

TEST(Reader, FirstValueOfEachAttributeIsTheDrawingsOwn) {
    // The second row sets the same attributes again: the Cur values must keep the first setting
    // while the w_ values follow the latest. A first value of 0 counts as set, so "cn0" is not
    // replaced by "cn2", whereas the empty font name of the first "cn$" does not count.
    const TJGdata jg = Parse({"lg3", "ly4", "lc5", "lt6", "lw7", "cn0 2.5 3 0.5 4", "cn$",  //
                              "lg1", "ly2", "lc7", "lt8", "lw9", "cn2", "cn$First", "cn$Second"});
    EXPECT_EQ(jg.CurLGrp, 3);
    EXPECT_EQ(jg.CurLay, 4);
    EXPECT_EQ(jg.CurCol, 5);
    EXPECT_EQ(jg.CurLtp, 6);
    EXPECT_EQ(jg.CurWid, 7);
    EXPECT_EQ(jg.CurMjs, 0);
    EXPECT_EQ(jg.CurMjsW, 2.5);
    EXPECT_EQ(jg.CurMjsH, 3);
    EXPECT_EQ(jg.CurMjsD, 0.5);
    EXPECT_EQ(jg.CurMjsC, 4);
    EXPECT_EQ(jg.CurFont, "First");  // the first font that is not empty
    EXPECT_EQ(jg.w_LGrp, 1);
    EXPECT_EQ(jg.w_Col, 7);
    EXPECT_EQ(jg.w_Mjs, 2);
    EXPECT_EQ(jg.w_MjsW, 2.5);  // kept from the free style
    EXPECT_EQ(jg.w_Font, "Second");
    EXPECT_TRUE(jg.WidF);
}

TEST(Reader, ColourTenCarriesTheSolidColour) {
    // The second token is the solid colour only after "lc10", and 0 when it is absent. Other
    // colours ignore it.
    EXPECT_EQ(Parse({"lc10 255"}).w_SlCol, 255);
    EXPECT_EQ(Parse({"lc10"}).w_SlCol, 0);
    EXPECT_EQ(Parse({"lc9 255"}).w_SlCol, 0);
}

TEST(Reader, TextCodeAndPointColour) {
    const struct {
        std::string_view line;
        int32_t mbs;
    } cases[] = {{"cc5", 5}, {"cc8", 8}, {"cc9", 0}, {"cc", 0}, {"cc-1", 0}, {"cc35", 3}};
    for (const auto& c : cases) {
        // "cc4" goes first so that a 0 is seen as a reset. A single digit from 0 to 8 is read, so
        // "cc35" gives 3, while "cc9" and "cc-1" give 0. "pn" below reads its whole number, so 12
        // stays 12.
        TJGdata jg = Parse({"cc4", c.line});
        EXPECT_EQ(jg.w_Mbs, c.mbs) << c.line;
    }
    EXPECT_EQ(Parse({"pn12"}).w_PtCol, 12);
    EXPECT_EQ(Parse({"pnx"}).w_PtCol, 0);
}

TEST(Reader, LayerNamesJoinTheirTokens) {
    // A name goes to the group and layer in force, which are group 0 at the start and later, for
    // instance, 2 * 16 + 5 for layer 5 of group 2. The rest of the line is rebuilt from its tokens
    // with one blank between them: "lyn A" has nothing directly after the key and gives " A", and
    // "lgnx\t y " gives "x y ", whose last blank comes from the empty token at the end.
    const TJGdata jg =
        Parse({"lgn外壁", "lg2", "lgnA B", "ly5", "lyn A", "lg3", "lyn", "lgnx\t y "});
    EXPECT_EQ(jg.LGrpName[0], "外壁");
    EXPECT_EQ(jg.LGrpName[2], "A B");
    EXPECT_EQ(jg.LayName[2 * 16 + 5], " A");
    EXPECT_EQ(jg.LayName[3 * 16 + 5], "");
    EXPECT_EQ(jg.LGrpName[3], "x y ");
}

TEST(Reader, HeaderValues) {
    const TJGdata jg = Parse({
        "file=C:\\a b\\c.drw",
        "hk 12.5",
        "hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16",
        "hzs 420 297",
        "hn 1 2 3 4",
        "bz",
        "hrgb 1 2 3 4 5 6 7 8",
    });
    EXPECT_EQ(jg.ZumenFile, "C:\\a b\\c.drw");
    EXPECT_EQ(jg.Jikukaku, 12.5);
    EXPECT_EQ(jg.LGrpScale[0], 1);
    EXPECT_EQ(jg.LGrpScale[15], 16);
    EXPECT_EQ(jg.ZumenXsize, 420);
    EXPECT_EQ(jg.ZumenYsize, 297);
    EXPECT_EQ(jg.AreaX1, 1);
    EXPECT_EQ(jg.AreaY2, 4);
    EXPECT_TRUE(jg.Zusun);
    EXPECT_EQ(jg.RGB[7], 8);
    EXPECT_EQ(Parse({"hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15"}).LGrpScale[0], 1);
    // Nine numbers are too few for the ten styles, so the line is ignored and the starting width 3
    // remains. "hrgb" with seven numbers is ignored in the same way, as it needs eight.
    EXPECT_EQ(Parse({"hcw 1 2 3 4 5 6 7 8 9"}).Mojisyu[1].w, 3);
    EXPECT_EQ(Parse({"hrgb 1 2 3 4 5 6 7"}).RGB[0], 0);
    // "hk" without a number is still accepted, and the value it lacks reads as 0.
    EXPECT_EQ(Parse({"hk"}).Jikukaku, 0);
}

TEST(Reader, OverlongColourTableDropsTheExtraValues) {
    std::string line = "hrgb";
    for (int k = 1; k <= 399; ++k) {
        // The blank comes before each number, so the line ends without an empty token. The key and
        // 399 numbers make exactly 400 tokens, so the tokenizer cuts nothing off and the reader
        // itself must handle the long list.
        line += ' ';
        line += std::to_string(k);
    }
    const TJGdata jg = Parse({line});
    EXPECT_EQ(jg.RGB[0], 1);
    EXPECT_EQ(jg.RGB[355], 356);
}

TEST(Reader, IndexPoints) {
    // The digits after "hp" are the slot, and what follows gives sta: nothing 0, "-" 1, "ln" 2,
    // "ci" 3 and "ch" 4, where "ch-" counts as "ch". A third number is ignored, so "hp99 10 20 30"
    // is an index point and no segment.
    const struct {
        std::string_view line;
        int32_t slot;
        int32_t sta;
    } cases[] = {
        {"hp12ln 10 20", 12, 2},  {"hp5 10 20", 5, 0},   {"hp3- 10 20", 3, 1},
        {"hp4ci 10 20", 4, 3},    {"hp7ch 10 20", 7, 4}, {"hp8ch- 10 20", 8, 4},
        {"hp99 10 20 30", 99, 0},
    };
    for (const auto& c : cases) {
        const TJGdata jg = Parse({c.line});
        ASSERT_TRUE(jg.IPoints[c.slot].flg) << c.line;
        EXPECT_EQ(jg.IPoints[c.slot].x, 10);
        EXPECT_EQ(jg.IPoints[c.slot].y, 20);
        EXPECT_EQ(jg.IPoints[c.slot].sta, c.sta) << c.line;
        EXPECT_EQ(jg.IPointN, 1);
    }
    // Slots run from 1 to 99, and both coordinates are required. "hpx" has no number, and "hp8-ch"
    // has an ending that is not known. None of these may touch a slot or the count.
    for (std::string_view dropped : {"hp0 1 2", "hp100 1 2", "hpx 1 2", "hp5 1", "hp8-ch 1 2"}) {
        const TJGdata jg = Parse({dropped});
        EXPECT_EQ(jg.IPointN, 0) << dropped;
        for (const TIndPoint& p : jg.IPoints) EXPECT_FALSE(p.flg) << dropped;
    }
    // The count rises with each accepted line, not with each slot filled, so writing slot 5 twice
    // gives 2.
    EXPECT_EQ(Parse({"hp5 1 2", "hp5 3 4"}).IPointN, 2);
}

TEST(Reader, EntityOrderNamesKindAndIndex) {
    const TJGdata jg = Parse({"0 0 1 1", "ci 0 0 1", "0 0 2 2", "ch 1 2 3 4 t", "pt 1 2"});
    // The second number is the index within the table of its own kind: "0 0 2 2" is the third
    // entity but the second line, hence 1.
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {kLine, 0}, {kCircle, 0}, {kLine, 1}, {kText, 0}, {kPoint, 0}};
    ASSERT_EQ(jg.EntNo.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(jg.EntNo[i].yn, expected[i].first);
        EXPECT_EQ(jg.EntNo[i].no, expected[i].second);
    }
}

// ---- Files

// What the four encodings of the same drawing must all give.
struct Summary {
    std::string file, group_name, layer_name, font, text;
    int32_t lines, circles, arcs;
    // The defaulted comparison covers each field, so a field added here is compared without
    // further code, but Summarise and the expected value must then fill it.
    bool operator==(const Summary&) const = default;
};

// Looks at group 1 and layer 3, the ones that the fixtures name. The check for an empty text table
// keeps a failed read from indexing past its end, so it shows as a difference instead.
Summary Summarise(const TJGdata& jg) {
    return Summary{jg.ZumenFile,
                   jg.LGrpName[1],
                   jg.LayName[1 * 16 + 3],
                   jg.w_Font,
                   jg.EntText.empty() ? "" : jg.EntText[0].st,
                   jg.EntLineN(),
                   jg.EntCircN(),
                   jg.EntArcN()};
}

TEST(ReaderFile, EachEncodingGivesTheSameTables) {
    const Summary expected{"C:\\図面\\サンプル 1.drw", "外形 線", "寸法", "ＭＳ ゴシック",
                           "日本語の文字 ｱｲｳ",         1,         1,      1};
    const struct {
        const char* file;
        bool utf8;
    } files[] = {{"same_drawing_cp932.txt", false},
                 {"same_drawing_utf8_bom.txt", true},
                 {"same_drawing_utf16le_bom.txt", false},
                 {"same_drawing_utf16be_bom.txt", false}};
    for (const auto& f : files) {
        TJGdata jg;
        EXPECT_EQ(jg.OpenTempFile(std::string(G513_FIXTURES_DIR) + "/" + f.file),
                  platform::ReadResult::ok);
        EXPECT_EQ(Summarise(jg), expected) << f.file;
        // The flag is set for the UTF-8 file alone; the two UTF-16 files have a mark as well but
        // leave it false.
        EXPECT_EQ(jg.MojiCode, f.utf8) << f.file;
        EXPECT_EQ(jg.LGrpStat[1], 2) << f.file;
        EXPECT_EQ(jg.CurCol, 5) << f.file;
    }
}

TEST(ReaderFile, ValidUtf8WithoutTheMarkIsNotUtf8) {
    ScratchFolder dir;
    const std::string file = dir.File("JWC_TEMP.TXT");
    // The three bytes after "lgn" would be one UTF-8 character. In code page 932 the last of them,
    // 0x96, is a lead byte standing right before the line break, and the segment on the next line
    // must still be found.
    WriteBytes(file, "lgn\xE5\xA4\x96\r\n0 0 1 1\r\n");
    TJGdata jg;
    EXPECT_EQ(jg.OpenTempFile(file), platform::ReadResult::ok);
    EXPECT_FALSE(jg.MojiCode);
    EXPECT_EQ(jg.EntLineN(), 1);
}

TEST(ReaderFile, LineBreaksAndTheEndOfTheText) {
    const struct {
        const char* name;
        // Cases with a NUL pass their length, since a plain literal would end at the first NUL.
        // The literals are also cut after "\0" where a digit follows, because "\0" and "3" written
        // together would be a single octal escape. The length must be updated with the bytes.
        std::string bytes;
        int32_t lines;
    } cases[] = {
        {"crlf", "1 1 2 2\r\n3 3 4 4\r\n", 2},
        {"lone cr", "1 1 2 2\r3 3 4 4\r5 5 6 6", 3},
        {"lone lf", "1 1 2 2\n3 3 4 4", 2},
        {"mixed", "1 1 2 2\n\r3 3 4 4\r\r\n5 5 6 6\n", 3},
        {"cr inside would split", "1 1\r2 2\r\n", 0},
        {"nul ends the text", std::string("1 1 2 2\r\n3 3\0 4 4\r\n5 5 6 6\r\n", 29), 1},
        {"nul in utf-8",
         std::string("\xEF\xBB\xBF"
                     "1 1 2 2\n\0"
                     "3 3 4 4\n",
                     20),
         1},
        {"nul in utf-16",
         std::string("\xFF\xFE"
                     "1\0 \0"
                     "2\0 \0"
                     "3\0 \0"
                     "4\0\0\0"
                     "5\0",
                     20),
         1},
        {"odd utf-16 length",
         std::string("\xFE\xFF\0"
                     "1\0 \0"
                     "2\0 \0"
                     "3\0 \0"
                     "4\0",
                     17),
         1},
    };
    for (const auto& c : cases) {
        ScratchFolder dir;
        const std::string file = dir.File("JWC_TEMP.TXT");
        WriteBytes(file, c.bytes);
        TJGdata jg;
        EXPECT_EQ(jg.OpenTempFile(file), platform::ReadResult::ok) << c.name;
        // Empty lines between mixed breaks add nothing, and a lone CR splits "1 1\r2 2" into two
        // lines of two tokens, so no segment arises. After a NUL the rest is ignored, and the
        // single byte left over in the odd UTF-16 case does not disturb the fourth number.
        EXPECT_EQ(jg.EntLineN(), c.lines) << c.name;
    }
}

TEST(ReaderFile, InvalidBytesNeverStopTheRead) {
    ScratchFolder dir;
    const std::string file = dir.File("JWC_TEMP.TXT");
    // A lone lead byte of code page 932, then a UTF-8 file with a broken sequence.
    WriteBytes(file, "lgn\x81\r\n1 1 2 2\r\n");
    TJGdata jg;
    jg.OpenTempFile(file);
    EXPECT_EQ(jg.EntLineN(), 1);
    // The broken byte becomes U+FFFD, which is EF BF BD in UTF-8. It must not swallow the line
    // break behind it, or the segment on the next line would become part of the name.
    EXPECT_EQ(jg.LGrpName[0], "\xEF\xBF\xBD");
    WriteBytes(file, "\xEF\xBB\xBFlgn\xC3\r\n1 1 2 2\r\n");
    // A second object is used so that the line count starts from zero again.
    TJGdata jg8;
    jg8.OpenTempFile(file);
    EXPECT_EQ(jg8.EntLineN(), 1);
    EXPECT_EQ(jg8.LGrpName[0], "\xEF\xBF\xBD");
}

TEST(ReaderFile, MissingEmptyOrUnreadableFileLeavesTheTablesEmpty) {
    ScratchFolder dir;
    TJGdata missing;
    EXPECT_EQ(missing.OpenTempFile(dir.File("none.txt")), platform::ReadResult::missing);
    EXPECT_EQ(missing.EntN(), 0);
    EXPECT_FALSE(missing.MojiCode);

    TJGdata folder;
    // A folder exists but cannot be read as a file, so the result differs from that of a path that
    // does not exist.
    EXPECT_EQ(folder.OpenTempFile(dir.path().string()), platform::ReadResult::unreadable);
    EXPECT_EQ(folder.EntN(), 0);

    const std::string empty = dir.File("empty.txt");
    WriteBytes(empty, "");
    TJGdata jg;
    EXPECT_EQ(jg.OpenTempFile(empty), platform::ReadResult::ok);
    EXPECT_EQ(jg.EntN(), 0);

    // A file with only the UTF-8 mark reads as an empty drawing, yet the flag is set, since it
    // depends on the mark and not on any text behind it.
    WriteBytes(empty, "\xEF\xBB\xBF");
    TJGdata mark_only;
    EXPECT_EQ(mark_only.OpenTempFile(empty), platform::ReadResult::ok);
    EXPECT_TRUE(mark_only.MojiCode);
    EXPECT_EQ(mark_only.EntN(), 0);
}

// ---- The real drawings

struct CorpusCounts {
    int32_t lines, circles, arcs;
};

// The table of the corpus's README: file, lines, circles, arcs.
std::map<std::string, CorpusCounts> ReadCorpusTable() {
    // If the file cannot be opened, the loop does not run and the table is empty; the size check
    // in the test below turns that into a failure.
    std::ifstream in(std::string(G513_CORPUS_DIR) + "/README.md");
    std::map<std::string, CorpusCounts> table;
    std::string row;
    while (std::getline(in, row)) {
        // Keeps only table rows that name a .txt file, which passes over the heading, the
        // separator row and the prose.
        if (!row.starts_with("| ") || row.find(".txt") == std::string::npos) continue;
        for (char& c : row) {
            // With the bars turned into blanks, >> can pick the cells one by one: "| a.txt | 10 |
            // 2 | 3 |" gives a.txt, 10, 2 and 3. A file name must therefore contain no blank.
            if (c == '|') c = ' ';
        }
        std::istringstream cells(row);
        std::string name;
        CorpusCounts counts{};
        // A row counts only when the name and all three numbers can be read; otherwise it is left
        // out without a message. Further columns are ignored.
        if (cells >> name >> counts.lines >> counts.circles >> counts.arcs) table[name] = counts;
    }
    return table;
}

TEST(ReaderCorpus, EveryRealDrawingReadsWithItsCounts) {
    const auto table = ReadCorpusTable();
    // Guards against passing with nothing tested: rows lost by a change in the table's layout
    // would bring the count below 29.
    ASSERT_GE(table.size(), 29u);
    for (const auto& [name, counts] : table) {
        TJGdata jg;
        // A drawing that cannot be read ends the test here, since its counts would mean nothing.
        // The counts themselves are EXPECTs, so the other drawings are still compared.
        ASSERT_EQ(jg.OpenTempFile(std::string(G513_CORPUS_DIR) + "/" + name),
                  platform::ReadResult::ok)
            << name;
        EXPECT_FALSE(jg.MojiCode) << name;
        EXPECT_EQ(jg.EntLineN(), counts.lines) << name;
        EXPECT_EQ(jg.EntCircN(), counts.circles) << name;
        EXPECT_EQ(jg.EntArcN(), counts.arcs) << name;
    }
}

}  // namespace
}  // namespace g513
