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

}  // namespace g513
