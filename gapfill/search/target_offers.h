// SPDX-License-Identifier: MIT
// What each element of the selection offers to a searched end, worked out one way for every
// search: whether it is a target at all, the end points of an open arc, and the crossings of the
// searched line or arc with a circle or a closed arc. The literal search and the indexed one both
// take their points from here, so that their distances agree to the bit.
#pragma once

#include "exchange/records.h"
#include "gapfill/element_geometry.h"
#include "geometry/crossings.h"
#include "geometry/ellipse.h"

namespace g513 {

// An element marked as never a target offers nothing, but is still searched from.
inline bool IsGapTarget(const TEntAttr& att) {
    return (att.Attr & kAttrNotTarget) == 0;
}

// Whether the line crossing takes a closed arc of this flatness for a circle: within kNoLength
// of 1. The curve indexes mark such curves round, for the bound that only holds for circles.
bool CrossedAsCircle(double flatness);

// The crossings of the infinite line through (x1, y1) and (x2, y2) with a circle, or with a
// closed arc: a touching line offers its one point once. A flatness within kNoLength of 1 is a
// circle; a flatness of exactly 0 has no curve to cross.
Crossings LineCrossings(double x1, double y1, double x2, double y2, const TEntCircle& c);
Crossings LineCrossings(double x1, double y1, double x2, double y2, const TEntArc& closed);

// The ellipses whose crossings an arc's search offers: the searched arc with its own tilt folded
// before conversion, a target with its tilt converted as stored.
Ellipse SearchedArcEllipse(const TEntArc& a);
Ellipse TargetEllipse(const TEntCircle& c);
Ellipse TargetEllipse(const TEntArc& a);

}  // namespace g513
