// Generator of exchange files with every kind of element.
#include "mixed_drawing.h"

#include <array>
#include <cstdio>
#include <random>
#include <string_view>
#include <vector>

namespace g513::testing {

namespace {

// Builds the text line by line. Every choice draws from the one engine, so adding or removing a
// single draw changes all that follows for the same seed.
class Writer {
  public:
    explicit Writer(uint32_t seed) : random_(seed) {}

    // Attributes and markers come before each element because they apply to what follows them. The
    // count is of elements, not lines: a curve or a dimension counts once. The text is moved out
    // at the end, so a Writer serves for one call.
    std::string Build(int elements) {
        Header();
        for (int i = 0; i < elements; ++i) {
            Attributes();
            Markers();
            Element();
        }
        return std::move(text_);
    }

  private:
    std::mt19937 random_;
    std::string text_;
    bool widths_ = false;

    // Both ends are included, which is why Pick passes N - 1 as the upper one.
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
    template <typename T, size_t N>
    const T& Pick(const std::array<T, N>& items) {
        return items[Int(0, static_cast<int>(N) - 1)];
    }

    // A coordinate with up to 16 significant digits, so that the writer's 15 digits round.
    std::string Num(double lo, double hi) {
        const double v = std::uniform_real_distribution<double>(lo, hi)(random_);
        char buffer[64];
        // The number of decimals is random too, so the printed value can leave the requested
        // range: 0.3 printed without decimals becomes "0". Radii and scales drawn from small
        // positive ranges may therefore come out as zero.
        std::snprintf(buffer, sizeof buffer, "%.*f", Int(0, 12), v);
        return buffer;
    }
    static std::string Fixed(double v) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.6f", v);
        return buffer;
    }
    std::string Coord() { return Num(-1000, 1000); }
    std::string Point() { return Coord() + " " + Coord(); }

    void Line(std::string_view s) {
        text_ += s;
        text_ += "\r\n";
    }

    void Header() {
        if (Chance(0.5)) Line("bz");
        // Decided once per file: either width lines may appear anywhere between the elements, or
        // there are none at all.
        widths_ = Chance(0.5);
        for (const char* key : {"hcw", "hch", "hcd"}) {
            std::string s = key;
            for (int k = 1; k <= 10; ++k) {
                s += ' ';
                s += Num(0, 10);
            }
            Line(s);
        }
        std::string colours = "hcc";
        for (int k = 1; k <= 10; ++k) {
            colours += ' ';
            colours += std::to_string(Int(1, 9));
        }
        Line(colours);
    }

    void Attributes() {
        static constexpr std::array<std::string_view, 5> kFonts = {
            "Mincho", "Sans Serif Pro", "\xEF\xBC\xAD\xEF\xBC\xB3 \xE6\x98\x8E\xE6\x9C\x9D",
            " lead blank", "\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF"};
        static constexpr char kHex[] = "0123456789ABCDEF";
        // Indexing the hex digits with 0 to 15 gives the group as one character, 0 to F; the layer
        // below works the same way.
        if (Chance(0.2)) Line(std::string("lg") + kHex[Int(0, 15)]);
        if (Chance(0.3)) Line(std::string("ly") + kHex[Int(0, 15)]);
        if (Chance(0.3)) {
            // One colour in five is 10; the remaining four fifths are split evenly, so 1 to 9 and
            // 101 to 116 each get about 40 percent.
            const int colour = Chance(0.2) ? 10 : Chance(0.5) ? Int(1, 9) : Int(101, 116);
            Line("lc" + std::to_string(colour));
        }
        if (Chance(0.1)) Line("lc10 " + std::to_string(Int(0, 0xFFFFFF)));
        if (Chance(0.2)) Line("lt" + std::to_string(Int(1, 9)));
        if (widths_ && Chance(0.2)) Line("lw" + std::to_string(Int(0, 200)));
        if (Chance(0.2)) Line("pn" + std::to_string(Int(1, 9)));
        if (Chance(0.2)) {
            if (Chance(0.5)) {
                Line("cn" + std::to_string(Int(1, 10)));
            } else {
                Line("cn0 " + Num(0.1, 9) + " " + Num(0.1, 9) + " " + Num(0, 2) + " " +
                     std::to_string(Int(1, 9)));
            }
        }
        if (Chance(0.1)) Line("cc" + std::to_string(Int(0, 8)));
        if (Chance(0.1)) Line(std::string("cn\"$") + std::string(Pick(kFonts)));
    }

    void Markers() {
        // Each marker is drawn independently, so one element can be preceded by several of them or
        // by none.
        for (const char* marker : {"z1", "z2", "z3", "z4", "z5"}) {
            if (Chance(0.08)) Line(marker);
        }
        if (Chance(0.05)) Line("hhp" + std::to_string(Int(1, 99)));
    }

    std::string Text() {
        // The last entry is only blanks, a text that S_Text drops, and the padded one has blanks
        // at both ends that must survive.
        static constexpr std::array<std::string_view, 8> kTexts = {
            "A",          "two words",
            "  padded  ", "\xE9\x83\xA8\xE5\x93\x81 No.3",
            "say \"hi\"", "\xEF\xBD\xB1\xEF\xBD\xB2 half",
            "x=1",        "   "};
        return std::string(Pick(kTexts));
    }

    void Element() {
        static constexpr std::array<std::string_view, 10> kTextKeys = {
            "ch", "cv", "cs", "cr", "co", "cp", "ct", "ck", "cz", "c2"};
        // There are 18 equally likely numbers. Lines take two of them, the "sc" and "se" solids
        // share two, and curves get 16 and 17 through the default branch.
        switch (Int(0, 17)) {
            case 0:
            case 1: {
                const std::string p = Point();
                // Repeating the same string gives a line whose ends are exactly equal, so it has
                // no length.
                Line(p + " " + (Chance(0.1) ? p : Point()));
                break;
            }
            case 2:
                Line("ci " + Point() + " " + (Chance(0.1) ? "0" : Num(0.01, 100)));
                break;
            case 3:
                Line("ci " + Point() + " " + Num(0.01, 100) + " " + Num(-360, 360) + " " +
                     Num(-360, 360) + " " + (Chance(0.1) ? "0" : Num(-2, 2)) + " " +
                     Num(-180, 180));
                break;
            case 4: {
                const std::string vector = Chance(0.1) ? "0 0" : Point();
                // One text in ten comes without the opening quote, as a plain word after the
                // vector.
                if (Chance(0.1)) {
                    Line(std::string(Pick(kTextKeys)) + " " + Point() + " " + vector + " word");
                } else {
                    Line(std::string(Pick(kTextKeys)) + " " + Point() + " " + vector + " \"" +
                         Text());
                }
                break;
            }
            case 5:
                Line("pt " + Point());
                break;
            case 6:
                Line("pt " + Point() + " " + (Chance(0.1) ? "0" : Num(-5, 5)) + " " +
                     Num(-360, 360) + " " + std::to_string(Int(-9, 13)));
                break;
            case 7:
                // The three lines must stay together in this order, the same shape that S_Dim
                // writes. The text is often empty, and Text() can also return only blanks.
                Line("msg");
                Line(Point() + " " + Point());
                Line("cs " + Point() + " " + Point() + " \"" + (Chance(0.3) ? "" : Text()));
                break;
            case 8:
                Line("BL " + Point() + " block" + std::to_string(Int(1, 9)));
                break;
            case 9:
                Line("sl " + Point() + " " + Point());
                break;
            case 10: {
                const std::string p = Point();
                Line("sl " + p + " " + Point() + " " + (Chance(0.2) ? p : Point()));
                break;
            }
            case 11: {
                const std::array<std::string, 4> p = {Point(), Point(), Point(), Point()};
                // Index 3 is the fourth corner itself, so that draw repeats nothing; 0 to 2 make
                // it coincide with an earlier corner. A repeat thus occurs in about 0.3 * 3/4 =
                // 22.5 percent of the cases.
                const int same = Chance(0.3) ? Int(0, 3) : -1;
                Line("sl " + p[0] + " " + p[1] + " " + p[2] + " " + (same >= 0 ? p[same] : p[3]));
                break;
            }
            case 12:
            case 13: {
                static constexpr std::array<int, 5> kCodes = {0, 5, 100, -1, 1};
                Line(std::string(Int(0, 1) ? "sc " : "se ") + Point() + " " + Num(0.01, 50) + " " +
                     Num(0.1, 2) + " " + Num(-90, 90) + " " + Num(0, 360) + " " + Num(1, 360) +
                     " " + std::to_string(Pick(kCodes)));
                break;
            }
            case 14: {
                const double r = std::uniform_real_distribution<double>(1, 50)(random_);
                // One ring in five gets an inner radius equal to the outer. With r = 10 the pair
                // is 5 and 10 or 10 and 10. Fixed prints both with six decimals, because Num's
                // random precision could turn 1.4 and 0.7 into 1 and 1.
                const double ri = Chance(0.8) ? r * 0.5 : r;
                Line(std::string(Int(0, 1) ? "so " : "sg ") + Point() + " " + Fixed(r) + " " +
                     Num(0.1, 2) + " " + Num(-90, 90) + " " + Num(0, 360) + " " + Num(1, 360) +
                     " " + Fixed(ri));
                break;
            }
            default:
                Curve();
                break;
        }
    }

    void Curve() {
        Line("pl");
        // A count of 1 puts brackets around a single segment, a form that S_PLine does not write.
        const int count = Int(1, 5);
        std::string from = Point();
        for (int i = 0; i < count; ++i) {
            if (Chance(0.1)) Line("z1");
            // Each segment starts where the last one ended. Now and then the end repeats the
            // start, which gives a segment without length but keeps the chain connected.
            const std::string to = Chance(0.05) ? from : Point();
            Line(from + " " + to);
            from = to;
        }
        Line("#");
    }
};

}  // namespace

std::string MixedDrawingText(uint32_t seed, int elements) {
    // A new Writer for each call starts from the seed again, so earlier calls have no influence on
    // the text.
    return Writer(seed).Build(elements);
}

}  // namespace g513::testing
