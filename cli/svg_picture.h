// A picture of a gap-filling run for a person to look at: the selection thin and grey, the new
// segments thick and red (the short ones ringed), fitted to the drawing with y upwards.
#pragma once

#include <string>

#include "exchange/jgdata.h"
#include "gapfill/pass.h"

namespace g513 {

// The SVG document of the lines, circles and arcs of JG and the new segments.
std::string SvgPicture(const TJGdata& JG, const CandidateList& segments);

}  // namespace g513
