// SPDX-License-Identifier: MIT
// The order of the line-end search; see line_end_order.h.
#include "gapfill/search/line_end_order.h"

#include <algorithm>
#include <array>
#include <bit>

#include "platform/platform.h"

namespace g513 {

// The ends of `indexed` come first and keep their positions, so order[i] is the end of indexed[i];
// the indexed search relies on this when it takes an end's place from the index's copy.
std::vector<uint32_t> LineEndSearchOrder(const std::vector<PointTree::Item>& indexed,
                                         std::span<const TEntLine> lines, bool places_together) {
    const size_t ends = EndsOf(lines.size());
    std::vector<uint32_t> order;
    platform::ReserveInHugePages(order, ends);
    std::vector<bool> ordered(ends, false);
    for (const PointTree::Item& item : indexed) {
        // The lowest bit of a key says which end of the line it is.
        const size_t end =
            EndNumber(static_cast<size_t>(KeyIndex(item.key)), static_cast<int>(item.key & 1));
        order.push_back(static_cast<uint32_t>(end));
        ordered[end] = true;
    }
    // Sorting may only start here: moving an earlier entry would break the match with `indexed`.
    const size_t first_rest = order.size();
    for (size_t end = 0; end < ends; ++end) {
        if (!ordered[end]) order.push_back(static_cast<uint32_t>(end));
    }
    if (places_together) {
        auto place_bits = [&](uint32_t end) {
            double x, y;
            LineEndPoint(lines, end, x, y);
            return std::array{std::bit_cast<uint64_t>(x), std::bit_cast<uint64_t>(y),
                              uint64_t{end}};
        };
        // Comparing bits orders undefined places too, which std::sort could not handle as doubles;
        // the end number breaks ties.
        std::sort(order.begin() + first_rest, order.end(),
                  [&](uint32_t a, uint32_t b) { return place_bits(a) < place_bits(b); });
    }
    return order;
}

// Gives at least i + 1. Places A, A, B searched from 0 give 2, or 1 with a limit of 1. An
// undefined place equals nothing, itself included, so such an end stands alone.
size_t EndOfPlace(const std::vector<uint32_t>& order, size_t i, size_t limit,
                  std::span<const TEntLine> lines) {
    double x, y, nx, ny;
    LineEndPoint(lines, order[i], x, y);
    size_t next = i + 1;
    for (; next < limit; ++next) {
        LineEndPoint(lines, order[next], nx, ny);
        if (nx != x || ny != y) break;
    }
    return next;
}

}  // namespace g513
