// SPDX-License-Identifier: MIT
// The sweep of an arc record, by which the searches tell closed arcs (whole circles and whole
// flattened circles, searched by crossing) from open ones (searched by their end points).
#pragma once

namespace g513 {

// Sweep in degrees from the folded start angle to the folded end angle, in (0, 360); 0 when the
// two agree within 1e-10 or lie a whole turn apart.
double ArcSweep(double sa, double ea);

bool IsClosedArc(double sa, double ea);

}  // namespace g513
