// SPDX-License-Identifier: MIT
// The distance the ellipse crossing scan samples, on the wide vector units of processors that
// have them (AVX2: four doubles side by side, AVX-512: eight), with the bits of
// EllipseDistanceScan's batch forms: the pipeline of EllipseDistanceScan::AtEachAngle (the
// scanned point turned and moved, its ray angle from the other centre, the other ellipse's point
// on that ray, the distance), written once over a lane type with every expression's operands and
// order kept, and the kernels of math_kernels_lanes.h. A lane whose sine, cosine or arctangent
// needs a rare path is marked, and its caller evaluates it again by the scalar forms.
//
// Internal to geometry/: each unit is compiled for its instruction set in a file of its own
// (scan_lanes_avx2.cpp, scan_lanes_avx512.cpp) and chosen at run time (WidestScanUnits).
#pragma once

#include <cstdint>

namespace g513 {

// What one scan's samples share: EllipseDistanceScan's fields.
struct ScanConstants {
    double cx1, cy1, r1, he1, cx2, cy2, r2, he2;
    bool turn1, turn2;
    double cos1, sin1, cos2, sin2;  // of the scanned tilt, and of minus the other's
};

enum class ScanUnits { sse2, avx2, avx512 };

// The widest units this processor and its system offer (SSE2 where no wider are built in).
ScanUnits WidestScanUnits();

// The most samples one call of the wide forms takes.
inline constexpr int kMostLaneSamples = 64;

// out[i] = the distance at angle t[i] (t null: with cos_t[i] and sin_t[i] given instead) for
// i < n <= kMostLaneSamples, to the bit of EllipseDistanceScan; bit i of the result set where
// out[i] must be evaluated again by the scalar forms. Only where the units exist.
uint64_t ScanDistancesAvx2(const ScanConstants& c, const double* t, const double* cos_t,
                           const double* sin_t, int n, double* out);
uint64_t ScanDistancesAvx512(const ScanConstants& c, const double* t, const double* cos_t,
                             const double* sin_t, int n, double* out);

}  // namespace g513
