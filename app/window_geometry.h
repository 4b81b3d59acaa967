// SPDX-License-Identifier: MIT
// The dialog window's geometry that needs no window system: the layout's rectangles, drawn in
// pixels at 96 dots per inch, scaled to the density of the screen the window is on; and where a
// window opens whose remembered place lies off every screen.
#pragma once

#include <cstdint>
#include <span>

namespace g513::app {

// The density the layout is drawn at: its positions and sizes are pixels at 96 dots per inch.
constexpr uint32_t kLayoutDpi = 96;

// A rectangle in pixels, from its left and top edges to just past its right and bottom ones.
struct PixelRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const PixelRect&) const = default;
};

// A rectangle given by its corner and size, as a layout names it.
constexpr PixelRect Box(int32_t left, int32_t top, int32_t width, int32_t height) {
    return {left, top, left + width, top + height};
}

// A length of the layout as it measures at `dpi`: rounded to the nearest pixel, halves away from
// zero, as the system rounds its own scaling.
int32_t ScaleToDpi(int32_t length, uint32_t dpi);

// A rectangle of the layout at `dpi`, scaled edge by edge: controls that touch at 96 DPI touch at
// every density, and each edge is within half a pixel of its exact place.
PixelRect ScaleToDpi(PixelRect rect, uint32_t dpi);

// Where a window at `window` opens, given the work areas of the monitors attached: where it is
// when it meets one of them; otherwise moved the shortest way into the work area nearest to it,
// whole where it fits and by its top-left corner where it does not. A place remembered on a
// monitor since detached, or from a larger screen, thus still opens on screen. Without any work
// area the window stays where it is.
PixelRect KeepOnScreen(PixelRect window, std::span<const PixelRect> work_areas);

}  // namespace g513::app
