// SPDX-License-Identifier: MIT
// The tolerances of the geometry and the gap search, each named once with what it guards. The
// values are part of the results: the searches compare distances to the last bit, so a changed
// value changes which targets are found.
#pragma once

namespace g513 {

// The host's smallest length. Two coordinates nearer than this are one; a length, radius or
// flatness at or below it is none; a flatness this near 1 is a circle; a direction this near
// the x axis, or an angle this near a whole turn, snaps to it; the ellipse crossing search
// reports the points where its distance falls below it; and the longest gap must exceed the
// shortest by more than it.
inline constexpr double kNoLength = 1e-10;

// Rounding at a value's magnitude: a margin of this times (1 + the magnitude) covers the
// rounding of the few operations that compute a coordinate there, so that a box or a ring
// widened by it holds every point the exact arithmetic would put inside.
inline constexpr double kRoundingMargin = 1e-12;

// The caution of a pruning test: a limit widened by this much, relative to its size, only makes
// an index visit more, never skip a target the literal search would offer, however the distance
// it bounds is rounded.
inline constexpr double kPruneSlack = 1e-9;

// The resolution of the ellipse crossing search, relative to the size of the two ellipses and
// their distance from the origin: points farther apart than this, plus rounding, are never
// reported as a crossing.
inline constexpr double kCrossingResolution = 1e-9;

// A vector shorter than this in both coordinates has no direction: VectorAngle gives it 0.
inline constexpr double kNullVector = 1e-14;

// A tilt at or below this turns no point of the ellipse crossing search's scanned curve where it
// reports a crossing's place, whereas its distance scan skips the turn below kNoLength already:
// the place is an answer to the bit, the scan only finds where to look.
inline constexpr double kUntiltedPlace = 1e-14;

// The rounding of the cosine in the crossing bound of two rings: relative to its largest term,
// and absolute, for the few operations that compute it from the rings' sizes.
inline constexpr double kCosineRoundingRelative = 4e-15;
inline constexpr double kCosineRoundingAbsolute = 1e-15;

// Slack on both gap bounds, and the length at or below which a found gap gets no segment. An
// absolute length, unlike kRoundingMargin's relative one, since the bounds are the user's.
inline constexpr double kGapSlack = 1e-12;

// The reach of a grid search, widened by this much relative to its size, so that the rounding of
// the cells' own arithmetic (a division by the cell's size) never leaves out a cell that a target
// can lie in. Far coarser than kPruneSlack: a cell too many costs little.
inline constexpr double kCellReachSlack = 1e-6;

// The relative slack of a k-d tree's bounds on the distances of the offers below a node: the
// box's distance, computed like Distance, bounds each of its points' for any sound Distance.
inline constexpr double kTreeBoundSlack = 1e-14;

// The relative slack of the bound on the distances from an end to a line's crossings with the
// rings of circles about one centre: covers the rounding of the crossing routines on the ring.
inline constexpr double kLineCrossingSlack = 1e-12;

// Beyond this magnitude of a coordinate or size the crossing routines may overflow and the rings'
// margins would not hold, so such curves and sources are not indexed (each search visits them).
inline constexpr double kIndexedMagnitude = 1e30;
// The same for a flatness below this: the curve is too flat for the rings' margins.
inline constexpr double kIndexedFlattest = 1e-30;

}  // namespace g513
