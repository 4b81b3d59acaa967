// SPDX-License-Identifier: MIT
// The order in which the re-emission writes the lines of curves: curve by curve in increasing
// number, each curve's lines in entity order. Every line comes with the look-ahead position that
// keeps its group open when the curve's next line follows and closes it after the last one.
#pragma once

#include <cstdint>
#include <vector>

#include "exchange/records.h"

namespace g513 {

struct CurveLineStep {
    int32_t crv;   // the curve number (CrvNo > 0)
    int32_t pos;   // position of the line in EntNo
    int32_t look;  // position before the curve's next line, or EntN + 1 after its last line
    bool operator==(const CurveLineStep&) const = default;
};

// Groups the curve lines with one pass over the entity list and a sort of the curve lines, so
// the cost grows with the number of entities, not with curves times entities. Entries of EntNo
// that name no stored line are not lines.
std::vector<CurveLineStep> CurveLineSteps(const std::vector<TEntNo>& ent_no,
                                          const std::vector<TEntLine>& lines);

// The plain algorithm the grouped one replaces: for every curve number from 1 to the largest,
// a scan of the whole entity list, and for every line found a scan for the curve's next line.
// Kept beside the grouped form as its reference in tests and benchmarks.
std::vector<CurveLineStep> CurveLineStepsByScan(const std::vector<TEntNo>& ent_no,
                                                const std::vector<TEntLine>& lines);

// The line that EntNo[pos] names, or null when that entry is no stored line.
const TEntLine* LineAtPosition(const std::vector<TEntNo>& ent_no,
                               const std::vector<TEntLine>& lines, int32_t pos);

}  // namespace g513
