// SPDX-License-Identifier: MIT
// Fuzz harness for the DXF reader and writer: any bytes are read as a drawing, with a small
// limit on the elements so that no input can make a run long. A drawing that reads must give
// only finite elements within the limit; with segments added it must read again, with those
// lines more and every other element as before.
#include <cmath>
#include <string>
#include <vector>

#include "dxf/reader.h"
#include "dxf/writer.h"
#include "exchange/entity_rules.h"
#include "harness.h"

namespace {

using g513::fuzz::Require;

constexpr uint64_t kMostElements = 10000;

bool Finite(const g513::dxf::Elements& e) {
    for (const g513::TEntLine& l : e.lines) {
        if (!std::isfinite(l.x1) || !std::isfinite(l.y1) || !std::isfinite(l.x2) ||
            !std::isfinite(l.y2)) {
            return false;
        }
    }
    for (const g513::TEntCircle& c : e.circles) {
        if (!std::isfinite(c.cx) || !std::isfinite(c.cy) || !std::isfinite(c.cr)) return false;
    }
    for (const g513::TEntArc& a : e.arcs) {
        for (const double v : {a.cx, a.cy, a.cr, a.sa, a.ea, a.he, a.ka}) {
            if (!std::isfinite(v)) return false;
        }
    }
    return true;
}

bool HasLayer(const g513::dxf::Drawing& d, const std::string& name) {
    for (const g513::dxf::LayerInfo& layer : d.layers) {
        if (g513::dxf::NameKey(layer.name) == g513::dxf::NameKey(name)) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes = g513::fuzz::AsText(data, size);
    g513::dxf::ReadOptions options;
    options.most_elements = kMostElements;
    g513::dxf::Drawing drawing;
    g513::dxf::ReadFailure failure;
    if (!g513::dxf::ReadDxf(bytes, options, drawing, failure)) {
        Require(!failure.message.empty(), "a refusal without a message");
        return 0;
    }
    const g513::dxf::Elements& e = drawing.elements;
    Require(e.Count() <= kMostElements, "more elements than the limit");
    Require(Finite(e), "an element with a value that is not finite");

    // Segments between the ends of the first lines, as a run might add them.
    std::vector<g513::dxf::LineSegment> segments;
    for (std::size_t k = 0; k < e.lines.size() && k < 4; ++k) {
        segments.push_back({e.lines[k].x2, e.lines[k].y2, e.lines[k].x1 + 1, e.lines[k].y1 + 1});
    }
    const std::string written = g513::dxf::WithSegments(bytes, drawing, segments, "GAPFILL");
    if (segments.empty() || drawing.plan.entities_end == g513::dxf::WritePlan::kNowhere) {
        Require(written == bytes, "a drawing changed with nothing to add");
        return 0;
    }
    g513::dxf::Drawing again;
    Require(g513::dxf::ReadDxf(written, options, again, failure) ||
                failure.message.find("the most gapfill reads") != std::string::npos,
            "the written drawing does not read");
    if (again.elements.Count() == 0) return 0;  // refused by the limit
    Require(again.elements.circles.size() == e.circles.size() &&
                again.elements.arcs.size() == e.arcs.size(),
            "circles or arcs changed by writing");
    std::size_t lines_added = 0;
    for (const g513::dxf::LineSegment& s : segments) {
        lines_added += !g513::entity_rules::SamePt(s.x1, s.y1, s.x2, s.y2);
    }
    // On a layer of that name the drawing already had, the lines may be hidden or left out.
    Require(
        HasLayer(drawing, "GAPFILL") || again.elements.lines.size() == e.lines.size() + lines_added,
        "the added lines are not read back");
    return 0;
}
