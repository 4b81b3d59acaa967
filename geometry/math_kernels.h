// SPDX-License-Identifier: MIT
// The program's own sines, cosines, arctangents and hypotenuses. Their last bits decide ties in
// the gap search, so they must be the same on every platform: the same source is compiled into
// every build, with no fused multiply-add, a fixed order of operations and no call into the
// platform's mathematical library (square roots are IEEE operations, correctly rounded
// everywhere). Coefficients and constants come from math_kernels_fit.py beside the source.
//
// Accuracy, measured against correctly rounded values (tests/geometry/math_kernels_test.cpp;
// largest errors seen over millions of arguments of every range):
//   Sin, Cos, SinCos  every finite double; within 1 ulp (largest seen 0.73 ulp). Arguments of
//                     2^20 and beyond are reduced exactly modulo pi/2 with 2/pi to 1,280 bits.
//                     inf and NaN give NaN; Sin keeps the sign of a zero.
//   Atan2(y, x)       every pair of doubles; within 1 ulp (largest seen 0.51 ulp); zeros,
//                     infinities and NaN as the C library defines them (atan2(+-0, -0) = +-pi,
//                     atan2(+-inf, -inf) = +-3pi/4, ...).
//   Hypot(x, y)       every pair; within 1 ulp (largest seen 0.50 ulp, 0.71 for subnormal
//                     results); no intermediate overflow or underflow; an infinity wins over NaN.
//   Acos(c)           |c| <= 1; within 3 ulp (largest seen 2.06 ulp); NaN beyond. It serves
//                     bounds that carry their own margins, never a coordinate.
// The batch forms give, lane by lane, the bits of the scalar forms.
#pragma once

namespace g513::kernels {

double Sin(double x);
double Cos(double x);
// sin(x) and cos(x) together, each with the bits of Sin(x) and Cos(x).
void SinCos(double x, double& sin_x, double& cos_x);
double Atan2(double y, double x);
double Hypot(double x, double y);
double Acos(double c);

// sin_x[i], cos_x[i] = SinCos(x[i]) for i < n, evaluated two at a time with SSE2 (every x86-64
// processor has it); arguments beyond 2^20, inf and NaN take the scalar path.
void SinCosEach(const double* x, int n, double* sin_x, double* cos_x);
// out[i] = Atan2(y[i], x[i]) for i < n, the same way.
void Atan2Each(const double* y, const double* x, int n, double* out);

}  // namespace g513::kernels
