// SPDX-License-Identifier: MIT
// bounding_rectangle: an external command that answers the selection with the rectangle that
// bounds its lines, circles, arcs and points, drawn as four lines in the drawing's current layer,
// colour, line type and width. Like every external command, it finds the exchange file
// JWC_TEMP.TXT in its own folder, where the host wrote it, and writes its answer over it.
#include <g513/exchange/jgdata.h>
#include <g513/geometry/plane.h>
#include <g513/platform/platform.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

struct Box {
    bool empty = true;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;

    void Add(double x, double y) {
        if (empty) {
            x1 = x2 = x;
            y1 = y2 = y;
            empty = false;
            return;
        }
        x1 = std::min(x1, x);
        y1 = std::min(y1, y);
        x2 = std::max(x2, x);
        y2 = std::max(y2, y);
    }
};

// True when parameter angle `phi` (degrees) lies on the arc from `sa` counterclockwise to `ea`;
// an arc whose ends meet is closed and holds every angle.
bool OnArc(double phi, double sa, double ea) {
    const double sweep = g513::NormalizeDeg(ea - sa);
    return sweep == 0 || g513::NormalizeDeg(phi - sa) <= sweep;
}

// An arc reaches furthest in x and y at its ends or where its whole curve turns back, at the
// parameter angles where the derivative of x or of y is zero: two each, half a turn apart.
// The library's own routines draw the points, so the answer is the same on every system.
void AddArc(Box& box, const g513::TEntArc& a) {
    double cos_tilt = 0, sin_tilt = 0;  // the unit vector turned by the tilt
    g513::RotatePointDeg(1, 0, 0, 0, a.ka, cos_tilt, sin_tilt);
    const double to_degrees = 1 / g513::DegToRad;
    const double turn_x = g513::VectorAngle(cos_tilt, -a.he * sin_tilt) * to_degrees;
    const double turn_y = g513::VectorAngle(sin_tilt, a.he * cos_tilt) * to_degrees;
    for (const double phi : {a.sa, a.ea, turn_x, turn_x + 180, turn_y, turn_y + 180}) {
        if (phi != a.sa && phi != a.ea && !OnArc(phi, a.sa, a.ea)) continue;
        double x = 0, y = 0;
        g513::ArcPointAt(a.cx, a.cy, a.cr, a.he, a.ka, phi, x, y);
        box.Add(x, y);
    }
}

Box SelectionBox(const g513::TJGdata& jg) {
    Box box;
    for (const g513::TEntLine& l : jg.EntLine) {
        box.Add(l.x1, l.y1);
        box.Add(l.x2, l.y2);
    }
    for (const g513::TEntCircle& c : jg.EntCirc) {
        box.Add(c.cx - c.cr, c.cy - c.cr);
        box.Add(c.cx + c.cr, c.cy + c.cr);
    }
    for (const g513::TEntArc& a : jg.EntArc) AddArc(box, a);
    for (const g513::TEntPnt& p : jg.EntPnt) box.Add(p.px, p.py);
    return box;
}

}  // namespace

int main() {
    const std::string file = g513::ExchangeFileBeside(g513::platform::OwnPath());
    g513::TJGdata jg;
    if (jg.OpenTempFile(file) != g513::platform::ReadResult::ok) {
        std::fprintf(stderr, "bounding_rectangle: cannot read %s\n", file.c_str());
        return 1;
    }
    jg.S_Init();
    // Nothing to bound: the empty answer, and the host adds nothing.
    if (const Box box = SelectionBox(jg); !box.empty) {
        jg.S_LGrp(jg.CurLGrp);
        jg.S_Lay(jg.CurLay);
        jg.S_Col(jg.CurCol, 0);
        jg.S_Ltp(jg.CurLtp, 0);
        jg.S_Wid(jg.CurWid);
        jg.S_Line(box.x1, box.y1, box.x2, box.y1);
        jg.S_Line(box.x2, box.y1, box.x2, box.y2);
        jg.S_Line(box.x2, box.y2, box.x1, box.y2);
        jg.S_Line(box.x1, box.y2, box.x1, box.y1);
    }
    std::string error;
    if (!jg.SaveTempFile(file, &error)) {
        std::fprintf(stderr, "bounding_rectangle: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
