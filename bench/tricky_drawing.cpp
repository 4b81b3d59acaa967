// SPDX-License-Identifier: MIT
// Seeded tricky drawings and bounds for comparing gap searches.
#include "bench/tricky_drawing.h"

#include <cmath>
#include <limits>
#include <random>

#include "geometry/plane.h"

namespace g513::bench {

namespace {

class Maker {
  public:
    Maker(TJGdata& JG, uint64_t seed) : JG_(JG), rng_(seed) {
        lattice_ = Pick(4) != 0;
        step_ = lattice_ ? std::vector<double>{0.5, 1, 0.25, 0.1}[Pick(4)] : 1;
        cells_ = 4 + static_cast<int>(Pick(16));
        offset_ = Pick(6) == 0 ? 1e8 : (Pick(8) == 0 ? -3.5e4 : 0);
    }

    void Make() {
        // Now and then enough lines and circles for the searches' grids (from 64 ends or curves
        // on) to come in; few arcs then, whose crossings with every circle would take long.
        const bool many = Pick(4) == 0;
        const int lines = static_cast<int>(many ? 32 + Pick(90) : Pick(30));
        const int circles = static_cast<int>(many ? 48 + Pick(40) : Pick(8));
        const int arcs = static_cast<int>(many ? Pick(4) : Pick(12));
        for (int i = 0; i < lines; ++i) AddSomeLine();
        for (int i = 0; i < circles; ++i) AddSomeCircle();
        for (int i = 0; i < arcs; ++i) AddSomeArc();
    }

  private:
    uint64_t Pick(uint64_t n) { return rng_() % n; }
    double Unit() { return std::uniform_real_distribution<double>(0, 1)(rng_); }
    double Coord() {
        if (lattice_) return offset_ + step_ * static_cast<double>(Pick(cells_ + 1));
        return offset_ + Unit() * cells_;
    }
    double Length() {
        return lattice_ ? step_ * static_cast<double>(Pick(cells_ / 2 + 1)) : Unit() * cells_ / 2;
    }
    int32_t Attr() {
        if (Pick(8) == 0) return std::vector<int32_t>{1, 4, 5, 1 | 8}[Pick(4)];
        return std::vector<int32_t>{0, 0, 0, 2, 8, 16}[Pick(6)];
    }
    // An end point of an existing line or a lattice point.
    void SomePoint(double& x, double& y) {
        if (!JG_.EntLine.empty() && Pick(3) == 0) {
            const TEntLine& l = JG_.EntLine[Pick(JG_.EntLine.size())];
            const bool first = Pick(2) == 0;
            x = first ? l.x1 : l.x2;
            y = first ? l.y1 : l.y2;
            return;
        }
        x = Coord();
        y = Coord();
    }

    void AddSomeLine() {
        TEntLine l;
        l.att.Attr = Attr();
        SomePoint(l.x1, l.y1);
        switch (Pick(6)) {
            case 0:  // zero length
                l.x2 = l.x1;
                l.y2 = l.y1;
                break;
            case 1:  // collinear with the row or column of its start
                if (Pick(2) == 0) {
                    l.x2 = Coord();
                    l.y2 = l.y1;
                } else {
                    l.x2 = l.x1;
                    l.y2 = Coord();
                }
                break;
            case 2:  // diagonal
                l.x2 = l.x1 + Length();
                l.y2 = l.y1 + (Pick(2) == 0 ? 1 : -1) * (l.x2 - l.x1);
                break;
            default:
                SomePoint(l.x2, l.y2);
        }
        JG_.EntLine.push_back(l);
    }

    // A radius that makes the circle touch an existing line's row or another circle, or any.
    void CentreAndRadius(double& cx, double& cy, double& r) {
        cx = Coord();
        cy = Coord();
        r = Length();
        if (Pick(8) == 0) r = 0;
        if (!JG_.EntLine.empty() && Pick(3) == 0) {
            const TEntLine& l = JG_.EntLine[Pick(JG_.EntLine.size())];
            r = std::fabs(cy - l.y1);  // tangent to a horizontal line through its start
        } else if (!JG_.EntCirc.empty() && Pick(4) == 0) {
            const TEntCircle& o = JG_.EntCirc[Pick(JG_.EntCirc.size())];
            cx = o.cx + 2 * o.cr;
            cy = o.cy;
            r = o.cr;  // touching from outside
        }
    }

    void AddSomeCircle() {
        TEntCircle c;
        c.att.Attr = Attr();
        CentreAndRadius(c.cx, c.cy, c.cr);
        JG_.EntCirc.push_back(c);
    }

    void AddSomeArc() {
        TEntArc a;
        a.att.Attr = Attr();
        CentreAndRadius(a.cx, a.cy, a.cr);
        static const double kFlatness[] = {1, 1, 1, 0.5, 2, 0, 1e-11, 1 + 1e-11, 0.3};
        static const double kTilt[] = {0, 0, 30, 90, -45, 400, 1e-12, 180};
        static const std::pair<double, double> kAngles[] = {
            {0, 360},  {10, 370},        {350, 10},
            {0, 90},   {90, 0},          {-90, 0},
            {0, 0},    {30, 30 + 1e-11}, {0, 360.0000000000237},
            {45, 225}, {180, 360},       {-10, 10}};
        a.he = kFlatness[Pick(std::size(kFlatness))];
        a.ka = kTilt[Pick(std::size(kTilt))];
        if (Pick(3) == 0) {
            a.sa = Unit() * 720 - 360;
            a.ea = Unit() * 720 - 360;
        } else {
            const auto& angles = kAngles[Pick(std::size(kAngles))];
            a.sa = angles.first;
            a.ea = angles.second;
        }
        JG_.EntArc.push_back(a);
    }

    TJGdata& JG_;
    std::mt19937_64 rng_;
    bool lattice_;
    double step_;
    uint64_t cells_;
    double offset_;
};

// The ends that searches start from or aim at: line ends and arc ends at stored angles.
std::vector<std::pair<double, double>> EndPoints(const TJGdata& JG) {
    std::vector<std::pair<double, double>> p;
    for (const TEntLine& l : JG.EntLine) {
        p.emplace_back(l.x1, l.y1);
        p.emplace_back(l.x2, l.y2);
    }
    for (const TEntArc& a : JG.EntArc) {
        double x = 0, y = 0;
        ArcPointAt(a.cx, a.cy, a.cr, a.he, a.ka, a.sa, x, y);
        p.emplace_back(x, y);
        ArcPointAt(a.cx, a.cy, a.cr, a.he, a.ka, a.ea, x, y);
        p.emplace_back(x, y);
    }
    return p;
}

}  // namespace

void FillTrickyDrawing(TJGdata& JG, uint64_t seed) {
    Maker(JG, seed).Make();
}

std::vector<std::pair<double, double>> TrickyBounds(const TJGdata& JG, uint64_t seed) {
    std::mt19937_64 rng(seed ^ 0x5bd1e995u);
    std::vector<std::pair<double, double>> bounds = {{1e-6, 1}, {0.1, 5}, {1e-10, 1e12}};
    static const std::pair<double, double> kOdd[] = {
        {2, 3},
        {0, 1},
        {0.5, 0.5},
        {3, 1},
        {std::numeric_limits<double>::quiet_NaN(), 2},
        {1e-6, std::numeric_limits<double>::infinity()},
        {1.5, 100}};
    bounds.push_back(kOdd[rng() % std::size(kOdd)]);
    // Bounds exactly on distances between ends of the drawing: hits at the bounds.
    const auto ends = EndPoints(JG);
    if (ends.size() >= 2) {
        for (int k = 0; k < 2; ++k) {
            const auto& a = ends[rng() % ends.size()];
            const auto& b = ends[rng() % ends.size()];
            const double d = Distance(a.first, a.second, b.first, b.second);
            if (d > 0) bounds.emplace_back(k == 0 ? d : 1e-6, k == 0 ? d + 2 : d);
        }
    }
    return bounds;
}

}  // namespace g513::bench
