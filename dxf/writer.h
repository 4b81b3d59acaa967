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

// The file `input`, as read into `drawing`, with `segments` added on the layer `layer` (UTF-8).
// With no segment it is `input` itself.
std::string WithSegments(std::string_view input, const Drawing& drawing,
                         std::span<const LineSegment> segments, std::string_view layer);

// Whether a name can be a layer's: not empty, at most 255 characters, none of < > / \ " : ; ?
// * | = ` and no control character. False with `why` set otherwise.
bool IsLayerName(std::string_view name, std::string& why);

}  // namespace g513::dxf
