// SPDX-License-Identifier: MIT
// The fast paths of the ellipse crossing scan against the literal one, pair by pair, bit for bit
// on the points reported: QuickEllipseIntersections gives EllipseIntersections' points, and
// EllipseIntersectionsInWindow gives every one of them that lies in the window of either end (the
// distance that offers it within the bounds), in the literal order, and no point the literal scan
// does not give. Random pairs and the shapes where the scan is most fragile: tangent and nearly
// tangent, concentric and nearly concentric, radius ratios from 1e-6 to 1e6, flatness at the
// 1e-10 boundaries, tilts near 0, 2 pi and 4 pi, and circles across flattened ellipses whose
// lists reach the walk's bound.
//
// G513_SCAN_PAIRS=n compares n pairs instead of the default (for a larger sweep outside the
// suite); the pairs are shared out among the hardware threads. G513_SCAN_FIRST=k starts at pair
// k instead of 0, so that a long sweep can be run in parts that together cover every pair once.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/seeded_random.h"
#include "geometry/ellipse.h"
#include "geometry/plane.h"

namespace g513 {
namespace {

// The generators' splitmix64 (the same numbers with every standard library), with the picks
// these cases draw.
class Random : public bench::Random {
  public:
    using bench::Random::Random;
    double Pick(std::initializer_list<double> values) {
        return values.begin()[Below(values.size())];
    }
    double Sign() { return Next() & 1 ? 1.0 : -1.0; }
};

struct ScanCase {
    Ellipse first, second;  // the searched arc's curve, and the curve it crosses
    CrossingWindow window;
};

// The point of ellipse e at parameter angle t, and its outward unit normal.
void PointAndNormal(const Ellipse& e, double t, double& x, double& y, double& nx, double& ny) {
    const double c = std::cos(e.tilt), s = std::sin(e.tilt);
    const double ux = e.r * std::cos(t), uy = e.r * e.flatness * std::sin(t);
    x = e.cx + c * ux - s * uy;
    y = e.cy + s * ux + c * uy;
    const double gx = e.r * e.flatness * std::cos(t), gy = e.r * std::sin(t);  // along the normal
    const double len = std::hypot(gx, gy);
    nx = (c * gx - s * gy) / len;
    ny = (s * gx + c * gy) / len;
}

double Flatness(Random& random) {
    return random.Below(2) == 0 ? 1 : random.Between(0.05, 3);
}

double Tilt(Random& random) {
    return random.Below(3) == 0 ? 0 : random.Between(-7, 13);
}

// A place in a drawing: most near the origin, some far out, where the scan's rounding is large.
double Place(Random& random) {
    return random.Pick({0.0, 1.0, 1e3, 1e4, 1e5}) * random.Between(-1, 1);
}

// The shape families; `family` picks one.
Ellipse SecondFor(int family, const Ellipse& a, Random& random) {
    double x, y, nx, ny;
    PointAndNormal(a, random.Between(0, 6.3), x, y, nx, ny);
    switch (family) {
        case 1: {  // circles tangent, or nearly, outside or inside
            const double r2 = a.r * random.Between(0.05, 1.5);
            const double gap = random.Pick({0.0, 1e-9, 1e-10, 1e-11, 1e-12, 1e-13}) * random.Sign();
            const double d = random.Below(2) ? a.r + r2 + gap : std::fabs(a.r - r2) + gap;
            const double ang = random.Between(0, 6.3);
            return {a.cx + d * std::cos(ang), a.cy + d * std::sin(ang), r2, 1, 0};
        }
        case 2: {  // a circle touching a flattened ellipse, or nearly, from outside
            const double r2 = a.r * random.Between(0.05, 2);
            const double gap = random.Pick({0.0, 1e-9, 1e-10, 1e-11, 1e-12, 1e-13}) * random.Sign();
            return {x + nx * (r2 + gap), y + ny * (r2 + gap), r2, 1, 0};
        }
        case 3: {  // about one centre, or nearly
            const double off = random.Pick({0.0, 1e-14, 1e-12, 1e-10, 1e-8, 1e-6});
            const double ang = random.Between(0, 6.3);
            return {a.cx + off * std::cos(ang), a.cy + off * std::sin(ang),
                    a.r * random.Between(0.3, 1.7), Flatness(random), Tilt(random)};
        }
        case 4: {  // radius ratios from 1e-6 to 1e6, centred on the first curve
            const double r2 = a.r * std::pow(10.0, random.Between(-6, 6));
            return {x, y, r2, Flatness(random), Tilt(random)};
        }
        case 5: {  // flatness at the 1e-10 boundaries: round or not, extent or none
            const double f = random.Pick({1 + 0.5e-10, 1 - 0.5e-10, 1 + 1e-10, 1 - 1e-10,
                                          1 + 1.5e-10, 1 - 1.5e-10, 1e-10, 2e-10, 0.5e-10});
            const double off = a.r * random.Between(0, 1.2);
            return {x + nx * off, y + ny * off, a.r * random.Between(0.3, 1.2), f, Tilt(random)};
        }
        case 6: {  // one shape turned by nearly 0, 2 pi or 4 pi, about one centre or nearly
            const double turn = random.Pick({0.0, 2 * PI, 4 * PI, -2 * PI});
            const double eps =
                random.Pick({0.0, 1e-14, 1e-11, 1e-10, 1.1e-10, 1e-9}) * random.Sign();
            const double off = random.Pick({0.0, 1e-12, 1e-9});
            return {a.cx + off, a.cy, a.r * random.Pick({1.0, 1 + 1e-9, 0.9}),
                    a.flatness + random.Pick({0.0, 1e-11, 1e-10, 2e-10}), a.tilt + turn + eps};
        }
        case 7: {  // a circle across a flattened ellipse far out in the drawing, as drawings
                   // have them: besides the crossings, a minimum of the distance far from zero
                   // whose samples are flat under their rounding and branch at every level
            const double off = a.r * random.Between(0.2, 1.2);
            const double ang = random.Between(0, 6.3);
            return {a.cx + off * std::cos(ang), a.cy + off * std::sin(ang),
                    a.r * random.Between(0.5, 1.3), 1, 0};
        }
        default: {  // anywhere near the first curve
            const double off = (a.r + 50) * random.Between(-1, 1);
            return {x + off * nx, y + off * random.Between(-1, 1), random.Between(0.05, 50),
                    Flatness(random), Tilt(random)};
        }
    }
}

constexpr int kFamilies = 8;

ScanCase MakeCase(uint64_t index) {
    Random random(index * 0x2545F4914F6CDD1Dull + 7);
    const int family = static_cast<int>(index % kFamilies);
    ScanCase c{};
    const double r = random.Pick({1.0, 10.0, 100.0}) * random.Between(0.1, 2);
    c.first = {Place(random), Place(random), r, Flatness(random), Tilt(random)};
    if (family == 6) c.first.tilt = random.Pick({0.0, 1e-10, 0.3, 3.0});
    if (family == 7) {
        c.first = {random.Between(0, 1e4), random.Between(0, 1e4), random.Between(5, 20),
                   random.Between(0.2, 0.6), random.Between(0, 3.2)};
    }
    c.second = SecondFor(family, c.first, random);
    if (random.Below(2)) std::swap(c.first, c.second);  // either curve the larger one
    // The ends of an arc of the first curve, and bounds from tiny to the whole drawing.
    double nx, ny;
    PointAndNormal(c.first, random.Between(0, 6.3), c.window.x1, c.window.y1, nx, ny);
    PointAndNormal(c.first, random.Between(0, 6.3), c.window.x2, c.window.y2, nx, ny);
    const double hi = c.first.r * random.Pick({1e-6, 1e-3, 0.05, 0.3, 1.0, 3.0});
    c.window.hi = hi;
    c.window.lo = random.Below(3) == 0 ? -1e-12 : hi * random.Pick({0.0, 0.1, 0.5, 0.99});
    return c;
}

bool SameBits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

bool InWindow(const CrossingWindow& w, double x, double y) {
    auto holds = [&](double d) { return d >= w.lo && d <= w.hi; };
    return holds(Distance(w.x1, w.y1, x, y)) || holds(Distance(w.x2, w.y2, x, y));
}

std::string Describe(uint64_t index, const ScanCase& c) {
    std::ostringstream s;
    s.precision(17);
    const Ellipse& a = c.first;
    const Ellipse& b = c.second;
    s << "pair " << index << ": {" << a.cx << ", " << a.cy << ", " << a.r << ", " << a.flatness
      << ", " << a.tilt << "} {" << b.cx << ", " << b.cy << ", " << b.r << ", " << b.flatness
      << ", " << b.tilt << "} window {" << c.window.x1 << ", " << c.window.y1 << ", " << c.window.x2
      << ", " << c.window.y2 << ", " << c.window.lo << ", " << c.window.hi << "}";
    return s.str();
}

// Empty when the fast paths agree with the literal scan on this pair.
std::string Compare(uint64_t index, int& literal_points, int& window_points) {
    const ScanCase c = MakeCase(index);
    const Crossings literal = EllipseIntersections(c.first, c.second);
    const Crossings quick = QuickEllipseIntersections(c.first, c.second);
    const Crossings windowed = EllipseIntersectionsInWindow(c.first, c.second, c.window);
    literal_points = literal.n;
    window_points = windowed.n;
    bool same = quick.n == literal.n;
    for (int k = 0; k < literal.n && same; ++k) {
        same = SameBits(quick.x[k], literal.x[k]) && SameBits(quick.y[k], literal.y[k]);
    }
    if (!same) return Describe(index, c) + ": the quick scan differs";
    // The windowed points are literal points in the literal order; none inside a window is
    // missing.
    int k = 0;
    for (int i = 0; i < literal.n; ++i) {
        if (k < windowed.n && SameBits(windowed.x[k], literal.x[i]) &&
            SameBits(windowed.y[k], literal.y[i])) {
            ++k;
        } else if (InWindow(c.window, literal.x[i], literal.y[i])) {
            return Describe(index, c) + ": a point in the window is missing";
        }
    }
    if (k != windowed.n) return Describe(index, c) + ": the windowed scan reports other points";
    return "";
}

// A count from the environment variable `name`, or `otherwise` where it is not set.
uint64_t CountFromEnvironment(const char* name, uint64_t otherwise) {
    const char* text = std::getenv(name);
    return text ? std::strtoull(text, nullptr, 10) : otherwise;
}

TEST(EllipseScanDifferential, FastPathsGiveTheLiteralScansPoints) {
    const uint64_t first = CountFromEnvironment("G513_SCAN_FIRST", 0);
    const uint64_t pairs = CountFromEnvironment("G513_SCAN_PAIRS", 2000);
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::mutex mutex;
    std::vector<std::string> failures;
    uint64_t with_points = 0, windowed_points = 0, literal_points = 0;
    auto work = [&](unsigned t) {
        uint64_t mine_with = 0, mine_windowed = 0, mine_literal = 0;
        for (uint64_t i = first + t; i < first + pairs; i += threads) {
            int literal = 0, windowed = 0;
            const std::string why = Compare(i, literal, windowed);
            mine_with += literal > 0;
            mine_literal += literal;
            mine_windowed += windowed;
            if (why.empty()) continue;
            const std::lock_guard<std::mutex> lock(mutex);
            if (failures.size() < 10) failures.push_back(why);
        }
        const std::lock_guard<std::mutex> lock(mutex);
        with_points += mine_with;
        literal_points += mine_literal;
        windowed_points += mine_windowed;
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work, t);
    work(0);
    for (std::thread& th : pool) th.join();
    for (const std::string& f : failures) ADD_FAILURE() << f;
    std::cout << "compared " << pairs << " pairs from pair " << first << "; " << with_points
              << " with crossings, " << literal_points << " points reported, " << windowed_points
              << " of them kept by the windowed scan\n";
}

}  // namespace
}  // namespace g513
