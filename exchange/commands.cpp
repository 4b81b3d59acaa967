// SPDX-License-Identifier: MIT
// The entity commands besides the line: polylines, points, marks, circles, arcs, texts,
// dimensions and the solids. Each formats one element into response lines; the attribute
// commands that precede it are the caller's business.
#include <array>
#include <string>

#include "exchange/entity_rules.h"
#include "exchange/jgdata.h"
#include "text/conversions.h"

namespace g513 {

namespace {

using namespace entity_rules;

// Joins the numbers of one command line behind its key, one blank apart, each in the form
// `text` gives it.
template <typename... Reals>
std::string CommandIn(std::string (*text)(double), std::string_view key, Reals... values) {
    std::string line(key);
    ((line += ' ', line += text(values)), ...);
    return line;
}

template <typename... Reals>
std::string Command(std::string_view key, Reals... values) {
    return CommandIn(RealToText, key, values...);
}

// A text goes to the end of its command line, so it must not carry line breaks (they would
// start a new command) or a NUL (the reader stops reading the file there). The reader drops
// every control character of a line anyway, so removing them changes nothing it would read.
std::string WithoutControls(std::string_view m) {
    std::string out;
    out.reserve(m.size());
    for (const char c : m) {
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    return out;
}

// The key of a text line by its kind; unknown kinds are plain texts.
std::string_view TextKey(int32_t no) {
    static constexpr std::array<std::string_view, 10> kKeys = {"ch", "cv", "cs", "cr", "co",
                                                               "cp", "ct", "ck", "cz", "c2"};
    return no >= 1 && no <= 9 ? kKeys[no] : kKeys[0];
}

std::string TextCommand(std::string_view key, double x1, double y1, double x2, double y2,
                        std::string_view m) {
    return Command(key, x1, y1, x2, y2) + " \"" + WithoutControls(m);
}

}  // namespace

void TJGdata::S_PLineStart() {
    SendMem("pl");
}

void TJGdata::S_PLineEnd() {
    SendMem("#");
}

void TJGdata::S_PLine() {
    if (t_PLine.empty()) return;
    if (t_PLine.size() == 1) {
        const TPLine& s = t_PLine.front();
        S_Line(s.x1, s.y1, s.x2, s.y2);
        return;
    }
    S_PLineStart();
    for (const TPLine& s : t_PLine) S_Line(s.x1, s.y1, s.x2, s.y2);
    S_PLineEnd();
}

void TJGdata::S_PLineReset() {
    t_PLine.clear();
    t_PLine.shrink_to_fit();
}

void TJGdata::S_PLineSet(double px1, double py1, double px2, double py2) {
    t_PLine.push_back({px1, py1, px2, py2});
}

void TJGdata::S_Ten(double x, double y) {
    SendMem(Command("pt", x, y));
}

void TJGdata::S_Mark(double x, double y, double bai, double ang, int32_t cod) {
    SendMem(Command("pt", x, y, MarkScale(bai), ang) + " " + IntToText(MarkCode(cod)));
}

void TJGdata::S_Circle(double x, double y, double r) {
    if (CircleDropped(r)) return;
    SendMem(CommandIn(FullPrecision ? RealToShortestText : RealToText, "ci", x, y, r));
}

void TJGdata::S_Arc(double x, double y, double r, double sa, double ea, double h, double ka) {
    if (ArcDropped(r, h)) return;
    SendMem(
        CommandIn(FullPrecision ? RealToShortestText : RealToText, "ci", x, y, r, sa, ea, h, ka));
}

void TJGdata::S_Text(int32_t no, double x1, double y1, double x2, double y2, std::string_view m) {
    if (NullTextVector(x2, y2) || BlankText(m)) return;
    SendMem(TextCommand(TextKey(no), x1, y1, x2, y2, m));
}

void TJGdata::S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, std::string_view m) {
    if (DimDropped(lx1, ly1, lx2, ly2, tx2, ty2)) return;
    const std::string text = DimText(m, lx1, ly1, lx2, ly2);
    SendMem("msg");
    SendMem(RealToText(lx1) + " " + RealToText(ly1) + " " + RealToText(lx2) + " " +
            RealToText(ly2));
    SendMem(TextCommand("cs", tx1, ty1, tx2, ty2, text));
}

void TJGdata::S_Solid2(double x1, double y1, double x2, double y2) {
    if (SamePt(x1, y1, x2, y2)) return;
    SendMem(Command("sl", x1, y1, x2, y2));
}

void TJGdata::S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3) {
    if (Solid3Dropped(x1, y1, x2, y2, x3, y3)) return;
    SendMem(Command("sl", x1, y1, x2, y2, x3, y3));
}

void TJGdata::S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4) {
    const std::array<double, 4> x = {x1, x2, x3, x4};
    const std::array<double, 4> y = {y1, y2, y3, y4};
    const Solid4Shape shape = ShapeOfSolid4(x, y);
    if (shape.corners == 3) {
        const auto [a, b, c] = shape.pick;
        S_Solid3(x[a], y[a], x[b], y[b], x[c], y[c]);
    } else if (shape.corners == 4) {
        SendMem(Command("sl", x1, y1, x2, y2, x3, y3, x4, y4));
    }
}

void TJGdata::S_SolidC(double x, double y, double r, double h, double ka, double sa, double da,
                       int32_t cod) {
    if (SolidCDropped(r, h, cod)) return;
    SendMem(Command("sc", x, y, r, h, ka, sa, da) + " " + IntToText(cod));
}

void TJGdata::S_SolidD(double x, double y, double r, double h, double ka, double sa, double da,
                       int32_t cod) {
    if (SolidDDropped(r, h, cod)) return;
    SendMem(Command("se", x, y, r, h, ka, sa, da) + " " + IntToText(cod));
}

void TJGdata::S_SolidO(double x, double y, double r, double h, double ka, double sa, double da,
                       double ri) {
    if (SolidRingDropped(r, h, ri)) return;
    SendMem(Command("so", x, y, r, h, ka, sa, da, ri));
}

void TJGdata::S_SolidG(double x, double y, double r, double h, double ka, double sa, double da,
                       double ri) {
    if (SolidRingDropped(r, h, ri)) return;
    SendMem(Command("sg", x, y, r, h, ka, sa, da, ri));
}

}  // namespace g513
