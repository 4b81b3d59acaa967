// SPDX-License-Identifier: MIT
// The scaling and the placement rule of the dialog window, in integers only.
#include "app/window_geometry.h"

#include <algorithm>
#include <limits>

namespace g513::app {
namespace {

bool Meet(const PixelRect& a, const PixelRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// How far apart two rectangles lie, squared; 0 where they meet or touch.
int64_t SquaredGap(const PixelRect& a, const PixelRect& b) {
    const int64_t dx = std::max<int64_t>({0, int64_t{b.left} - a.right, int64_t{a.left} - b.right});
    const int64_t dy = std::max<int64_t>({0, int64_t{b.top} - a.bottom, int64_t{a.top} - b.bottom});
    return dx * dx + dy * dy;
}

// The start of a span of `length` moved the shortest way into [low, high); at `low` when it is
// longer than that.
int32_t MovedInto(int32_t start, int32_t length, int32_t low, int32_t high) {
    return std::max(low, std::min(start, high - length));
}

}  // namespace

int32_t ScaleToDpi(int32_t length, uint32_t dpi) {
    const int64_t product = int64_t{length} * dpi;
    constexpr int64_t half = kLayoutDpi / 2;
    const int64_t scaled =
        product >= 0 ? (product + half) / kLayoutDpi : -((-product + half) / kLayoutDpi);
    return static_cast<int32_t>(scaled);
}

PixelRect ScaleToDpi(PixelRect rect, uint32_t dpi) {
    return {ScaleToDpi(rect.left, dpi), ScaleToDpi(rect.top, dpi), ScaleToDpi(rect.right, dpi),
            ScaleToDpi(rect.bottom, dpi)};
}

PixelRect KeepOnScreen(PixelRect window, std::span<const PixelRect> work_areas) {
    const PixelRect* nearest = nullptr;
    int64_t nearest_gap = std::numeric_limits<int64_t>::max();
    for (const PixelRect& area : work_areas) {
        if (Meet(window, area)) return window;
        const int64_t gap = SquaredGap(window, area);
        if (gap < nearest_gap) {
            nearest = &area;
            nearest_gap = gap;
        }
    }
    if (nearest == nullptr) return window;
    const int32_t left = MovedInto(window.left, window.Width(), nearest->left, nearest->right);
    const int32_t top = MovedInto(window.top, window.Height(), nearest->top, nearest->bottom);
    return Box(left, top, window.Width(), window.Height());
}

}  // namespace g513::app
