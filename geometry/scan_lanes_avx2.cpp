// SPDX-License-Identifier: MIT
// The scan's distances on AVX2: four doubles to a register (see scan_lanes.h). Compiled with
// -mavx2 alone (no fused multiply-add), and run only where WidestScanUnits finds the units.
#include <immintrin.h>

#include <cstdint>

#include "geometry/math_kernels_lanes.h"
#include "geometry/scan_lanes.h"

namespace g513::kernels {
namespace {

struct Four {
    __m256d v;
    Four() : v(_mm256_setzero_pd()) {}
    Four(__m256d x) : v(x) {}
    Four(double x) : v(_mm256_set1_pd(x)) {}
};
struct FourBits {
    __m256i v;
};
using FourMask = Four;  // all ones or all zeros per lane

Four operator+(Four a, Four b) {
    return _mm256_add_pd(a.v, b.v);
}
Four operator-(Four a, Four b) {
    return _mm256_sub_pd(a.v, b.v);
}
Four operator*(Four a, Four b) {
    return _mm256_mul_pd(a.v, b.v);
}
Four operator/(Four a, Four b) {
    return _mm256_div_pd(a.v, b.v);
}
Four operator-(Four a) {
    return _mm256_xor_pd(a.v, _mm256_set1_pd(-0.0));
}
Four Select(FourMask m, Four a, Four b) {
    return _mm256_or_pd(_mm256_and_pd(m.v, a.v), _mm256_andnot_pd(m.v, b.v));
}
Four FlipSign(Four v, FourBits sign) {
    return _mm256_xor_pd(v.v, _mm256_castsi256_pd(sign.v));
}
FourBits LowBits(Four v) {
    return {_mm256_castpd_si256(v.v)};
}
FourMask Odd(FourBits k) {
    const __m256i bit = _mm256_and_si256(k.v, _mm256_set1_epi64x(1));
    return _mm256_castsi256_pd(_mm256_sub_epi64(_mm256_setzero_si256(), bit));
}
FourBits QuarterSign(FourBits k) {
    return {_mm256_and_si256(_mm256_slli_epi64(k.v, 62), _mm256_set1_epi64x(INT64_MIN))};
}
FourBits operator+(FourBits a, uint64_t b) {
    return {_mm256_add_epi64(a.v, _mm256_set1_epi64x(static_cast<int64_t>(b)))};
}
FourBits SignOf(Four v) {
    return {_mm256_and_si256(_mm256_castpd_si256(v.v), _mm256_set1_epi64x(INT64_MIN))};
}
FourBits MaskSign(FourMask m) {
    return {_mm256_and_si256(_mm256_castpd_si256(m.v), _mm256_set1_epi64x(INT64_MIN))};
}
FourBits operator^(FourBits a, FourBits b) {
    return {_mm256_xor_si256(a.v, b.v)};
}
Four Abs(Four v) {
    return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v.v);
}
FourMask Greater(Four a, Four b) {
    return _mm256_cmp_pd(a.v, b.v, _CMP_GT_OQ);
}
// The same choice as the scalar Max and Min, also for NaN and zeros: maxpd(a, b) is
// a > b ? a : b, and minpd(b, a) is b < a ? b : a.
Four Max(Four a, Four b) {
    return _mm256_max_pd(a.v, b.v);
}
Four Min(Four a, Four b) {
    return _mm256_min_pd(b.v, a.v);
}
Four TableAt(const double* table, FourBits index) {
    return _mm256_i64gather_pd(table, _mm256_and_si256(index.v, _mm256_set1_epi64x(31)), 8);
}

struct FourLanes {
    using V = Four;
    using Mask = FourMask;
    static constexpr int kWidth = 4;
    static V Load(const double* p) { return _mm256_load_pd(p); }
    static void Store(double* p, V v) { _mm256_store_pd(p, v.v); }
    static Mask Less(V a, V b) { return _mm256_cmp_pd(a.v, b.v, _CMP_LT_OQ); }
    static Mask LessEqual(V a, V b) { return _mm256_cmp_pd(a.v, b.v, _CMP_LE_OQ); }
    static Mask Equal(V a, V b) { return _mm256_cmp_pd(a.v, b.v, _CMP_EQ_OQ); }
    static Mask And(Mask a, Mask b) { return _mm256_and_pd(a.v, b.v); }
    static Mask Or(Mask a, Mask b) { return _mm256_or_pd(a.v, b.v); }
    static Mask Not(Mask a) {
        return _mm256_xor_pd(a.v, _mm256_castsi256_pd(_mm256_set1_epi64x(-1)));
    }
    static Mask None() { return _mm256_setzero_pd(); }
    static V Sqrt(V v) { return _mm256_sqrt_pd(v.v); }
    static uint64_t RareBits(Mask m) { return static_cast<uint64_t>(_mm256_movemask_pd(m.v)); }
};

}  // namespace
}  // namespace g513::kernels

#include "geometry/scan_lanes_pipeline.h"

namespace g513 {

uint64_t ScanDistancesAvx2(const ScanConstants& c, const double* t, const double* cos_t,
                           const double* sin_t, int n, double* out) {
    return kernels::ScanDistancesWith<kernels::FourLanes>(c, t, cos_t, sin_t, n, out);
}

}  // namespace g513
