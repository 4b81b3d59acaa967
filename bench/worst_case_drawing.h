// SPDX-License-Identifier: MIT
// Drawings of the shapes that make a gap search's cost grow fastest: many targets at exactly or
// nearly the same distance from an end, coincident ends, identical elements, and curves whose
// boxes all hold the end though few of them pass within the longest gap. The benchmark times
// them at growing sizes; the tests compare the searches on small ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exchange/jgdata.h"

namespace g513::bench {

enum class WorstShape {
    stacked_lines,  // one short line drawn over and over
    copied_line,    // one line copied, both of its ends within reach of each other
    star,           // spokes of one length from one hub
    hubs,           // twenty stars side by side
    rings,          // circles about one centre, radii 1, 2, 3 ..., short lines between them
    close_rings,    // circles about one centre 1e-3 apart, short lines among them
    one_circle,     // one circle drawn over and over, radial lines ending near it
    wheel,          // rings with spokes from their centre through them
    arcs_in_rings,  // open arcs between circles about one centre, all with that centre
    circle_copies,  // one circle drawn over and over, short lines inside it
    arc_copies,     // one arc drawn over and over, chords from it to where it is missing
};

struct WorstCase {
    WorstShape shape;
    const char* name;
    double ll1, ll2;  // the bounds that bring the shape's many targets within reach
};

// Every shape with the bounds it is timed at.
const std::vector<WorstCase>& WorstCases();

// Appends the shape with about `elements` lines, circles and arcs to JG's tables. A nonzero
// `variant` changes details the shape's cost does not depend on, so that tests see more cases:
// where it starts, spokes to lattice points at exactly equal distances from the hub, some
// elements drawn twice, flattened closed arcs among the circles, excluded elements.
void FillWorstCase(TJGdata& JG, WorstShape shape, int32_t elements, uint32_t variant = 0);

}  // namespace g513::bench
