// A picture of a gap-filling run as an SVG document.
#include "cli/svg_picture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "gapfill/arc_sweep.h"
#include "geometry/conversions.h"
#include "geometry/plane.h"
#include "platform/platform.h"
#include "platform/utf8.h"

namespace g513 {

namespace {

constexpr double kLongSide = 1000;  // pixels along the drawing's longer side
constexpr double kMargin = 24;
constexpr double kArcStepDeg = 2;
// Segments shorter than this many pixels get a ring around them, so that they can be found.
constexpr double kRingBelow = 12;
constexpr double kRingRadius = 8;
constexpr double kOpenEndRadius = 6;
// Far beyond any picture; keeps absurd coordinates from making absurd numbers.
constexpr double kPixelLimit = 1e7;

// The title block below the drawing.
constexpr double kBlockGap = 16;
constexpr double kBlockHeight = 84;
constexpr double kBlockPadding = 14;
constexpr double kCharWidth = 7.5;  // of the block's 13-pixel text, generously
constexpr double kBarMost = 160;    // pixels
constexpr double kBarArea = kBarMost + 2 * kBlockPadding + 24;

constexpr const char* kSelectionColour = "#8c8c8c";
constexpr const char* kSegmentColour = "#e0102a";
constexpr const char* kOpenEndColour = "#1f5fd1";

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

    // `least_width`: pixels the picture needs across whatever the drawing's shape.
    void Fit(double least_width) {
        if (min_x_ > max_x_) {  // nothing drawn
            min_x_ = max_x_ = min_y_ = max_y_ = 0;
        }
        const double w = max_x_ - min_x_;
        const double h = max_y_ - min_y_;
        const double longest = std::max(w, h);
        scale_ = kLongSide / longest;
        if (!(longest > 0) || !Finite(scale_)) scale_ = 1;
        drawing_height_ = Clamp(h * scale_);
        width_ = std::max(Clamp(w * scale_) + 2 * kMargin, least_width);
        height_ = drawing_height_ + 2 * kMargin + kBlockGap + kBlockHeight;
    }

    double X(double x) const { return Clamp((x - min_x_) * scale_ + kMargin); }
    double Y(double y) const { return Clamp((max_y_ - y) * scale_ + kMargin); }
    double Length(double d) const { return Clamp(d * scale_); }
    double scale() const { return scale_; }
    double width() const { return width_; }
    double height() const { return height_; }
    double BlockTop() const { return kMargin + drawing_height_ + kBlockGap; }

  private:
    static double Clamp(double v) { return std::clamp(v, -kPixelLimit, kPixelLimit); }

    double min_x_ = std::numeric_limits<double>::infinity();
    double max_x_ = -std::numeric_limits<double>::infinity();
    double min_y_ = std::numeric_limits<double>::infinity();
    double max_y_ = -std::numeric_limits<double>::infinity();
    double scale_ = 1, drawing_height_ = 0, width_ = 0, height_ = 0;
};

std::string Num(double v) {
    return RealToFixedText(2, v);
}

// Text for an XML document: the markup characters escaped, bytes that are not UTF-8 and
// control characters (which XML does not allow) replaced by U+FFFD.
std::string XmlText(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const utf8::Sequence s = utf8::SequenceAt(text, i);
            out += s.valid ? text.substr(i, s.length) : utf8::kReplacement;
            i += s.length;
            continue;
        }
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out += utf8::kReplacement;
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    return out;
}

// "1 new segment", "4 ends still open".
std::string Count(size_t n, const char* one, const char* many) {
    return IntToText(static_cast<int32_t>(std::min<size_t>(n, INT32_MAX))) + " " +
           (n == 1 ? one : many);
}

struct Scene {
    std::vector<TEntLine> lines;
    std::vector<TEntCircle> circles;
    std::vector<Polyline> arcs;
    CandidateList segments;
    std::vector<Point> open_ends;
};

Scene CollectFinite(const TJGdata& JG, const CandidateList& segments,
                    const std::vector<OpenEnd>& open_ends) {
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
    for (const OpenEnd& e : open_ends) {
        if (Finite(e.x) && Finite(e.y)) scene.open_ends.push_back({e.x, e.y});
    }
    return scene;
}

Frame FitFrame(const Scene& scene, double least_width) {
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
    frame.Fit(least_width);
    return frame;
}

// The lines of text of the title block: the file, the bounds, and the two counts with the
// marks they stand for.
struct TitleLines {
    std::string file, bounds, segments, open;
    std::string unit;  // below the scale bar

    double Width() const {
        const double counts = 2 * 22 + 24 + kCharWidth * (segments.size() + open.size());
        const double longest = kCharWidth * std::max(file.size(), bounds.size());
        return std::max(counts, longest) + 2 * kBlockPadding + kBarArea;
    }
};

TitleLines TitleOf(const PictureTitle& title, size_t segments, size_t open_ends) {
    return {title.file,
            "shortest gap " + title.min_text + ", longest gap " + title.max_text + ", in " +
                (title.units.empty() ? "the drawing's units" : title.units),
            Count(segments, "new segment", "new segments"),
            Count(open_ends, "end still open", "ends still open"),
            title.units.empty() ? "drawing units" : title.units};
}

void AppendSelection(std::string& svg, const Scene& scene, const Frame& f) {
    svg +=
        std::string("<g fill=\"none\" stroke=\"") + kSelectionColour + "\" stroke-width=\"1\">\n";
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
}

void AppendOpenEnds(std::string& svg, const Scene& scene, const Frame& f) {
    svg += std::string("<g fill=\"none\" stroke=\"") + kOpenEndColour + "\" stroke-width=\"2\">\n";
    for (const Point& p : scene.open_ends) {
        svg += "<circle cx=\"" + Num(f.X(p.x)) + "\" cy=\"" + Num(f.Y(p.y)) + "\" r=\"" +
               Num(kOpenEndRadius) + "\"/>\n";
    }
    svg += "</g>\n";
}

void AppendSegments(std::string& svg, const Scene& scene, const Frame& f) {
    svg += std::string("<g fill=\"none\" stroke=\"") + kSegmentColour +
           "\" stroke-linecap=\"round\">\n";
    for (const T2pField& s : scene.segments) {
        const double x1 = f.X(s.x1), y1 = f.Y(s.y1), x2 = f.X(s.x2), y2 = f.Y(s.y2);
        svg += "<line stroke-width=\"3\" x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) + "\" x2=\"" +
               Num(x2) + "\" y2=\"" + Num(y2) + "\"/>\n";
        if (Distance(x1, y1, x2, y2) < kRingBelow) {
            svg += "<circle stroke-width=\"1.5\" cx=\"" + Num((x1 + x2) / 2) + "\" cy=\"" +
                   Num((y1 + y2) / 2) + "\" r=\"" + Num(kRingRadius) + "\"/>\n";
        }
    }
    svg += "</g>\n";
}

std::string TextAt(double x, double y, const std::string& text, const char* extra = "") {
    return "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\"" + extra + ">" + XmlText(text) +
           "</text>\n";
}

// A bar of the round length in two halves, black and white, with its ends' lengths above it
// and the unit below.
void AppendScaleBar(std::string& svg, const Frame& f, double right, double top,
                    const std::string& unit) {
    const double length = ScaleBarLength(f.scale(), kBarMost);
    if (length == 0) return;
    const double pixels = length * f.scale();
    const double left = right - pixels, y = top + 30;
    svg += "<rect x=\"" + Num(left) + "\" y=\"" + Num(y) + "\" width=\"" + Num(pixels / 2) +
           "\" height=\"6\" fill=\"black\" stroke=\"black\"/>\n";
    svg += "<rect x=\"" + Num(left + pixels / 2) + "\" y=\"" + Num(y) + "\" width=\"" +
           Num(pixels / 2) + "\" height=\"6\" fill=\"white\" stroke=\"black\"/>\n";
    svg += TextAt(left, y - 6, "0", " text-anchor=\"middle\"");
    svg += TextAt(right, y - 6, RealToText(length), " text-anchor=\"middle\"");
    svg += TextAt((left + right) / 2, y + 24, unit, " text-anchor=\"middle\"");
}

void AppendTitleBlock(std::string& svg, const Frame& f, const TitleLines& lines) {
    const double left = kMargin, top = f.BlockTop(), width = f.width() - 2 * kMargin;
    svg += "<g font-family=\"sans-serif\" font-size=\"13\" fill=\"black\">\n";
    svg += "<rect x=\"" + Num(left) + "\" y=\"" + Num(top) + "\" width=\"" + Num(width) +
           "\" height=\"" + Num(kBlockHeight) + "\" fill=\"white\" stroke=\"#333333\"/>\n";
    const double x = left + kBlockPadding;
    svg += TextAt(x, top + 22, lines.file, " font-size=\"14\" font-weight=\"bold\"");
    svg += TextAt(x, top + 44, lines.bounds);
    // The counts, each after the mark it stands for.
    const double row = top + 68;
    svg += std::string("<line x1=\"") + Num(x) + "\" y1=\"" + Num(row - 4) + "\" x2=\"" +
           Num(x + 16) + "\" y2=\"" + Num(row - 4) + "\" stroke=\"" + kSegmentColour +
           "\" stroke-width=\"3\"/>\n";
    svg += TextAt(x + 22, row, lines.segments);
    const double second = x + 22 + kCharWidth * lines.segments.size() + 24;
    svg += "<circle cx=\"" + Num(second + 8) + "\" cy=\"" + Num(row - 4) + "\" r=\"" +
           Num(kOpenEndRadius) + "\" fill=\"none\" stroke=\"" + kOpenEndColour +
           "\" stroke-width=\"2\"/>\n";
    svg += TextAt(second + 22, row, lines.open);
    AppendScaleBar(svg, f, left + width - kBlockPadding - 10, top, lines.unit);
    svg += "</g>\n";
}

// About the size of the document, a little more rather than less, so that a picture of a
// large drawing is built without copying itself over and over as it grows.
size_t ExpectedSize(const Scene& scene) {
    size_t arc_points = 0;
    for (const Polyline& arc : scene.arcs) arc_points += arc.size();
    return 4096 + 72 * scene.lines.size() + 56 * scene.circles.size() + 16 * arc_points +
           32 * scene.arcs.size() + 56 * scene.open_ends.size() + 160 * scene.segments.size();
}

double PowerOfTen(int k) {
    double p = 1;
    for (int i = 0; i < std::abs(k); ++i) p *= 10;
    return k >= 0 ? p : 1 / p;
}

}  // namespace

double ScaleBarLength(double pixels_per_unit, double most_pixels) {
    // Beyond 1e300 either way the lengths and their tenths leave the range of doubles.
    constexpr int kFarthestPower = 300;
    const double longest = most_pixels / pixels_per_unit;
    if (!(pixels_per_unit > 0) || !Finite(longest) || !(longest > 0)) return 0;
    int k = 0;
    while (k > -kFarthestPower && PowerOfTen(k) > longest) --k;
    while (k < kFarthestPower && PowerOfTen(k + 1) <= longest) ++k;
    for (const double m : {5.0, 2.0, 1.0}) {
        const double length = k >= 0 ? m * PowerOfTen(k) : m / PowerOfTen(-k);
        if (length <= longest) return length;
    }
    return 0;
}

std::string SvgPicture(const TJGdata& JG, const CandidateList& segments,
                       const std::vector<OpenEnd>& open_ends, const PictureTitle& title) {
    const Scene scene = CollectFinite(JG, segments, open_ends);
    const TitleLines lines = TitleOf(title, segments.size(), open_ends.size());
    const Frame f = FitFrame(scene, lines.Width() + 2 * kMargin);

    std::string svg;
    svg.reserve(ExpectedSize(scene));
    platform::PreferHugePages(svg.data(), svg.capacity());
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(f.width()) + "\" height=\"" +
           Num(f.height()) + "\" viewBox=\"0 0 " + Num(f.width()) + " " + Num(f.height()) + "\">\n";
    svg += "<title>" + XmlText("gapfill: " + title.file) + "</title>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    AppendSelection(svg, scene, f);
    AppendOpenEnds(svg, scene, f);
    AppendSegments(svg, scene, f);
    AppendTitleBlock(svg, f, lines);
    svg += "</svg>\n";
    return svg;
}

}  // namespace g513
