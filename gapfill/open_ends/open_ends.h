// SPDX-License-Identifier: MIT
// The ends that a run leaves open, so that a drafter can see where the drawing is still not
// closed: the gaps longer than the longest gap (a door opening), and those that had no target
// to fill them.
//
// An end of a line or of an open arc is still open when nothing passes within the shortest gap
// of it: no new segment, and no line, circle or arc of the selection other than its own element.
// "Within" is a distance of at most the shortest gap plus the bounds' slack of 1e-12, measured to
// the nearest point of each element (of a line or a segment anywhere along it, of a circle or a
// closed arc anywhere round it, of an open arc between its ends). Ends and elements with an
// infinite or undefined value are not points of the drawing: such an end is not listed, such an
// element touches nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "gapfill/gap_types.h"
#include "gapfill/progress.h"

namespace g513 {

enum class EndOwner : uint8_t { line, arc };

// 24 bytes: a large drawing lists millions of open ends.
struct OpenEnd {
    EndOwner owner;
    uint8_t end;    // 0: the start (x1, y1, or the start angle), 1: the end
    int32_t index;  // in EntLine or EntArc
    double x, y;
};

// The open ends of the drawing's lines and open arcs after a run that added `segments` within
// `bounds` (only the shortest gap counts here): the lines' ends first, then the arcs', each table
// in its order and the start before the end. Each end is tested only against the elements whose
// box, widened by the shortest gap, holds it, found through an index of the boxes. The ends tested
// go to `progress` (when given) as the phase of checking.
std::vector<OpenEnd> FindOpenEnds(ElementTables tables, const CandidateList& segments,
                                  GapBounds bounds, ProgressMeter* progress = nullptr);

// How many ends FindOpenEnds lists, without listing them: a large drawing has millions.
size_t CountOpenEnds(ElementTables tables, const CandidateList& segments, GapBounds bounds,
                     ProgressMeter* progress = nullptr);

// The same by testing every end against every element: the yardstick for FindOpenEnds.
std::vector<OpenEnd> ReferenceOpenEnds(ElementTables tables, const CandidateList& segments,
                                       GapBounds bounds);

}  // namespace g513
