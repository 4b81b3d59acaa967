// SPDX-License-Identifier: MIT
// A picture of a gap-filling run as an SVG document.
//
// It stays small and quick at any count: the drawing is written in tenths of a pixel, each kind
// and colour as one path of relative moves, so that an element costs a few bytes; an element
// smaller than a pixel is a dot of the pixel it falls in, drawn once however many fall there;
// and the marks of a constant size on screen (the rings) are drawn at most once in each cell of
// a grid as large as a ring, so that thousands of them neither merge into blobs nor hide the
// drawing.
#include "cli/svg_picture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "gapfill/arc_sweep.h"
#include "geometry/math_kernels.h"
#include "geometry/plane.h"
#include "platform/platform.h"
#include "platform/utf8.h"
#include "text/conversions.h"

namespace g513 {

namespace {

constexpr double kLongSide = 1000;  // pixels along the drawing's longer side
constexpr double kMargin = 24;
// The drawing's paths are in tenths of a pixel: whole numbers, finer than any screen shows.
constexpr double kTenths = 10;
// Segments shorter than this many pixels get a ring around them, so that they can be found.
constexpr double kRingBelow = 12;
constexpr int64_t kSegmentRing = 50;  // tenths: a radius of 5 pixels
constexpr int64_t kOpenEndRing = 35;  // tenths
// The cells of the grid of rings, in radii of the ring: rings in neighbouring cells keep at
// least their own size apart, so that crowded rings stay rings.
constexpr int64_t kRingCell = 4;
// An arc whose radius exceeds this many tenths is drawn as a polyline: on the picture it is
// nearly straight, and a renderer would place the centre of so large an arc imprecisely.
constexpr double kLargestArcRadius = 1e6;
constexpr int kLargeArcPieces = 16;
// Far beyond any picture; keeps absurd values from making absurd numbers.
constexpr double kTenthsLimit = 1e8;
// How many elements the progress advances by at a time.
constexpr size_t kElementsPerStep = 4096;

// The title block below the drawing.
constexpr double kBlockGap = 16;
constexpr double kBlockPadding = 14;
constexpr double kLineHeight = 22;
constexpr double kCharWidth = 7.5;  // of the block's 13-pixel text, generously
constexpr double kBarMost = 160;    // pixels
constexpr double kBarArea = kBarMost + 2 * kBlockPadding + 24;

constexpr const char* kSelectionColour = "#8c8c8c";
constexpr const char* kSegmentColour = "#e0102a";
constexpr const char* kOpenEndColour = "#1f5fd1";

bool Finite(double v) {
    return std::isfinite(v);
}

// The drawing's extent and the mapping of drawing coordinates to the picture, y turned
// upwards. Halves of coordinates are subtracted, never whole ones, so that no extent of finite
// coordinates overflows.
class Frame {
  public:
    void Include(double x, double y) {
        if (!Finite(x) || !Finite(y)) return;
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
        const double half_w = max_x_ / 2 - min_x_ / 2;
        const double half_h = max_y_ / 2 - min_y_ / 2;
        const double half = std::max(half_w, half_h);
        scale_ = half > 0 ? std::min(kLongSide / 2 / half, 1e300) : 1;
        drawing_width_ = half_w * scale_ * 2;
        drawing_height_ = half_h * scale_ * 2;
        width_ = std::ceil(std::max(drawing_width_ + 2 * kMargin, least_width));
    }

    // In tenths of a pixel.
    int64_t X(double x) const { return Tenths((x / 2 - min_x_ / 2) * (2 * scale_) + kMargin); }
    int64_t Y(double y) const { return Tenths((max_y_ / 2 - y / 2) * (2 * scale_) + kMargin); }
    double LengthInTenths(double d) const {
        return std::min(std::fabs(d) * scale_ * kTenths, kTenthsLimit);
    }
    double scale() const { return scale_; }  // pixels per unit
    double width() const { return width_; }
    double DrawingBottom() const { return kMargin + drawing_height_; }
    double BlockTop() const { return std::ceil(DrawingBottom() + kBlockGap); }

  private:
    static int64_t Tenths(double pixels) {
        return std::llround(std::clamp(pixels * kTenths, -kTenthsLimit, kTenthsLimit));
    }

    double min_x_ = std::numeric_limits<double>::infinity();
    double max_x_ = -std::numeric_limits<double>::infinity();
    double min_y_ = std::numeric_limits<double>::infinity();
    double max_y_ = -std::numeric_limits<double>::infinity();
    double scale_ = 1, drawing_width_ = 0, drawing_height_ = 0, width_ = 0;
};

void AppendInt(std::string& out, int64_t v) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, end);
}

std::string Num(double v) {
    return RealToFixedText(2, v);
}

// One path of relative moves, lines and arcs, in tenths of a pixel, from its opening tag (up
// to its data) to Close(). A move to where the pen already is, as from one line of a chain to
// the next, is left out. Long data is split into paths of at most about 128 KiB, which XML
// readers take without lifting their limits.
class Path {
  public:
    Path(std::string& out, std::string open) : out_(out), open_(std::move(open)) {
        out_ += open_;
        begin_ = out_.size();
    }
    void Close() { out_ += "\"/>\n"; }

    void MoveTo(int64_t x, int64_t y) {
        if (started_ && x == x_ && y == y_) return;
        if (out_.size() - begin_ > kMostPathBytes) {
            Close();
            out_ += open_;
            begin_ = out_.size();
            started_ = false;
        }
        Command(started_ ? 'm' : 'M', started_ ? x - x_ : x, started_ ? y - y_ : y);
        started_ = true;
        x_ = x;
        y_ = y;
    }
    void LineTo(int64_t x, int64_t y) {
        Command('l', x - x_, y - y_);
        x_ = x;
        y_ = y;
    }
    // A subpath of a tenth of a pixel, which the square caps of its stroke make a dot (one of
    // no length, which they should draw too, some renderers leave out).
    void Dot() {
        out_ += "h1";
        x_ += 1;
    }
    void HorizontalBy(int64_t dx) {
        out_ += 'h';
        AppendInt(out_, dx);
        x_ += dx;
    }
    // An elliptical arc of at most half a turn to (x, y), counterclockwise as the picture shows
    // it: radii in tenths, the x axis turned by `rotation` degrees clockwise on the picture.
    void ArcTo(int64_t rx, int64_t ry, double rotation, int64_t x, int64_t y) {
        out_ += 'a';
        AppendInt(out_, rx);
        out_ += ' ';
        AppendInt(out_, ry);
        out_ += ' ';
        if (rotation == 0) {
            out_ += '0';
        } else {
            char text[32];
            out_.append(
                text,
                std::to_chars(text, text + sizeof text, rotation, std::chars_format::fixed, 1).ptr);
        }
        out_ += " 0 0";
        Number(x - x_);
        Number(y - y_);
        x_ = x;
        y_ = y;
    }
    void Ring(int64_t x, int64_t y, int64_t r) {
        MoveTo(x - r, y);
        ArcTo(r, r, 0, x + r, y);
        ArcTo(r, r, 0, x - r, y);
    }

  private:
    void Command(char c, int64_t a, int64_t b) {
        out_ += c;
        AppendInt(out_, a);
        Number(b);
    }
    // After a number or a flag: a negative number needs no separator.
    void Number(int64_t v) {
        if (v >= 0) out_ += ' ';
        AppendInt(out_, v);
    }

    static constexpr size_t kMostPathBytes = 1 << 17;

    std::string& out_;
    std::string open_;
    size_t begin_ = 0;
    bool started_ = false;
    int64_t x_ = 0, y_ = 0;
};

// One flag per cell of a grid over the picture, for what is drawn at most once per cell.
class CellFlags {
  public:
    CellFlags(double width, double height, int64_t cell)
        : cell_(cell),
          columns_(static_cast<int64_t>(width * kTenths) / cell + 1),
          rows_(static_cast<int64_t>(height * kTenths) / cell + 1),
          flags_(static_cast<size_t>(columns_ * rows_), false) {}

    // True the first time a point of the cell holding (x, y) is given; false after, and for a
    // point outside the picture.
    bool First(int64_t x, int64_t y) {
        if (x < 0 || y < 0) return false;
        const int64_t c = x / cell_, r = y / cell_;
        if (c >= columns_ || r >= rows_) return false;
        const auto at = static_cast<size_t>(r * columns_ + c);
        if (flags_[at]) return false;
        flags_[at] = true;
        return true;
    }

    // The cells flagged, row by row, as their top left corners in tenths.
    template <class Visit>
    void ForEachFlagged(Visit&& visit) const {
        for (int64_t r = 0; r < rows_; ++r) {
            for (int64_t c = 0; c < columns_; ++c) {
                if (flags_[static_cast<size_t>(r * columns_ + c)]) visit(c * cell_, r * cell_);
            }
        }
    }

    size_t Count() const { return flags_.size(); }

  private:
    int64_t cell_, columns_, rows_;
    std::vector<bool> flags_;
};

// Marks of one kind: a ring of a constant size about each, at most one in each cell of the grid
// of rings. Where so many cells would hold a ring that the rings would cover the drawing, each
// pixel holding marks gets a dot instead: the picture then shows where the marks are as a
// texture of its colour.
class Marks {
  public:
    Marks(double width, double height, int64_t radius)
        : radius_(radius),
          rings_(width, height, kRingCell * radius),
          pixels_(width, height, static_cast<int64_t>(kTenths)),
          cells_(static_cast<double>(rings_.Count())) {}

    void Add(int64_t x, int64_t y) {
        if (rings_.First(x, y)) centres_.emplace_back(x, y);
        pixels_.First(x, y);
    }

    // Whether the marks are few enough to ring.
    bool Ringed() const {
        return static_cast<double>(centres_.size()) <= cells_ / kMostRingedCells;
    }

    // The rings, or the dots where there are too many.
    void Append(std::string& svg, const char* ring_width) {
        if (Ringed()) {
            Path path(svg, std::string("<path stroke-width=\"") + ring_width + "\" d=\"");
            for (const auto& [x, y] : centres_) path.Ring(x, y, radius_);
            path.Close();
        } else {
            Path path(svg, "<path stroke-width=\"10\" stroke-linecap=\"square\" d=\"");
            pixels_.ForEachFlagged([&](int64_t x, int64_t y) {
                path.MoveTo(x + static_cast<int64_t>(kTenths) / 2,
                            y + static_cast<int64_t>(kTenths) / 2);
                path.Dot();
            });
            path.Close();
        }
    }

  private:
    // Rings in more than one cell of this many would cover the drawing.
    static constexpr double kMostRingedCells = 8;

    int64_t radius_;
    CellFlags rings_, pixels_;
    double cells_;
    std::vector<std::pair<int64_t, int64_t>> centres_;
};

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

// What the picture shows of an arc: where it starts, how far it turns (360 all round), and its
// ends and the points where its whole curve reaches furthest along x or y, where they lie on
// it: the corners of its box.
struct ArcView {
    bool finite = false;
    double start = 0, sweep = 0;
};

ArcView ViewOf(const TEntArc& a) {
    ArcView v;
    v.finite = Finite(a.cx) && Finite(a.cy) && Finite(a.cr) && Finite(a.he) && Finite(a.ka) &&
               Finite(a.sa) && Finite(a.ea);
    if (!v.finite) return v;
    const double sweep = ArcSweep(a.sa, a.ea);
    v.sweep = SameReal(sweep, 0) ? 360 : sweep;
    v.start = NormalizeDeg(a.sa);
    return v;
}

bool OnArc(double deg, const ArcView& v) {
    return v.sweep >= 360 || NormalizeDeg(deg - v.start) <= v.sweep;
}

template <class Visit>
void ArcExtremes(const TEntArc& a, const ArcView& v, Visit&& visit) {
    double x = 0, y = 0;
    ArcPointAt(a.cx, a.cy, a.cr, a.he, a.ka, v.start, x, y);
    visit(x, y);
    ArcPointAt(a.cx, a.cy, a.cr, a.he, a.ka, v.start + v.sweep, x, y);
    visit(x, y);
    // Where the derivative of x or of y along the curve vanishes.
    double sin_tilt = 0, cos_tilt = 0;
    kernels::SinCos(a.ka * DegToRad, sin_tilt, cos_tilt);
    const double major = a.cr, minor = a.cr * a.he;
    const double along_x = kernels::Atan2(-minor * sin_tilt, major * cos_tilt) / DegToRad;
    const double along_y = kernels::Atan2(minor * cos_tilt, major * sin_tilt) / DegToRad;
    for (const double t : {along_x, along_x + 180, along_y, along_y + 180}) {
        if (!OnArc(t, v)) continue;
        ArcPointAt(a.cx, a.cy, a.cr, a.he, a.ka, t, x, y);
        visit(x, y);
    }
}

// The bits of what an arc is drawn from.
std::array<uint64_t, 7> Fields(const TEntArc& a) {
    return std::bit_cast<std::array<uint64_t, 7>>(
        std::array<double, 7>{a.cx, a.cy, a.cr, a.he, a.ka, a.sa, a.ea});
}

// An arc drawn again right after itself draws nothing new: the costlier work is spared for
// the copies that a selection drawn over and over holds.
bool CopyOf(const TEntArc* before, const TEntArc& a) {
    return before != nullptr && Fields(*before) == Fields(a);
}

class Picture {
  public:
    Picture(const TJGdata& JG, const CandidateList& segments, const std::vector<OpenEnd>& open_ends,
            ProgressMeter* progress)
        : JG_(JG), segments_(segments), open_ends_(open_ends), progress_(progress) {}

    void Fit(double least_width) {
        for (const TEntLine& l : JG_.EntLine) {
            if (Finite(l.x1) && Finite(l.y1) && Finite(l.x2) && Finite(l.y2)) {
                frame_.Include(l.x1, l.y1);
                frame_.Include(l.x2, l.y2);
            }
        }
        for (const TEntCircle& c : JG_.EntCirc) {
            if (!Finite(c.cx) || !Finite(c.cy) || !Finite(c.cr)) continue;
            const double r = std::fabs(c.cr);
            frame_.Include(c.cx - r, c.cy - r);
            frame_.Include(c.cx + r, c.cy + r);
        }
        const TEntArc* before = nullptr;
        for (const TEntArc& a : JG_.EntArc) {
            if (CopyOf(before, a)) continue;
            before = &a;
            const ArcView v = ViewOf(a);
            if (v.finite) ArcExtremes(a, v, [&](double x, double y) { frame_.Include(x, y); });
        }
        for (const T2pField& s : segments_) {
            if (Finite(s.x1) && Finite(s.y1) && Finite(s.x2) && Finite(s.y2)) {
                frame_.Include(s.x1, s.y1);
                frame_.Include(s.x2, s.y2);
            }
        }
        frame_.Fit(least_width);
    }

    const Frame& frame() const { return frame_; }

    // The selection in grey, as one path of its elements and one of its dots.
    void AppendSelection(std::string& svg, double height) {
        CellFlags dots(frame_.width(), height, static_cast<int64_t>(kTenths));
        svg += std::string("<g fill=\"none\" stroke=\"") + kSelectionColour +
               "\" stroke-width=\"10\">\n";
        Path path(svg, "<path d=\"");
        for (const TEntLine& l : JG_.EntLine) {
            Step();
            if (!Finite(l.x1) || !Finite(l.y1) || !Finite(l.x2) || !Finite(l.y2)) continue;
            const int64_t x1 = frame_.X(l.x1), y1 = frame_.Y(l.y1);
            const int64_t x2 = frame_.X(l.x2), y2 = frame_.Y(l.y2);
            if (WithinAPixel(x1, y1, x2, y2)) {
                dots.First(x1, y1);
                continue;
            }
            path.MoveTo(x1, y1);
            path.LineTo(x2, y2);
        }
        for (const TEntCircle& c : JG_.EntCirc) {
            Step();
            if (!Finite(c.cx) || !Finite(c.cy) || !Finite(c.cr)) continue;
            const int64_t x = frame_.X(c.cx), y = frame_.Y(c.cy);
            const auto r = std::llround(frame_.LengthInTenths(c.cr));
            if (2 * r < kTenths) {
                dots.First(x, y);
                continue;
            }
            path.Ring(x, y, r);
        }
        const TEntArc* before = nullptr;
        for (const TEntArc& a : JG_.EntArc) {
            Step();
            if (CopyOf(before, a)) continue;
            before = &a;
            AppendArc(path, dots, a);
        }
        path.Close();
        Path dot_path(svg, "<path stroke-linecap=\"butt\" d=\"");
        dots.ForEachFlagged([&](int64_t x, int64_t y) {
            dot_path.MoveTo(x, y + static_cast<int64_t>(kTenths) / 2);
            dot_path.HorizontalBy(static_cast<int64_t>(kTenths));
        });
        dot_path.Close();
        svg += "</g>\n";
    }

    // Each end still open ringed in blue.
    void AppendOpenEnds(std::string& svg, double height) {
        Marks marks(frame_.width(), height, kOpenEndRing);
        for (const OpenEnd& e : open_ends_) {
            Step();
            if (Finite(e.x) && Finite(e.y)) marks.Add(frame_.X(e.x), frame_.Y(e.y));
        }
        svg += std::string("<g fill=\"none\" stroke=\"") + kOpenEndColour + "\">\n";
        open_ringed_ = marks.Ringed();
        marks.Append(svg, "15");
        svg += "</g>\n";
    }

    // The new segments on top in red, and the short ones ringed; where they are too many to
    // ring, those within a pixel are only its dot.
    void AppendSegments(std::string& svg, double height) {
        Marks marks(frame_.width(), height, kSegmentRing);
        auto for_each_drawn = [&](auto&& visit) {
            for (const T2pField& s : segments_) {
                if (!Finite(s.x1) || !Finite(s.y1) || !Finite(s.x2) || !Finite(s.y2)) continue;
                visit(frame_.X(s.x1), frame_.Y(s.y1), frame_.X(s.x2), frame_.Y(s.y2));
            }
        };
        for_each_drawn([&](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
            if (kernels::Hypot(double(x2 - x1), double(y2 - y1)) < kRingBelow * kTenths) {
                marks.Add((x1 + x2) / 2, (y1 + y2) / 2);
            }
        });
        segments_ringed_ = marks.Ringed();
        svg += std::string("<g fill=\"none\" stroke=\"") + kSegmentColour +
               "\" stroke-linecap=\"round\">\n";
        Path path(svg, "<path stroke-width=\"20\" d=\"");
        for_each_drawn([&](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
            Step();
            if (!segments_ringed_ && WithinAPixel(x1, y1, x2, y2)) return;
            path.MoveTo(x1, y1);
            path.LineTo(x2, y2);
        });
        path.Close();
        marks.Append(svg, "12");
        svg += "</g>\n";
    }

    // Whether the marks were drawn as rings, or as dots where there were too many.
    bool open_ringed() const { return open_ringed_; }
    bool segments_ringed() const { return segments_ringed_; }

  private:
    static bool WithinAPixel(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
        return std::abs(x2 - x1) < kTenths && std::abs(y2 - y1) < kTenths;
    }

    void Step() {
        if (++done_ % kElementsPerStep == 0) Advance(progress_, kElementsPerStep);
    }

    // An arc as elliptical arcs of the path, each under 180 degrees so that none is ambiguous;
    // one too small to see as a dot, one too large for a renderer as a polyline.
    void AppendArc(Path& path, CellFlags& dots, const TEntArc& a) {
        const ArcView v = ViewOf(a);
        if (!v.finite) return;
        int64_t lo_x = std::numeric_limits<int64_t>::max(), lo_y = lo_x;
        int64_t hi_x = std::numeric_limits<int64_t>::min(), hi_y = hi_x;
        ArcExtremes(a, v, [&](double x, double y) {
            lo_x = std::min(lo_x, frame_.X(x));
            hi_x = std::max(hi_x, frame_.X(x));
            lo_y = std::min(lo_y, frame_.Y(y));
            hi_y = std::max(hi_y, frame_.Y(y));
        });
        if (WithinAPixel(lo_x, lo_y, hi_x, hi_y)) {
            dots.First(lo_x, lo_y);
            return;
        }
        const double rx = frame_.LengthInTenths(a.cr), ry = frame_.LengthInTenths(a.cr * a.he);
        const int pieces = std::max(rx, ry) > kLargestArcRadius
                               ? kLargeArcPieces
                               : static_cast<int>(std::ceil(v.sweep / 120));
        auto point = [&](int k) {
            double x = 0, y = 0;
            ArcPointAt(a.cx, a.cy, a.cr, a.he, a.ka, v.start + v.sweep * k / pieces, x, y);
            return std::pair(frame_.X(x), frame_.Y(y));
        };
        const auto [x0, y0] = point(0);
        path.MoveTo(x0, y0);
        // The picture's y axis points down: the tilt, counterclockwise in the drawing, is a
        // clockwise turn of -ka there. An arc that is not one point has a positive radius and
        // flatness, and runs counterclockwise.
        const double rotation = NormalizeDeg(-a.ka);
        for (int k = 1; k <= pieces; ++k) {
            const auto [x, y] = point(k);
            if (pieces == kLargeArcPieces) {
                path.LineTo(x, y);
            } else {
                path.ArcTo(std::llround(rx), std::llround(ry), rotation, x, y);
            }
        }
    }

    const TJGdata& JG_;
    const CandidateList& segments_;
    const std::vector<OpenEnd>& open_ends_;
    ProgressMeter* progress_;
    Frame frame_;
    size_t done_ = 0;
    bool open_ringed_ = true, segments_ringed_ = true;
};

// The lines of text of the title block: the file in bold, the bounds and whatever else the
// caller adds, and the legend.
struct TitleLines {
    std::vector<std::string> text;
    std::string segments, ringed, dotted, open;
    std::string unit;  // below the scale bar

    double LegendWidth() const {
        return 3 * (22 + 24) + kCharWidth * (segments.size() + dotted.size() + open.size());
    }
    double Width() const {
        double longest = 0;
        for (const std::string& t : text) longest = std::max(longest, kCharWidth * t.size());
        return std::max(LegendWidth(), longest) + 2 * kBlockPadding + kBarArea;
    }
    double Height() const {
        return kBlockPadding + kLineHeight * static_cast<double>(text.size() + 1) + 6;
    }
};

TitleLines TitleOf(const PictureTitle& title, size_t segments, size_t open_ends) {
    TitleLines lines;
    lines.text.push_back(title.file);
    lines.text.push_back("shortest gap " + title.min_text + ", longest gap " + title.max_text +
                         ", in " + (title.units.empty() ? "the drawing's units" : title.units));
    for (const std::string& extra : title.extra_lines) lines.text.push_back(extra);
    lines.segments = Count(segments, "new segment", "new segments");
    lines.ringed = "a short one, ringed";
    lines.dotted = "short ones, too many to ring";
    lines.open = Count(open_ends, "end still open", "ends still open");
    lines.unit = title.units.empty() ? "drawing units" : title.units;
    return lines;
}

std::string TextAt(double x, double y, const std::string& text, const char* extra = "") {
    return "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\"" + extra + ">" + XmlText(text) +
           "</text>\n";
}

// The legend's mark of a kind of marks: its ring, or the dot that stands for many.
std::string MarkAt(double x, double y, bool ringed, double r, const char* colour,
                   const char* width) {
    if (!ringed) {
        return "<rect x=\"" + Num(x - 1) + "\" y=\"" + Num(y - 1) +
               "\" width=\"2\" height=\"2\" fill=\"" + colour + "\"/>\n";
    }
    return "<circle cx=\"" + Num(x) + "\" cy=\"" + Num(y) + "\" r=\"" + Num(r) +
           "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"" + width + "\"/>\n";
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

void AppendTitleBlock(std::string& svg, const Frame& f, const TitleLines& lines,
                      bool segments_ringed, bool open_ringed) {
    const double left = kMargin, top = f.BlockTop(), width = f.width() - 2 * kMargin;
    svg += "<g font-family=\"sans-serif\" font-size=\"13\" fill=\"black\">\n";
    svg += "<rect x=\"" + Num(left) + "\" y=\"" + Num(top) + "\" width=\"" + Num(width) +
           "\" height=\"" + Num(lines.Height()) + "\" fill=\"white\" stroke=\"#333333\"/>\n";
    const double x = left + kBlockPadding;
    double row = top + kBlockPadding + 8;
    for (size_t i = 0; i < lines.text.size(); ++i, row += kLineHeight) {
        svg +=
            TextAt(x, row, lines.text[i], i == 0 ? " font-size=\"14\" font-weight=\"bold\"" : "");
    }
    // The legend: each mark followed by what it stands for.
    const double mark_y = row - 4;
    svg += std::string("<line x1=\"") + Num(x) + "\" y1=\"" + Num(mark_y) + "\" x2=\"" +
           Num(x + 16) + "\" y2=\"" + Num(mark_y) + "\" stroke=\"" + kSegmentColour +
           "\" stroke-width=\"2\"/>\n";
    svg += TextAt(x + 22, row, lines.segments);
    const double second = x + 22 + kCharWidth * lines.segments.size() + 24;
    svg +=
        MarkAt(second + 8, mark_y, segments_ringed, kSegmentRing / kTenths, kSegmentColour, "1.2");
    svg += TextAt(second + 22, row, segments_ringed ? lines.ringed : lines.dotted);
    const double third = second + 22 + kCharWidth * lines.dotted.size() + 24;
    svg += MarkAt(third + 8, mark_y, open_ringed, kOpenEndRing / kTenths, kOpenEndColour, "1.5");
    svg += TextAt(third + 22, row, lines.open);
    AppendScaleBar(svg, f, left + width - kBlockPadding - 10, top, lines.unit);
    svg += "</g>\n";
}

// About the size of the document, so that a picture of a large drawing is built without
// copying itself over and over as it grows.
size_t ExpectedSize(const TJGdata& JG, const CandidateList& segments, size_t open_ends) {
    return 8192 + 16 * JG.EntLine.size() + 40 * JG.EntCirc.size() + 48 * JG.EntArc.size() +
           16 * segments.size() + 8 * open_ends;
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
                       const std::vector<OpenEnd>& open_ends, const PictureTitle& title,
                       ProgressMeter* progress) {
    BeginPhase(progress, WorkPhase::drawing,
               JG.EntLine.size() + JG.EntCirc.size() + JG.EntArc.size() + segments.size() +
                   open_ends.size());
    const TitleLines lines = TitleOf(title, segments.size(), open_ends.size());
    Picture picture(JG, segments, open_ends, progress);
    picture.Fit(lines.Width() + 2 * kMargin);
    const Frame& f = picture.frame();
    const double drawing_height = f.DrawingBottom() + kMargin;
    const double height = f.BlockTop() + lines.Height() + kMargin;

    std::string svg;
    svg.reserve(ExpectedSize(JG, segments, open_ends.size()));
    platform::PreferHugePages(svg.data(), svg.capacity());
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(f.width()) + "\" height=\"" +
           Num(height) + "\" viewBox=\"0 0 " + Num(f.width()) + " " + Num(height) + "\">\n";
    svg += "<title>" + XmlText("gapfill: " + title.file) + "</title>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    // The drawing in tenths of a pixel.
    svg += "<g transform=\"scale(0.1)\" stroke-linejoin=\"round\">\n";
    picture.AppendSelection(svg, drawing_height);
    picture.AppendOpenEnds(svg, drawing_height);
    picture.AppendSegments(svg, drawing_height);
    svg += "</g>\n";
    AppendTitleBlock(svg, f, lines, picture.segments_ringed(), picture.open_ringed());
    svg += "</svg>\n";
    return svg;
}

}  // namespace g513
