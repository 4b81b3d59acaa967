// A picture of a gap-filling run as an SVG document.
#include "cli/svg_picture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "gapfill/arc_sweep.h"
#include "geometry/conversions.h"
#include "geometry/plane.h"

namespace g513 {

namespace {

constexpr double kLongSide = 1000;  // pixels along the drawing's longer side
constexpr double kMargin = 24;
constexpr double kTitleHeight = 28;
constexpr double kArcStepDeg = 2;
// Segments shorter than this many pixels get a ring around them, so that they can be found.
constexpr double kRingBelow = 12;
constexpr double kRingRadius = 8;
// Far beyond any picture; keeps absurd coordinates from making absurd numbers.
constexpr double kPixelLimit = 1e7;

struct Point {
    double x, y;
};

using Polyline = std::vector<Point>;

bool Finite(double v) {
    return std::isfinite(v);
}

// Points along an arc from its start angle through its sweep; a closed arc goes all round.
Polyline SampleArc(const TEntArc& a) {
    double sweep = ArcSweep(a.sa, a.ea);
    if (SameReal(sweep, 0)) sweep = 360;
    const double start = NormalizeDeg(a.sa);
    const int steps = std::max(2, static_cast<int>(std::ceil(sweep / kArcStepDeg)));
    Polyline points;
    points.reserve(steps + 1);
    for (int i = 0; i <= steps; ++i) {
        Point p{0, 0};
        ArcPointAt(a.cx, a.cy, a.cr, a.he, a.ka, start + sweep * i / steps, p.x, p.y);
        points.push_back(p);
    }
    return points;
}

bool AllFinite(const Polyline& points) {
    return std::all_of(points.begin(), points.end(),
                       [](const Point& p) { return Finite(p.x) && Finite(p.y); });
}

// The drawing's extent and the mapping of drawing coordinates to pixels, y turned upwards.
class Frame {
  public:
    void Include(double x, double y) {
        min_x_ = std::min(min_x_, x);
        max_x_ = std::max(max_x_, x);
        min_y_ = std::min(min_y_, y);
        max_y_ = std::max(max_y_, y);
    }

    void Fit() {
        if (min_x_ > max_x_) {  // nothing drawn
            min_x_ = max_x_ = min_y_ = max_y_ = 0;
        }
        const double w = max_x_ - min_x_;
        const double h = max_y_ - min_y_;
        const double longest = std::max(w, h);
        scale_ = (longest > 0 && Finite(longest)) ? kLongSide / longest : 1;
        width_ = w * scale_ + 2 * kMargin;
        height_ = h * scale_ + 2 * kMargin + kTitleHeight;
    }

    double X(double x) const { return Clamp((x - min_x_) * scale_ + kMargin); }
    double Y(double y) const { return Clamp((max_y_ - y) * scale_ + kMargin + kTitleHeight); }
    double Length(double d) const { return Clamp(d * scale_); }
    double width() const { return width_; }
    double height() const { return height_; }

  private:
    static double Clamp(double v) { return std::clamp(v, -kPixelLimit, kPixelLimit); }

    double min_x_ = std::numeric_limits<double>::infinity();
    double max_x_ = -std::numeric_limits<double>::infinity();
    double min_y_ = std::numeric_limits<double>::infinity();
    double max_y_ = -std::numeric_limits<double>::infinity();
    double scale_ = 1, width_ = 0, height_ = 0;
};

std::string Num(double v) {
    return RealToFixedText(2, v);
}

struct Scene {
    std::vector<TEntLine> lines;
    std::vector<TEntCircle> circles;
    std::vector<Polyline> arcs;
    CandidateList segments;
};

Scene CollectFinite(const TJGdata& JG, const CandidateList& segments) {
    Scene scene;
    for (const TEntLine& l : JG.EntLine) {
        if (Finite(l.x1) && Finite(l.y1) && Finite(l.x2) && Finite(l.y2)) {
            scene.lines.push_back(l);
        }
    }
    for (const TEntCircle& c : JG.EntCirc) {
        if (Finite(c.cx) && Finite(c.cy) && Finite(c.cr)) scene.circles.push_back(c);
    }
    for (const TEntArc& a : JG.EntArc) {
        Polyline points = SampleArc(a);
        if (AllFinite(points)) scene.arcs.push_back(std::move(points));
    }
    for (const T2pField& s : segments) {
        if (Finite(s.x1) && Finite(s.y1) && Finite(s.x2) && Finite(s.y2)) {
            scene.segments.push_back(s);
        }
    }
    return scene;
}

Frame FitFrame(const Scene& scene) {
    Frame frame;
    for (const TEntLine& l : scene.lines) {
        frame.Include(l.x1, l.y1);
        frame.Include(l.x2, l.y2);
    }
    for (const TEntCircle& c : scene.circles) {
        const double r = std::fabs(c.cr);
        frame.Include(c.cx - r, c.cy - r);
        frame.Include(c.cx + r, c.cy + r);
    }
    for (const Polyline& arc : scene.arcs) {
        for (const Point& p : arc) frame.Include(p.x, p.y);
    }
    for (const T2pField& s : scene.segments) {
        frame.Include(s.x1, s.y1);
        frame.Include(s.x2, s.y2);
    }
    frame.Fit();
    return frame;
}

}  // namespace

std::string SvgPicture(const TJGdata& JG, const CandidateList& segments) {
    const Scene scene = CollectFinite(JG, segments);
    const Frame f = FitFrame(scene);

    std::string svg;
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(f.width()) + "\" height=\"" +
           Num(f.height()) + "\" viewBox=\"0 0 " + Num(f.width()) + " " + Num(f.height()) + "\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += "<text x=\"" + Num(kMargin) +
           "\" y=\"20\" font-family=\"sans-serif\" font-size=\"14\">" +
           "gapfill: " + IntToText(static_cast<int32_t>(scene.segments.size())) +
           " new segments (red); selection in grey</text>\n";

    svg += "<g fill=\"none\" stroke=\"#8c8c8c\" stroke-width=\"1\">\n";
    for (const TEntLine& l : scene.lines) {
        svg += "<line x1=\"" + Num(f.X(l.x1)) + "\" y1=\"" + Num(f.Y(l.y1)) + "\" x2=\"" +
               Num(f.X(l.x2)) + "\" y2=\"" + Num(f.Y(l.y2)) + "\"/>\n";
    }
    for (const TEntCircle& c : scene.circles) {
        svg += "<circle cx=\"" + Num(f.X(c.cx)) + "\" cy=\"" + Num(f.Y(c.cy)) + "\" r=\"" +
               Num(f.Length(std::fabs(c.cr))) + "\"/>\n";
    }
    for (const Polyline& arc : scene.arcs) {
        svg += "<polyline points=\"";
        for (size_t i = 0; i < arc.size(); ++i) {
            if (i > 0) svg += ' ';
            svg += Num(f.X(arc[i].x)) + "," + Num(f.Y(arc[i].y));
        }
        svg += "\"/>\n";
    }
    svg += "</g>\n";

    svg += "<g fill=\"none\" stroke=\"#e0102a\" stroke-linecap=\"round\">\n";
    for (const T2pField& s : scene.segments) {
        const double x1 = f.X(s.x1), y1 = f.Y(s.y1), x2 = f.X(s.x2), y2 = f.Y(s.y2);
        svg += "<line stroke-width=\"3\" x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) + "\" x2=\"" +
               Num(x2) + "\" y2=\"" + Num(y2) + "\"/>\n";
        if (Distance(x1, y1, x2, y2) < kRingBelow) {
            svg += "<circle stroke-width=\"1.5\" cx=\"" + Num((x1 + x2) / 2) + "\" cy=\"" +
                   Num((y1 + y2) / 2) + "\" r=\"" + Num(kRingRadius) + "\"/>\n";
        }
    }
    svg += "</g>\n</svg>\n";
    return svg;
}

}  // namespace g513
