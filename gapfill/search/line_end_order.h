// SPDX-License-Identifier: MIT
// The order in which the line-end search visits the ends of the lines, by end number (end_ref.h):
// the order of the index's points, where consecutive searches touch the same parts of the index and
// the ends at one place come next to each other, then the ends the index does not hold (those of
// lines that are no targets, or at infinite or undefined places).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "exchange/records.h"
#include "gapfill/end_ref.h"
#include "gapfill/index/target_tree.h"

namespace g513 {

// Where end `end` of the lines lies.
inline void LineEndPoint(std::span<const TEntLine> lines, uint32_t end, double& x, double& y) {
    const EndRef ref = EndRefOf(end);
    const TEntLine& l = lines[ref.element];
    x = ref.end ? l.x2 : l.x1;
    y = ref.end ? l.y2 : l.y1;
}

// Every end of the lines: first those of `indexed` (line-end keys) in its order, then the rest.
// With `places_together` the rest is sorted by the bits of its places, so that the ends at one
// place come next to each other among them too.
std::vector<uint32_t> LineEndSearchOrder(const std::vector<PointTree::Item>& indexed,
                                         std::span<const TEntLine> lines, bool places_together);

// One past the last of the ends order[i], order[i + 1] ... before order[limit] that lie at the
// place of order[i].
size_t EndOfPlace(const std::vector<uint32_t>& order, size_t i, size_t limit,
                  std::span<const TEntLine> lines);

}  // namespace g513
