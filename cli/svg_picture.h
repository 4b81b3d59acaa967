// SPDX-License-Identifier: MIT
// A picture of a gap-filling run for a drafter to check the drawing by: the selection thin and
// grey, the ends still open ringed in blue, the new segments on top, thick and red (the short
// ones ringed), fitted to the drawing with y upwards; below it a title block with the file, the
// bounds, any further lines the caller gives, a legend of the marks with their counts and a
// scale bar in the drawing's units. Any finite coordinates give a valid picture; elements with
// an infinite or undefined value are left out.
#pragma once

#include <string>
#include <vector>

#include "exchange/jgdata.h"
#include "gapfill/open_ends/open_ends.h"
#include "gapfill/pass.h"

namespace g513 {

// What the title block names: the file and the bounds as the user gave them, the unit of the
// drawing's lengths when the file names one ("millimeters"; empty: the drawing's units), and
// further lines of text below them.
struct PictureTitle {
    std::string file;
    std::string min_text, max_text;
    std::string units;
    std::vector<std::string> extra_lines;
};

// The SVG document of the lines, circles and arcs of JG, the ends left open and the new
// segments. Its elements drawn go to `progress` (when given) as the phase of drawing.
std::string SvgPicture(const TJGdata& JG, const CandidateList& segments,
                       const std::vector<OpenEnd>& open_ends, const PictureTitle& title,
                       ProgressMeter* progress = nullptr);

// The length of the scale bar: the longest of 1, 2 or 5 times a power of ten whose bar, at
// `pixels_per_unit`, is at most `most_pixels` long. 0 when there is none to draw (a scale that
// is not a positive finite number, or lengths beyond the range of doubles).
double ScaleBarLength(double pixels_per_unit, double most_pixels);

}  // namespace g513
