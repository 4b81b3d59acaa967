// SPDX-License-Identifier: MIT
// A lower bound of the distance from a point of one annulus to the points that two annuli share.
// The arc-end search uses it to skip crossings of two ellipses (each within its annulus: between
// its smaller and larger semi-axis from its centre, widened by the routines' tolerances) that
// cannot come near the searched arc end, before paying for the numerical crossing search.
#pragma once

namespace g513 {

struct Annulus {
    double cx, cy;
    double inner, outer;  // radii, tolerances included
};

// For X = (x, y) and every point P with inner <= |P - centre| <= outer for both annuli, a value
// at most |X - P| (the computed distance included); +infinity when the annuli share no point.
// Where the geometry is too ill-conditioned to tell, it gives 0.
//
// Why: with the first centre at the origin and the second at (D, 0), a point P at distance rho1
// and rho2 from the centres has cos(phi) = (rho1^2 + D^2 - rho2^2) / (2 rho1 D) for its angle
// phi; over the two radius ranges phi fills [lo, hi] and its mirror. For X at distance rhoX and
// angle psi, |X - P|^2 = (rhoX - rho1)^2 + 4 rhoX rho1 sin^2((phi - psi) / 2), at least
// 4 rhoX inner1 sin^2(delta / 2) with delta the angular gap between psi and the angle ranges.
// The angles are widened for the rounding of acos near +-1 and the result shrunk slightly.
double SharedPointDistanceBound(double x, double y, const Annulus& first, const Annulus& second);

}  // namespace g513
