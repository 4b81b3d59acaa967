// SPDX-License-Identifier: MIT
// Ordering of the curve lines for the re-emission, grouped and by the plain scan.
#include "exchange/curve_lines.h"

#include <algorithm>
#include <utility>

namespace g513 {

// Null covers a position out of range, an entity that is not a line and a line index outside the
// table, so callers can scan all positions without checks of their own.
const TEntLine* LineAtPosition(const std::vector<TEntNo>& ent_no,
                               const std::vector<TEntLine>& lines, int32_t pos) {
    if (pos < 0 || static_cast<size_t>(pos) >= ent_no.size()) return nullptr;
    const TEntNo& entry = ent_no[pos];
    if (entry.yn != kLine || entry.no < 0 || static_cast<size_t>(entry.no) >= lines.size()) {
        return nullptr;
    }
    return &lines[entry.no];
}

// Sorting the pairs replaces a scan for each curve. With curve 1 at positions 0 and 2, curve 2 at
// position 1 and three entities, the steps are {1, 0, 1}, {1, 2, 4} and {2, 1, 4}.
std::vector<CurveLineStep> CurveLineSteps(const std::vector<TEntNo>& ent_no,
                                          const std::vector<TEntLine>& lines) {
    const auto n = static_cast<int32_t>(ent_no.size());
    std::vector<std::pair<int32_t, int32_t>> members;  // (curve, position)
    for (int32_t i = 0; i < n; ++i) {
        const TEntLine* line = LineAtPosition(ent_no, lines, i);
        if (line && line->CrvNo > 0) members.emplace_back(line->CrvNo, i);
    }
    // Positions are collected in increasing order, so a stable sort by curve keeps each curve's
    // lines in entity order; curves written by the reader are mostly in order already.
    std::stable_sort(members.begin(), members.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<CurveLineStep> steps;
    steps.reserve(members.size());
    for (size_t m = 0; m < members.size(); ++m) {
        const auto [crv, pos] = members[m];
        // The third value is the position just before the curve's next line, so adjacent lines
        // give their own position. For the last line it is n + 1, beyond every position.
        const bool has_next = m + 1 < members.size() && members[m + 1].first == crv;
        steps.push_back({crv, pos, has_next ? members[m + 1].second - 1 : n + 1});
    }
    return steps;
}

// Gives the same steps in the same order as CurveLineSteps, with curves ascending and positions
// ascending within each, but rescans all entities for every number up to the highest curve, gaps
// included.
std::vector<CurveLineStep> CurveLineStepsByScan(const std::vector<TEntNo>& ent_no,
                                                const std::vector<TEntLine>& lines) {
    const auto n = static_cast<int32_t>(ent_no.size());
    // Starting at 0 means that without curve lines the loop below does not run and the result is
    // empty.
    int32_t last_curve = 0;
    for (int32_t i = 0; i < n; ++i) {
        const TEntLine* line = LineAtPosition(ent_no, lines, i);
        if (line && line->CrvNo > last_curve) last_curve = line->CrvNo;
    }
    std::vector<CurveLineStep> steps;
    for (int32_t j = 1; j <= last_curve; ++j) {
        for (int32_t i = 0; i < n; ++i) {
            const TEntLine* line = LineAtPosition(ent_no, lines, i);
            if (!line || line->CrvNo != j) continue;
            int32_t look = n + 1;
            for (int32_t k = i + 1; k < n; ++k) {
                const TEntLine* next = LineAtPosition(ent_no, lines, k);
                if (next && next->CrvNo == j) {
                    look = k - 1;
                    break;
                }
            }
            steps.push_back({j, i, look});
        }
    }
    return steps;
}

}  // namespace g513
