// SPDX-License-Identifier: MIT
// The scan's distances on AVX-512: eight doubles to a register (see scan_lanes.h). Compiled
// with -mavx512f alone, and run only where WidestScanUnits finds the units.
#include <immintrin.h>

#include <cstdint>

#include "geometry/math_kernels_lanes.h"
#include "geometry/scan_lanes.h"

namespace g513::kernels {
namespace {

struct Eight {
    __m512d v;
    Eight() : v(_mm512_setzero_pd()) {}
    Eight(__m512d x) : v(x) {}
    Eight(double x) : v(_mm512_set1_pd(x)) {}
};
struct EightBits {
    __m512i v;
};
// A class of its own, not the bare __mmask8, so that the kernels' templates find its
// operations by the type of their arguments.
struct EightMask {
    __mmask8 m;
};

__m512i AsBits(__m512d v) {
    return _mm512_castpd_si512(v);
}
__m512d AsDoubles(__m512i v) {
    return _mm512_castsi512_pd(v);
}

Eight operator+(Eight a, Eight b) {
    return _mm512_add_pd(a.v, b.v);
}
Eight operator-(Eight a, Eight b) {
    return _mm512_sub_pd(a.v, b.v);
}
Eight operator*(Eight a, Eight b) {
    return _mm512_mul_pd(a.v, b.v);
}
Eight operator/(Eight a, Eight b) {
    return _mm512_div_pd(a.v, b.v);
}
Eight operator-(Eight a) {
    return AsDoubles(_mm512_xor_si512(AsBits(a.v), _mm512_set1_epi64(INT64_MIN)));
}
Eight Select(EightMask m, Eight a, Eight b) {
    return _mm512_mask_blend_pd(m.m, b.v, a.v);
}
Eight FlipSign(Eight v, EightBits sign) {
    return AsDoubles(_mm512_xor_si512(AsBits(v.v), sign.v));
}
EightBits LowBits(Eight v) {
    return {AsBits(v.v)};
}
EightMask Odd(EightBits k) {
    return {_mm512_test_epi64_mask(k.v, _mm512_set1_epi64(1))};
}
EightBits QuarterSign(EightBits k) {
    return {_mm512_and_si512(_mm512_slli_epi64(k.v, 62), _mm512_set1_epi64(INT64_MIN))};
}
EightBits operator+(EightBits a, uint64_t b) {
    return {_mm512_add_epi64(a.v, _mm512_set1_epi64(static_cast<int64_t>(b)))};
}
EightBits SignOf(Eight v) {
    return {_mm512_and_si512(AsBits(v.v), _mm512_set1_epi64(INT64_MIN))};
}
EightBits MaskSign(EightMask m) {
    return {_mm512_maskz_mov_epi64(m.m, _mm512_set1_epi64(INT64_MIN))};
}
EightBits operator^(EightBits a, EightBits b) {
    return {_mm512_xor_si512(a.v, b.v)};
}
Eight Abs(Eight v) {
    return AsDoubles(_mm512_and_si512(AsBits(v.v), _mm512_set1_epi64(INT64_MAX)));
}
EightMask Greater(Eight a, Eight b) {
    return {_mm512_cmp_pd_mask(a.v, b.v, _CMP_GT_OQ)};
}
// The same choice as the scalar Max and Min, also for NaN and zeros: maxpd(a, b) is
// a > b ? a : b, and minpd(b, a) is b < a ? b : a.
Eight Max(Eight a, Eight b) {
    return _mm512_max_pd(a.v, b.v);
}
Eight Min(Eight a, Eight b) {
    return _mm512_min_pd(b.v, a.v);
}
Eight TableAt(const double* table, EightBits index) {
    return _mm512_i64gather_pd(_mm512_and_si512(index.v, _mm512_set1_epi64(31)), table, 8);
}

struct EightLanes {
    using V = Eight;
    using Mask = EightMask;
    static constexpr int kWidth = 8;
    static V Load(const double* p) { return _mm512_load_pd(p); }
    static void Store(double* p, V v) { _mm512_store_pd(p, v.v); }
    static Mask Less(V a, V b) { return {_mm512_cmp_pd_mask(a.v, b.v, _CMP_LT_OQ)}; }
    static Mask LessEqual(V a, V b) { return {_mm512_cmp_pd_mask(a.v, b.v, _CMP_LE_OQ)}; }
    static Mask Equal(V a, V b) { return {_mm512_cmp_pd_mask(a.v, b.v, _CMP_EQ_OQ)}; }
    static Mask And(Mask a, Mask b) { return {static_cast<__mmask8>(a.m & b.m)}; }
    static Mask Or(Mask a, Mask b) { return {static_cast<__mmask8>(a.m | b.m)}; }
    static Mask Not(Mask a) { return {static_cast<__mmask8>(~a.m)}; }
    static Mask None() { return {0}; }
    static V Sqrt(V v) { return _mm512_sqrt_pd(v.v); }
    static uint64_t RareBits(Mask m) { return m.m; }
};

}  // namespace
}  // namespace g513::kernels

#include "geometry/scan_lanes_pipeline.h"

namespace g513 {

uint64_t ScanDistancesAvx512(const ScanConstants& c, const double* t, const double* cos_t,
                             const double* sin_t, int n, double* out) {
    return kernels::ScanDistancesWith<kernels::EightLanes>(c, t, cos_t, sin_t, n, out);
}

}  // namespace g513
