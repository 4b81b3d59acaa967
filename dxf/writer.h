// SPDX-License-Identifier: MIT
// Writing the new segments into a DXF drawing: the input's bytes, with one LINE per segment
// before the end of the ENTITIES section, the LAYER entry of their layer when the table lacks
// it, and $HANDSEED raised past the handles of the added objects. No other byte changes.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "dxf/reader.h"

namespace g513::dxf {

struct LineSegment {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The colour (AutoCAD colour index) of the layer the writer adds: red, as the picture draws
// the new segments.
inline constexpr int kNewLayerColour = 1;

// Adds `segments` on the layer `layer` (UTF-8) to `file`, as read into `drawing`: in place, so
// that a large drawing is not held twice (room reserved beyond the file's end is used). With no
// segment the file stays as it is.
void AddSegments(std::string& file, const Drawing& drawing, std::span<const LineSegment> segments,
                 std::string_view layer);

// The same for a copy of `input`.
std::string WithSegments(std::string_view input, const Drawing& drawing,
                         std::span<const LineSegment> segments, std::string_view layer);

// Whether a name can be a layer's: not empty, at most 255 characters, none of < > / \ " : ; ?
// * | = ` and no control character. False, with the reason in *error, otherwise.
bool IsLayerName(std::string_view name, std::string* error);

}  // namespace g513::dxf
