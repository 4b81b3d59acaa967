// SPDX-License-Identifier: MIT
// Seeded exchange-file texts; see drawing_generator.h.
#include "bench/drawing_generator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

#include "bench/seeded_random.h"

namespace g513::bench {

namespace {

// Fixed notation with at most `decimals` decimals and no trailing zeros, as CAD files have them.
void AppendNumber(std::string& out, double value, int decimals) {
    char buf[64];
    auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    // A value too long for the buffer, such as 1e100 in fixed notation, becomes 0, so that the
    // line keeps its count of numbers.
    if (ec != std::errc()) {
        out += '0';
        return;
    }
    char* last = end;
    // Without decimals there is no point to stop at, and trimming would turn 100 into 1. With them
    // 12.500000 becomes 12.5 and 3.000000 becomes 3.
    if (decimals > 0) {
        while (last[-1] == '0') --last;
        if (last[-1] == '.') --last;
    }
    std::string_view text(buf, static_cast<size_t>(last - buf));
    // A small negative value can round to nothing but its sign: -0.001 with two decimals is -0.00,
    // trimmed to -0.
    if (text == "-0") text = "0";
    out += text;
}

// The shortest text that reads back as the same double.
void AppendShortest(std::string& out, double value) {
    // Ample for the shortest form of a double, which may use an exponent, as 1e-07 does.
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, ec == std::errc() ? end : buf);
}

// Builds one text in `out_`, to which the element methods append whole lines, taking their numbers
// from `random_` as they go. An added, removed or reordered draw therefore changes everything
// generated after it for the same seed. A writer serves for one Run, which moves the text out.
class Writer {
  public:
    explicit Writer(const DrawingOptions& o) : o_(o), random_(o.seed) {}

    std::string Run() {
        // EncodeDrawing takes its text without a mark, so a text generated with this one is not an
        // input for it.
        if (o_.utf8_mark) out_ += "\xEF\xBB\xBF";
        Header();
        if (o_.varied) VariedHeader();
        constexpr int kKinds = 10;
        // The order here is that of the cases in the switch below; a new kind needs both, and
        // kKinds raised.
        int64_t left[kKinds] = {o_.lines,  o_.circles, o_.arcs,       o_.curves, o_.texts,
                                o_.points, o_.marks,   o_.dimensions, o_.blocks, o_.solids};
        int64_t total = 0;
        // Negative counts are set to 0 in the array as well as in the sum, so that `total` stays
        // equal to what `left` holds.
        for (int64_t& n : left) total += n = std::max<int64_t>(n, 0);
        // A rough 40 bytes an element; a longer text just makes the string grow.
        out_.reserve(static_cast<size_t>(total) * 40 + 256);
        for (int64_t i = 0; total > 0; ++i, --total) {
            // The first element gets no such line: with attribute_every 10 they come before
            // elements 10, 20 and so on, counted from 0.
            if (o_.attribute_every > 0 && i > 0 && i % o_.attribute_every == 0) Attribute(i);
            if (o_.varied) VariedAttributes();
            // The kind is drawn with the weights of what is left, so every count is met exactly.
            int64_t pick = static_cast<int64_t>(random_.Below(static_cast<uint64_t>(total)));
            // Walks the counts until `pick` falls inside one. With 3 lines and 2 circles left, a
            // pick of 4 passes the lines, leaving 1, and lands on the circles. As `pick` is below
            // `total`, the walk ends inside the array.
            int kind = 0;
            while (pick >= left[kind]) pick -= left[kind++];
            --left[kind];
            switch (kind) {
                case 0:
                    Line();
                    break;
                case 1:
                    Circle();
                    break;
                case 2:
                    Arc();
                    break;
                case 3:
                    Curve();
                    break;
                case 4:
                    Text();
                    break;
                case 5:
                    PointElement();
                    break;
                case 6:
                    Mark();
                    break;
                case 7:
                    Dimension();
                    break;
                case 8:
                    Block();
                    break;
                default:
                    Solid();
                    break;
            }
        }
        // A member is not moved from implicitly on return; without the move the whole text would
        // be copied.
        return std::move(out_);
    }

  private:
    // Held by reference, so the options must outlive the writer.
    const DrawingOptions& o_;
    Random random_;
    std::string out_;

    void EndLine() { out_ += "\r\n"; }
    // A number of a line, circle or arc, written in the chosen form; `decimals` is the
    // standard form's.
    void Value(double value, int decimals) {
        // Compact caps the decimals at 3 but never raises them, and full ignores `decimals`.
        switch (o_.numbers) {
            case DrawingOptions::Numbers::standard:
                return AppendNumber(out_, value, decimals);
            case DrawingOptions::Numbers::compact:
                return AppendNumber(out_, value, std::min(decimals, 3));
            case DrawingOptions::Numbers::full:
                return AppendShortest(out_, value);
        }
    }
    void Coordinate() { Value(random_.Between(0, o_.extent), 6); }
    void Size() {
        // Without a largest size, a twentieth of the extent serves: an extent of 1000 gives sizes
        // from 0.5 to 50.
        const double largest = o_.largest > 0 ? o_.largest : o_.extent / 20;
        Value(random_.Between(largest / 100, largest), 6);
    }
    void Angle() { Value(random_.Between(0, 360), 3); }
    void Blank() { out_ += ' '; }

    void Header() {
        out_ += "hk 0";
        EndLine();
        out_ += "lg0";
        EndLine();
        // Bytes beyond ASCII are written only under the mark, here and in the fonts and texts
        // below, so a text without it is plain ASCII.
        if (o_.utf8_mark) {
            out_ += "lgn\xE5\xA4\x96\xE5\xBD\xA2";  // a layer group named in Japanese
            EndLine();
        }
        out_ += "ly0";
        EndLine();
        out_ += "lc1";
        EndLine();
        out_ += "lt1";
        EndLine();
    }

    // Works from `i` alone and draws nothing, so these lines leave the elements' numbers as they
    // are. The steps cycle through three keys and nine values: step 1 writes lt2, step 2 ly3, step
    // 3 lc4. Expects attribute_every above 0, which Run checks.
    void Attribute(int64_t i) {
        const int64_t step = i / o_.attribute_every;
        const int value = static_cast<int>(step % 9) + 1;
        switch (step % 3) {
            case 0:
                out_ += "lc" + std::to_string(value);
                break;
            case 1:
                out_ += "lt" + std::to_string(value);
                break;
            default:
                out_ += "ly";
                out_ += "0123456789ABCDEF"[value];
                break;
        }
        EndLine();
    }

    void Line() {
        // With a line length, the second end lies within that distance of the first along each
        // axis, and so may fall outside the extent or below 0. Otherwise both ends fall anywhere
        // in the extent.
        if (o_.line_length > 0) {
            const double x = random_.Between(0, o_.extent), y = random_.Between(0, o_.extent);
            // A braced list is evaluated from left to right, so the x offset is drawn before the y
            // offset.
            const double ends[4] = {x, y, x + random_.Between(-o_.line_length, o_.line_length),
                                    y + random_.Between(-o_.line_length, o_.line_length)};
            for (int k = 0; k < 4; ++k) {
                if (k > 0) Blank();
                Value(ends[k], 6);
            }
            EndLine();
            return;
        }
        Coordinate();
        Blank();
        Coordinate();
        Blank();
        Coordinate();
        Blank();
        Coordinate();
        EndLine();
    }

    void Circle() {
        out_ += "ci ";
        Coordinate();
        Blank();
        Coordinate();
        Blank();
        Size();
        EndLine();
    }

    void Arc() {
        out_ += "ci ";
        Coordinate();
        Blank();
        Coordinate();
        Blank();
        Size();
        Blank();
        Angle();
        Blank();
        Angle();
        // About one arc in three is flattened and takes two more draws. The others still write
        // both fields, as 1 and 0.
        const bool flattened = random_.Below(3) == 0;
        Blank();
        Value(flattened ? random_.Between(0.2, 1) : 1.0, 6);
        Blank();
        Value(flattened ? random_.Between(0, 180) : 0.0, 3);
        EndLine();
    }

    // ---- The other kinds and the varied attributes

    bool widths_ = false;  // the varied drawing has width lines

    // Asks `random_` even when `p` is 0, so a share of 0 still uses up a draw.
    bool Chance(double p) { return random_.Unit() < p; }
    bool Degenerate() { return Chance(o_.degenerate_share); }
    // Both ends are included: Int(1, 9) adds one of nine offsets, 0 to 8, to 1. `lo` must not
    // exceed `hi`.
    int Int(int lo, int hi) { return lo + static_cast<int>(random_.Below(hi - lo + 1)); }
    template <size_t N>
    std::string_view Pick(const std::string_view (&items)[N]) {
        return items[random_.Below(N)];
    }
    void Append(std::string_view s) { out_ += s; }
    void AppendInt(int value) { out_ += std::to_string(value); }
    void WholeLine(std::string_view s) {
        out_ += s;
        EndLine();
    }

    // A number with 0 to 12 decimals: up to 16 significant digits, one more than a writer keeps.
    void Number(double lo, double hi) {
        AppendNumber(out_, random_.Between(lo, hi), static_cast<int>(random_.Below(13)));
    }
    // A point of such numbers, as text.
    std::string FinePoint() {
        // Returned as text so that callers can write the same point twice, character for
        // character. These numbers bypass Value, so the chosen number form does not affect them.
        std::string point;
        // Number and Blank write to `out_`, so an empty string takes its place meanwhile. The
        // second swap puts the drawing back and leaves the point in `point`.
        std::swap(point, out_);
        Number(0, o_.extent);
        Blank();
        Number(0, o_.extent);
        std::swap(point, out_);
        return point;
    }

    void VariedHeader() {
        if (Chance(0.5)) WholeLine("bz");
        // Settled once for the whole drawing, before any element; VariedAttributes writes lw lines
        // only when it is set.
        widths_ = Chance(0.5);
        for (const char* key : {"hcw", "hch", "hcd"}) {
            Append(key);
            for (int k = 1; k <= 10; ++k) {
                Blank();
                Number(0.1, 10);
            }
            EndLine();
        }
        Append("hcc");
        for (int k = 1; k <= 10; ++k) {
            Blank();
            AppendInt(Int(1, 9));
        }
        EndLine();
    }

    // Runs before each element of a varied drawing, the first included. The groups are drawn one
    // by one, so a call may write no line or several.
    void VariedAttributes() {
        static constexpr std::string_view kFonts[] = {"Mincho", "Sans Serif Pro", " lead blank"};
        static constexpr std::string_view kJapaneseFonts[] = {
            "\xEF\xBC\xAD\xEF\xBC\xB3 \xE6\x98\x8E\xE6\x9C\x9D",
            "\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF"};
        static constexpr char kHex[] = "0123456789ABCDEF";
        if (Chance(0.2)) {
            Append("lg");
            out_ += kHex[random_.Below(16)];
            EndLine();
        }
        if (Chance(0.3)) {
            Append("ly");
            out_ += kHex[random_.Below(16)];
            EndLine();
        }
        if (Chance(0.3)) {
            Append("lc");
            // A fifth of these lines are lc10; the rest split evenly, 40% each, between 1 to 9 and
            // 101 to 116.
            AppendInt(Chance(0.2) ? 10 : Chance(0.5) ? Int(1, 9) : Int(101, 116));
            EndLine();
        }
        if (Chance(0.1)) {
            // Drawn apart from the group above, so lc10 occurs both alone and followed by a
            // number.
            Append("lc10 ");
            AppendInt(Int(0, 0xFFFFFF));
            EndLine();
        }
        if (Chance(0.2)) {
            Append("lt");
            AppendInt(Int(1, 9));
            EndLine();
        }
        // When widths are off, the test stops before Chance and takes no draw.
        if (widths_ && Chance(0.2)) {
            Append("lw");
            AppendInt(Int(0, 200));
            EndLine();
        }
        if (Chance(0.2)) {
            Append("pn");
            AppendInt(Int(1, 9));
            EndLine();
        }
        // At most one of the two cn forms per call: the second is tried only when the first is not
        // chosen, so it comes up in about 9% of calls.
        if (Chance(0.1)) {
            Append("cn");
            AppendInt(Int(1, 10));
            EndLine();
        } else if (Chance(0.1)) {
            Append("cn0 ");
            Number(0.1, 9);
            Blank();
            Number(0.1, 9);
            Blank();
            Number(0, 2);
            Blank();
            AppendInt(Int(1, 9));
            EndLine();
        }
        if (Chance(0.1)) {
            Append("cc");
            AppendInt(Int(0, 8));
            EndLine();
        }
        if (Chance(0.1)) {
            Append("cn\"$");
            // The name runs to the end of the line with no closing quote, so blanks inside it or
            // at its start belong to it.
            WholeLine(o_.utf8_mark && Chance(0.5) ? Pick(kJapaneseFonts) : Pick(kFonts));
        }
        // Each marker has its own chance, so several may follow one another, in this order.
        for (const char* marker : {"z1", "z2", "z3", "z4", "z5"}) {
            if (Chance(0.08)) WholeLine(marker);
        }
        if (Chance(0.05)) {
            Append("hhp");
            AppendInt(Int(1, 99));
            EndLine();
        }
    }

    // One element of several lines: an opening line, one to five segments and a closing #. Each
    // segment starts with the very text that ended the one before, so the chain joins exactly.
    void Curve() {
        WholeLine("pl");
        const int count = Int(1, 5);
        std::string from = FinePoint();
        for (int i = 0; i < count; ++i) {
            // Puts an attribute line inside the curve, between its segments or before the first.
            if (o_.varied && Chance(0.1)) WholeLine("z1");
            // A degenerate segment ends where it starts and has no length.
            std::string to = Degenerate() ? from : FinePoint();
            Append(from);
            Blank();
            WholeLine(to);
            from = std::move(to);
        }
        WholeLine("#");
    }

    // The text of a text or dimension element; sometimes blank, which writers drop.
    void QuotedText() {
        // Opens a quote that is never closed, since the text runs to the end of the line; that
        // lets one sample hold quotes of its own. It ends the line itself, so callers must not.
        static constexpr std::string_view kTexts[] = {"A",          "two words", "  padded  ",
                                                      "say \"hi\"", "x=1",       "No.3"};
        static constexpr std::string_view kJapanese[] = {"\xE9\x83\xA8\xE5\x93\x81 No.3",
                                                         "\xEF\xBD\xB1\xEF\xBD\xB2 half"};
        Append(" \"");
        if (Degenerate()) {
            WholeLine("   ");
        } else {
            WholeLine(o_.utf8_mark && Chance(0.3) ? Pick(kJapanese) : Pick(kTexts));
        }
    }

    void Text() {
        static constexpr std::string_view kKeys[] = {"ch", "cv", "cs", "cr", "co",
                                                     "cp", "ct", "ck", "cz", "c2"};
        Append(Pick(kKeys));
        Blank();
        Append(FinePoint());
        Blank();
        // Degenerate texts get 0 for both numbers that otherwise lie between -5 and 5.
        if (Degenerate()) {
            Append("0 0");
        } else {
            Number(-5, 5);
            Blank();
            Number(-5, 5);
        }
        if (Chance(0.1)) {
            WholeLine(" word");  // unquoted: only the first word is the text
        } else {
            QuotedText();
        }
    }

    void PointElement() {
        Append("pt ");
        WholeLine(FinePoint());
    }

    // Shares its key with PointElement; the three numbers after the point tell the two apart.
    void Mark() {
        Append("pt ");
        Append(FinePoint());
        Blank();
        if (Degenerate()) {
            Append("0");
        } else {
            Number(-5, 5);
        }
        Blank();
        Number(-360, 360);
        Blank();
        // The degenerate code 20 lies outside the usual -7 to 11. It is drawn apart from the zero
        // above, so a mark may have either, both or neither.
        AppendInt(Degenerate() ? 20 : Int(-7, 11));
        EndLine();
    }

    // Counts as one element but takes three lines: the opening, a line of two points and a text
    // line. When degenerate, the two points are the same text.
    void Dimension() {
        WholeLine("msg");
        const std::string start = FinePoint();
        Append(start);
        Blank();
        WholeLine(Degenerate() ? start : FinePoint());
        Append("cs ");
        Append(FinePoint());
        Blank();
        Number(-5, 5);
        Blank();
        Number(-5, 5);
        if (Chance(0.3)) {
            WholeLine(" \"");  // no text: writers give it the length of the line
        } else {
            QuotedText();
        }
    }

    void Block() {
        Append("BL ");
        Append(FinePoint());
        Append(" block");
        // Only nine names exist, so larger drawings repeat them.
        AppendInt(Int(1, 9));
        EndLine();
    }

    // A solid of `count` distinct corners, or with its last corner repeating another.
    void Corners(int count) {
        // Room for four corners; `count` must be from 2 to 4, as the draw below needs at least one
        // earlier corner.
        std::string corners[4];
        for (int k = 0; k < count; ++k) corners[k] = FinePoint();
        // The copy comes from any corner before the last: with two corners both become the same,
        // with four it is one of the first three.
        if (Degenerate()) corners[count - 1] = corners[random_.Below(count - 1)];
        Append("sl");
        for (int k = 0; k < count; ++k) {
            Blank();
            Append(corners[k]);
        }
        EndLine();
    }

    // Both groups share the fields up to the last one, which for a ring is a second length and
    // otherwise a fill code.
    void RoundSolid(std::string_view key, bool ring) {
        static constexpr int kFills[] = {0, 5, 100, -1};
        Append(key);
        Blank();
        Append(FinePoint());
        Blank();
        // Kept in a variable because a ring's last field is derived from it. An extent of 1000
        // gives 0.5 to 50.
        const double r = random_.Between(o_.extent / 2000, o_.extent / 20);
        AppendNumber(out_, r, 6);
        Blank();
        Number(0.1, 2);
        Blank();
        Number(-90, 90);
        Blank();
        Number(0, 360);
        Blank();
        Number(1, 360);
        Blank();
        if (ring) {
            // Half of `r`, or when degenerate `r` again, written with the same decimals so that
            // both fields read alike.
            AppendNumber(out_, Degenerate() ? r : r / 2, 6);
        } else if (Degenerate()) {
            AppendInt(1);  // a fill code that no round solid knows
        } else if (key == "se") {
            // This key uses just two of the four fill codes.
            AppendInt(Chance(0.5) ? 0 : 100);
        } else {
            AppendInt(kFills[random_.Below(4)]);
        }
        EndLine();
    }

    void Solid() {
        // The count of solids is shared among seven shapes, so the number of each shape is left to
        // chance, unlike that of the kinds in Run.
        switch (random_.Below(7)) {
            case 0:
                Corners(2);
                break;
            case 1:
                Corners(3);
                break;
            case 2:
                Corners(4);
                break;
            case 3:
                RoundSolid("sc", false);
                break;
            case 4:
                RoundSolid("se", false);
                break;
            case 5:
                RoundSolid("so", true);
                break;
            default:
                RoundSolid("sg", true);
                break;
        }
    }
};

}  // namespace

// One element in `curves_in` is a circle, as many are arcs and the rest are lines: 10000 elements
// with 10 give 1000, 1000 and 8000. `curves_in` must not be 0, and from 2 up the three counts add
// up to `elements`.
DrawingOptions SpreadDrawing(int64_t elements, int32_t curves_in, uint64_t seed) {
    DrawingOptions o;
    o.seed = seed;
    o.circles = static_cast<int32_t>(elements / curves_in);
    o.arcs = o.circles;
    o.lines = static_cast<int32_t>(elements - o.circles - o.arcs);
    // The side grows with the square root of the count, so the density stays the same: 10000
    // elements spread over 1000, 40000 over 2000. The sizes below are fixed for the same reason.
    o.extent = 1000 * std::sqrt(static_cast<double>(elements) / 10000.0);
    o.largest = 20;
    o.line_length = 20;
    return o;
}

std::string GenerateDrawing(const DrawingOptions& options) {
    // A new writer for each call starts again from the seed, so no call depends on an earlier one.
    return Writer(options).Run();
}

}  // namespace g513::bench
