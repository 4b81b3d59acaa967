// SPDX-License-Identifier: MIT
// The dialog's geometry without a window system: the layout scaled to each screen density, and
// where a window opens whose remembered place lies off every monitor.
#include "app/window_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace g513::app {
namespace {

// Each expected value is length × dpi / 96, so 13 at 144 is 19.5 and becomes 20. The mirrored -13
// must give -20, where adding a half and rounding down would give -19.
TEST(ScaleToDpi, RoundsLengthsToTheNearestPixelHalvesAwayFromZero) {
    struct Case {
        int32_t length;
        uint32_t dpi;
        int32_t scaled;
    };
    for (const Case& c :
         {Case{13, 96, 13}, Case{13, 120, 16}, Case{13, 144, 20}, Case{13, 192, 26},
          Case{-13, 144, -20}, Case{0, 144, 0}, Case{310, 120, 388}, Case{1, 72, 1}, Case{2, 72, 2},
          Case{3, 72, 2}, Case{143, 168, 250}, Case{-32768, 480, -163840}}) {
        EXPECT_EQ(ScaleToDpi(c.length, c.dpi), c.scaled) << c.length << " at " << c.dpi;
    }
}

// Edges scaled each on their own keep neighbours touching: the panels meet at every density.
TEST(ScaleToDpi, ScalesRectanglesEdgeByEdgeSoThatNeighboursStillTouch) {
    // Box takes left, top, width and height, while PixelRect lists the four edges: right is (8 +
    // 143) × 1.5 = 226.5, rounded to 227, and bottom is 28 × 1.5 = 42.
    EXPECT_EQ(ScaleToDpi(Box(8, 12, 143, 16), 144), (PixelRect{12, 18, 227, 42}));
    for (uint32_t dpi = 72; dpi <= 480; ++dpi) {
        const PixelRect panel1 = ScaleToDpi(Box(0, 0, 310, 127), dpi);
        const PixelRect panel2 = ScaleToDpi(Box(0, 127, 310, 41), dpi);
        // Both sides scale the same edge, 127. Rounding the heights separately would break the
        // stack: at 144 dpi they give 191 + 62 = 253, but the full 168 scales to 252.
        ASSERT_EQ(panel1.bottom, panel2.top) << dpi;
        ASSERT_EQ(panel2.bottom, ScaleToDpi(168, dpi)) << dpi;
        const PixelRect label = ScaleToDpi(Box(8, 12, 143, 16), dpi);
        const double exact = (8 + 143) * dpi / 96.0;
        // The bound includes 0.5 because exact halves occur, such as 226.5 at 144 dpi.
        ASSERT_LE(std::abs(label.right - exact), 0.5) << dpi;
    }
}

TEST(KeepOnScreen, MovesOnlyAWindowThatMeetsNoWorkArea) {
    const PixelRect laptop = Box(0, 0, 1920, 1040);
    const PixelRect right_monitor = Box(1920, 0, 2560, 1400);
    // Coordinates left of the main monitor are negative and valid, so a window beyond this one
    // must stop at -1280, not at 0.
    const PixelRect left_monitor = Box(-1280, 0, 1280, 984);
    struct Case {
        const char* what;
        std::vector<PixelRect> areas;
        PixelRect window;
        PixelRect opens;
    };
    // A moved window keeps its size and goes just inside the nearest area: 1920 - 326 = 1594, or
    // 1040 - 207 = 833 from below. Right and bottom edges are exclusive, so a window starting at
    // 1920 does not meet the laptop. One too large for the area aligns with its left and top, and
    // without areas nothing moves.
    const std::vector<Case> cases = {
        {"inside", {laptop}, Box(50, 50, 326, 207), Box(50, 50, 326, 207)},
        {"partly off the right edge", {laptop}, Box(1800, 900, 326, 207), Box(1800, 900, 326, 207)},
        {"off the right of the only monitor",
         {laptop},
         Box(2500, 300, 326, 207),
         Box(1594, 300, 326, 207)},
        {"off above and left", {laptop}, Box(-5000, -3000, 326, 207), Box(0, 0, 326, 207)},
        {"touching the edge without meeting it",
         {laptop},
         Box(1920, 10, 326, 207),
         Box(1594, 10, 326, 207)},
        {"on a second monitor",
         {laptop, right_monitor},
         Box(3000, 1200, 326, 207),
         Box(3000, 1200, 326, 207)},
        {"beyond the second monitor",
         {laptop, right_monitor},
         Box(5000, 100, 326, 207),
         Box(4154, 100, 326, 207)},
        {"below both monitors, nearer the laptop",
         {laptop, right_monitor},
         Box(100, 3000, 326, 207),
         Box(100, 833, 326, 207)},
        {"beyond a monitor left of the main one",
         {laptop, left_monitor},
         Box(-3000, 200, 326, 207),
         Box(-1280, 200, 326, 207)},
        {"larger than the work area",
         {Box(0, 0, 200, 150)},
         Box(900, 900, 326, 207),
         Box(0, 0, 326, 207)},
        {"no monitor known", {}, Box(5000, 5000, 326, 207), Box(5000, 5000, 326, 207)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeepOnScreen(c.window, c.areas), c.opens) << c.what;
    }
}

}  // namespace
}  // namespace g513::app
