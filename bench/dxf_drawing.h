// SPDX-License-Identifier: MIT
// A seeded generator of DXF drawings for the benchmarks and tests: R2000 with handles, subclass
// markers and the tables a CAD program writes, its model space a mix of lines, arcs, circles,
// polylines with bulges and inserts of small blocks, spread at the density of the search
// benchmarks' drawings, every number the shortest text of a double of full precision.
#pragma once

#include <cstdint>
#include <string>

namespace g513::bench {

struct DxfDrawingOptions {
    uint64_t seed = 1;
    int64_t entities = 1000;  // in the model space: about half lines, a tenth inserts
};

std::string GenerateDxfDrawing(const DxfDrawingOptions& options);

}  // namespace g513::bench
