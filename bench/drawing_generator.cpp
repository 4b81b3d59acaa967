// Seeded exchange-file texts; see drawing_generator.h.
#include "bench/drawing_generator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

namespace g513::bench {

namespace {

// splitmix64: tiny, fast, and fully defined by its seed.
class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed) {}

    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    double Between(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    // Uniform in [0, n) for n > 0.
    uint64_t Below(uint64_t n) { return Next() % n; }

  private:
    uint64_t state_;
};

// Fixed notation with at most `decimals` decimals and no trailing zeros, as CAD files have them.
void AppendNumber(std::string& out, double value, int decimals) {
    char buf[64];
    auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) {
        out += '0';
        return;
    }
    char* last = end;
    if (decimals > 0) {
        while (last[-1] == '0') --last;
        if (last[-1] == '.') --last;
    }
    std::string_view text(buf, static_cast<size_t>(last - buf));
    if (text == "-0") text = "0";
    out += text;
}

class Writer {
  public:
    explicit Writer(const DrawingOptions& o) : o_(o), random_(o.seed) {}

    std::string Run() {
        if (o_.utf8_mark) out_ += "\xEF\xBB\xBF";
        Header();
        int64_t left[3] = {std::max(o_.lines, 0), std::max(o_.circles, 0), std::max(o_.arcs, 0)};
        int64_t total = left[0] + left[1] + left[2];
        out_.reserve(static_cast<size_t>(total) * 40 + 256);
        for (int64_t i = 0; total > 0; ++i, --total) {
            if (o_.attribute_every > 0 && i > 0 && i % o_.attribute_every == 0) Attribute(i);
            // The kind is drawn with the weights of what is left, so every count is met exactly.
            int64_t pick = static_cast<int64_t>(random_.Below(static_cast<uint64_t>(total)));
            int kind = 0;
            while (pick >= left[kind]) pick -= left[kind++];
            --left[kind];
            if (kind == 0) Line();
            if (kind == 1) Circle();
            if (kind == 2) Arc();
        }
        return std::move(out_);
    }

  private:
    const DrawingOptions& o_;
    Random random_;
    std::string out_;

    void EndLine() { out_ += "\r\n"; }
    void Coordinate() { AppendNumber(out_, random_.Between(0, o_.extent), 6); }
    void Size() { AppendNumber(out_, random_.Between(o_.extent / 2000, o_.extent / 20), 6); }
    void Angle() { AppendNumber(out_, random_.Between(0, 360), 3); }
    void Blank() { out_ += ' '; }

    void Header() {
        out_ += "hk 0";
        EndLine();
        out_ += "lg0";
        EndLine();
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
        const bool flattened = random_.Below(3) == 0;
        Blank();
        AppendNumber(out_, flattened ? random_.Between(0.2, 1) : 1.0, 6);
        Blank();
        AppendNumber(out_, flattened ? random_.Between(0, 180) : 0.0, 3);
        EndLine();
    }
};

}  // namespace

std::string GenerateDrawing(const DrawingOptions& options) {
    return Writer(options).Run();
}

}  // namespace g513::bench
