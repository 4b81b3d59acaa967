// SPDX-License-Identifier: MIT
// Looking into the DXF files gapfill writes, by their groups alone: the lines on a layer, the
// file without the records added on a layer, and the handles.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dxf/writer.h"

namespace g513::testing {

// The LINE entities of the ENTITIES section whose layer is spelt `layer`, in order.
std::vector<dxf::LineSegment> LinesOnLayer(std::string_view file, std::string_view layer);

// `output` without the LINE records and the LAYER entry on `layer`, and with the value of
// $HANDSEED that `input` has: what the writer should have left of the input.
std::string WithoutAddedRecords(std::string_view output, std::string_view input,
                                std::string_view layer);

// In a file with handles: no handle twice, and $HANDSEED above every one, as it was in `input`
// (whose own handles may have been left above its seed).
void ExpectFreshHandles(std::string_view output, std::string_view input);

}  // namespace g513::testing
