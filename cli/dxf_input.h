// SPDX-License-Identifier: MIT
// The DXF side of the `gapfill` command: reading a drawing into the tables the pass reads, the
// file it writes (the input with the new lines), and what it says about the drawing in its
// figures and its closing line. The pass itself never learns which format fed it.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "cli/gapfill_options.h"
#include "dxf/groups.h"
#include "dxf/reader.h"
#include "exchange/jgdata.h"
#include "gapfill/gap_types.h"
#include "gapfill/progress.h"

namespace g513 {

// A DXF drawing being filled: the file as read (and then as it is written), and what the
// reader made of it.
struct DxfRun {
    std::string bytes;
    dxf::Drawing drawing;
};

// How reading ended: exit code 0 and no message, or the command's exit code and its message
// (without "gapfill: " and the line break).
struct DxfOutcome {
    int code = 0;
    std::string message;
};

// Reads FILE, whose start says it is of `kind`, into `run`, and hands its lines, circles and
// arcs over to JG's tables. Binary DXF and DWG are refused by name; a file that is not well
// formed is refused with the line at fault; --layers naming a layer the drawing lacks is a
// usage error. Throws only std::bad_alloc.
DxfOutcome ReadDxfDrawing(const GapfillOptions& options, dxf::FileKind kind,
                          ProgressMeter* progress, TJGdata& JG, DxfRun& run);

// Turns the file as read into the file to write: the input with one LINE per segment written
// (those with a coordinate that is not finite left out), on the layer of --layer-name. The
// result is how many were added.
int32_t AddDxfSegments(DxfRun& run, const GapfillOptions& options, const CandidateList& written);

// The --stats figures of the drawing: its version, units and what was left out.
void PrintDxfStats(std::ostream& err, const dxf::Drawing& drawing);

// "; 12 entities not considered: 9 SPLINE, 3 HATCH" for the closing line, or "" when every
// entity was considered.
std::string NotConsideredClause(const dxf::Drawing& drawing);

// The unit $INSUNITS names for the picture's title block, or "" when it names none.
std::string DrawingUnits(const dxf::Drawing& drawing);

}  // namespace g513
