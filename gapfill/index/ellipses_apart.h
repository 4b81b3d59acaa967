// SPDX-License-Identifier: MIT
// A certificate that two whole ellipses stay apart: then the numerical crossing search, which
// reports only points where its distance falls below 1e-10, can report nothing, and the arc-end
// search skips it. Separated ellipses are the search's most expensive case: near a minimum of
// their distance that is well above zero the sampled distance is flat under its rounding noise,
// and the refinement branches at every level, up to its limit of thousands of entries.
#pragma once

#include "geometry/ellipse.h"

namespace g513 {

// True only when every point of one ellipse is provably farther from the other ellipse than the
// crossing search's resolution plus its rounding and ignored tiny tilts, so that it finds no
// crossing. False when that cannot be shown cheaply: the caller then runs the search.
//
// How: in the frame where the first ellipse is the unit circle, the second is
// g(s) = c + M (cos s, sin s). The curves are apart by eta there when |g| >= 1 + eta everywhere
// (the second outside the first, or around it) or |g| <= 1 - eta everywhere (inside). |g| is
// Lipschitz with a constant at most the Frobenius norm of M, so a sample at the middle of an
// interval of half-width w bounds |g| on it within L w; intervals are halved until every one is
// decided, or a sample itself breaks the bound, or the budget of samples runs out. Distances in
// the unit-circle frame are at most those of the drawing divided by the first ellipse's smaller
// semi-axis, so eta is the required separation divided by it.
bool EllipsesApart(const Ellipse& first, const Ellipse& second);

}  // namespace g513
