// SPDX-License-Identifier: MIT
// The shapes that make a gap search's cost grow fastest; see worst_case_drawing.h. Their
// sines and cosines come from the project's own kernels, so that they are the same drawings
// on every platform.
#include "bench/worst_case_drawing.h"

#include <array>
#include <cmath>
#include <numbers>

#include "geometry/math_kernels.h"

namespace g513::bench {

namespace {

using kernels::Cos;
using kernels::Sin;

constexpr double kTurn = 2 * std::numbers::pi;
constexpr double kGoldenTurn = 0.3819660112501051 * kTurn;

// The integer points (a, b) with a^2 + b^2 = 1105^2, 108 of them: spokes to them, scaled by a
// power of two, have exactly the same computed length.
std::vector<std::array<double, 2>> LatticeDirections() {
    std::vector<std::array<double, 2>> points;
    for (int a = -1105; a <= 1105; ++a) {
        const int b2 = 1105 * 1105 - a * a;
        const int b = static_cast<int>(std::lround(std::sqrt(static_cast<double>(b2))));
        if (b * b != b2) continue;
        points.push_back({static_cast<double>(a), static_cast<double>(b)});
        if (b != 0) points.push_back({static_cast<double>(a), static_cast<double>(-b)});
    }
    return points;
}

class Builder {
  public:
    Builder(TJGdata& JG, uint32_t variant)
        : JG_(JG),
          variant_(variant),
          ox_(variant % 3 == 1 ? 1024.0 : (variant % 3 == 2 ? -35000.5 : 0)),
          oy_(variant % 3 == 2 ? 8192.25 : 0) {}

    bool Varied() const { return variant_ != 0; }

    // Every seventh element of a varied drawing is drawn twice, every thirteenth excluded.
    void Line(double x1, double y1, double x2, double y2) {
        TEntLine l;
        l.att.Attr = Attr();
        l.x1 = ox_ + x1;
        l.y1 = oy_ + y1;
        l.x2 = ox_ + x2;
        l.y2 = oy_ + y2;
        JG_.EntLine.push_back(l);
        if (Twice()) JG_.EntLine.push_back(l);
    }

    // A varied drawing has some of its circles as closed arcs: round ones, which cross like
    // circles, and flattened, tilted ones.
    void Circle(double cx, double cy, double r) {
        const uint32_t n = count_;
        if (Varied() && n % 5 == 3) {
            Arc(cx, cy, r, 10, 370, n % 2 == 0 ? 1 : 0.75, n % 2 == 0 ? 0 : 30);
            return;
        }
        TEntCircle c;
        c.att.Attr = Attr();
        c.cx = ox_ + cx;
        c.cy = oy_ + cy;
        c.cr = r;
        JG_.EntCirc.push_back(c);
        if (Twice()) JG_.EntCirc.push_back(c);
    }

    void Arc(double cx, double cy, double r, double sa, double ea, double he = 1, double ka = 0) {
        TEntArc a;
        a.att.Attr = Attr();
        a.cx = ox_ + cx;
        a.cy = oy_ + cy;
        a.cr = r;
        a.sa = sa;
        a.ea = ea;
        a.he = he;
        a.ka = ka;
        JG_.EntArc.push_back(a);
        if (Twice()) JG_.EntArc.push_back(a);
    }

    // Spokes from (hx, hy): in a varied drawing to the lattice points of one length, in turn
    // (so that spokes repeat once there are more than 108); else at equal angles.
    void Star(double hx, double hy, int32_t spokes, double length) {
        static const std::vector<std::array<double, 2>> lattice = LatticeDirections();
        const double scale = std::ldexp(1.0, -11);  // 1105 / 2048 = 0.54 long
        for (int32_t i = 0; i < spokes; ++i) {
            if (Varied()) {
                const auto& p = lattice[(i * 37 + variant_) % lattice.size()];
                Line(hx, hy, hx + p[0] * scale, hy + p[1] * scale);
            } else {
                const double a = kTurn * i / spokes;
                Line(hx, hy, hx + length * Cos(a), hy + length * Sin(a));
            }
        }
    }

  private:
    int32_t Attr() {
        ++count_;
        if (!Varied()) return 0;
        return count_ % 13 == 0 ? (count_ % 2 == 0 ? 1 : 4) : 0;
    }
    bool Twice() const { return Varied() && count_ % 7 == 0; }

    TJGdata& JG_;
    uint32_t variant_;
    double ox_, oy_;
    uint32_t count_ = 0;
};

// A short line of the given length centred at (x, y), radial, across or oblique to the
// direction `a` from the centre of the drawing, by k.
void ShortLine(Builder& b, double x, double y, double a, double length, int32_t k) {
    const double d = a + (k % 3) * (std::numbers::pi / 4);
    const double dx = length / 2 * Cos(d), dy = length / 2 * Sin(d);
    b.Line(x - dx, y - dy, x + dx, y + dy);
}

// A value in [0, 1) from k that does not follow a pattern.
double Scatter(int32_t k) {
    const double v = Sin(k * 12.9898 + 78.233) * 43758.5453;
    return v - std::floor(v);
}

void Fill(Builder& b, WorstShape shape, int32_t n) {
    const int32_t half = std::max(n / 2, 1);
    switch (shape) {
        case WorstShape::stacked_lines:
            for (int32_t i = 0; i < n; ++i) {
                // A varied drawing draws some of the copies the other way round.
                if (b.Varied() && i % 4 == 1) {
                    b.Line(0.5, 0, 0, 0);
                } else {
                    b.Line(0, 0, 0.5, 0);
                }
            }
            break;
        case WorstShape::copied_line:
            for (int32_t i = 0; i < n; ++i) b.Line(0, 0, 1, 0);
            break;
        case WorstShape::star:
            b.Star(0, 0, n, 0.5);
            break;
        case WorstShape::hubs:
            for (int32_t h = 0; h < 20; ++h) {
                const int32_t spokes = n / 20 + (h < n % 20 ? 1 : 0);
                b.Star((h % 5) * 3.0, (h / 5) * 3.0, spokes, 0.5);
            }
            break;
        case WorstShape::rings:
            for (int32_t k = 1; k <= half; ++k) b.Circle(0, 0, k);
            for (int32_t k = 0; k < n - half; ++k) {
                const double r = 1.5 + k % std::max(half - 1, 1), a = k * kGoldenTurn;
                ShortLine(b, r * Cos(a), r * Sin(a), a, 0.25, k);
            }
            break;
        case WorstShape::close_rings:
            for (int32_t k = 0; k < half; ++k) b.Circle(0, 0, 10 + k * 1e-3);
            for (int32_t k = 0; k < n - half; ++k) {
                const double r = 10 + Scatter(k) * half * 1e-3, a = k * kGoldenTurn;
                ShortLine(b, r * Cos(a), r * Sin(a), a, 0.05, k);
            }
            break;
        case WorstShape::one_circle:
            for (int32_t k = 0; k < half; ++k) b.Circle(0, 0, 10);
            for (int32_t k = 0; k < n - half; ++k) {
                const double a = kTurn * k / (n - half), c = Cos(a), s = Sin(a);
                b.Line(10.3 * c, 10.3 * s, 10.8 * c, 10.8 * s);
            }
            break;
        case WorstShape::wheel: {
            for (int32_t k = 1; k <= half; ++k) b.Circle(0, 0, k);
            const double rim = half + 0.5;
            for (int32_t k = 0; k < n - half; ++k) {
                const double a = kTurn * k / (n - half);
                b.Line(0, 0, rim * Cos(a), rim * Sin(a));
            }
            break;
        }
        case WorstShape::arcs_in_rings:
            for (int32_t k = 1; k <= half; ++k) b.Circle(0, 0, k);
            for (int32_t k = 0; k < n - half; ++k) {
                const double start = std::fmod(k * 137.50776405003785, 360);
                b.Arc(0, 0, 1.5 + k % std::max(half - 1, 1), start, start + 30);
            }
            break;
        // The ends lie inside the curves' boxes without touching the curves: an index of the
        // boxes alone finds every copy for each of them.
        case WorstShape::circle_copies: {
            // Short lines 3 apart on a square lattice, every end open, inside the circle.
            const auto side = static_cast<int32_t>(std::ceil(std::sqrt(n - half)));
            const double middle = 1.5 * side;
            for (int32_t k = 0; k < half; ++k) b.Circle(middle, middle, middle);
            for (int32_t k = 0; k < n - half; ++k) {
                const double x = 3.0 * (k % side), y = 3.0 * (k / side);
                b.Line(x, y, x + 0.5, y);
            }
            break;
        }
        case WorstShape::arc_copies:
            for (int32_t k = 0; k < half; ++k) b.Arc(0, 0, 10, 0, 270);
            for (int32_t k = 0; k < n - half; ++k) {
                const double f = static_cast<double>(k) / (n - half);
                const double on = f * 0.75 * kTurn, off = (0.75 + f * 0.25) * kTurn;
                b.Line(10 * Cos(on), 10 * Sin(on), 10 * Cos(off), 10 * Sin(off));
            }
            break;
    }
}

}  // namespace

const std::vector<WorstCase>& WorstCases() {
    static const std::vector<WorstCase> cases = {
        {WorstShape::stacked_lines, "stacked lines", 0.1, 1},
        {WorstShape::copied_line, "copied line", 0.1, 2},
        {WorstShape::star, "star", 0.1, 1},
        {WorstShape::hubs, "hubs", 0.1, 1},
        {WorstShape::rings, "rings", 0.1, 1},
        {WorstShape::close_rings, "close rings", 0.1, 1},
        {WorstShape::one_circle, "one circle", 0.1, 1},
        {WorstShape::wheel, "wheel", 0.1, 1},
        {WorstShape::arcs_in_rings, "arcs in rings", 0.1, 1},
        {WorstShape::circle_copies, "circle copies", 0.1, 1},
        {WorstShape::arc_copies, "arc copies", 0.1, 1},
    };
    return cases;
}

void FillWorstCase(TJGdata& JG, WorstShape shape, int32_t elements, uint32_t variant) {
    Builder b(JG, variant);
    Fill(b, shape, elements);
}

}  // namespace g513::bench
