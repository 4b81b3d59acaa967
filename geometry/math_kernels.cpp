// SPDX-License-Identifier: MIT
// The program's own sines, cosines, arctangents and hypotenuses; see math_kernels.h.
//
// The kernels are written once, over a lane type (geometry/math_kernels_lanes.h): `double` for
// the scalar form and `Pair` (two doubles in an SSE2 register, here) for the batch form. Lanes
// that need a rare path (huge arguments, inf, NaN, extreme ratios) are done again by the scalar
// form, whose rare paths live here.
#include "geometry/math_kernels.h"

#include <bit>
#include <cstdint>
#include <iterator>
#include <limits>

#include "geometry/math_kernels_lanes.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define G513_KERNELS_SSE2 1
#endif

namespace g513::kernels {

namespace {

#ifdef G513_KERNELS_SSE2
struct Pair {
    __m128d v;
    Pair() : v(_mm_setzero_pd()) {}
    Pair(__m128d x) : v(x) {}
    Pair(double x) : v(_mm_set1_pd(x)) {}
};
struct PairBits {
    __m128i v;
};
using Mask2 = Pair;  // all ones or all zeros per lane

Pair operator+(Pair a, Pair b) {
    return _mm_add_pd(a.v, b.v);
}
Pair operator-(Pair a, Pair b) {
    return _mm_sub_pd(a.v, b.v);
}
Pair operator*(Pair a, Pair b) {
    return _mm_mul_pd(a.v, b.v);
}
Pair operator/(Pair a, Pair b) {
    return _mm_div_pd(a.v, b.v);
}
Pair operator-(Pair a) {
    return _mm_xor_pd(a.v, _mm_set1_pd(-0.0));
}
Pair Select(Pair m, Pair a, Pair b) {
    return _mm_or_pd(_mm_and_pd(m.v, a.v), _mm_andnot_pd(m.v, b.v));
}
Pair FlipSign(Pair v, PairBits sign) {
    return _mm_xor_pd(v.v, _mm_castsi128_pd(sign.v));
}
PairBits LowBits(Pair v) {
    return {_mm_castpd_si128(v.v)};
}
Pair Odd(PairBits k) {
    const __m128i bit = _mm_and_si128(k.v, _mm_set1_epi64x(1));
    return _mm_castsi128_pd(_mm_sub_epi64(_mm_setzero_si128(), bit));
}
PairBits QuarterSign(PairBits k) {
    return {_mm_and_si128(_mm_slli_epi64(k.v, 62), _mm_set1_epi64x(INT64_MIN))};
}
PairBits operator+(PairBits a, uint64_t b) {
    return {_mm_add_epi64(a.v, _mm_set1_epi64x(static_cast<int64_t>(b)))};
}
PairBits SignOf(Pair v) {
    return {_mm_and_si128(_mm_castpd_si128(v.v), _mm_set1_epi64x(INT64_MIN))};
}
PairBits MaskSign(Mask2 m) {
    return {_mm_and_si128(_mm_castpd_si128(m.v), _mm_set1_epi64x(INT64_MIN))};
}
PairBits operator^(PairBits a, PairBits b) {
    return {_mm_xor_si128(a.v, b.v)};
}
Pair Abs(Pair v) {
    return _mm_andnot_pd(_mm_set1_pd(-0.0), v.v);
}
Pair Greater(Pair a, Pair b) {
    return _mm_cmpgt_pd(a.v, b.v);
}
// The same choice as the scalar Max and Min, also for NaN and zeros: maxpd(a, b) is
// a > b ? a : b, and minpd(b, a) is b < a ? b : a.
Pair Max(Pair a, Pair b) {
    return _mm_max_pd(a.v, b.v);
}
Pair Min(Pair a, Pair b) {
    return _mm_min_pd(b.v, a.v);
}
Pair TableAt(const double* table, PairBits index) {
    const int i0 = _mm_cvtsi128_si32(index.v) & 31;
    const int i1 = _mm_cvtsi128_si32(_mm_unpackhi_epi64(index.v, index.v)) & 31;
    return _mm_set_pd(table[i1], table[i0]);
}

// Two pairs side by side: each operation is issued for both, so that two independent chains of
// dependent operations interleave and the processor has work while one chain waits.
struct Quad {
    Pair lo, hi;
    Quad() = default;
    Quad(Pair l, Pair h) : lo(l), hi(h) {}
    Quad(double x) : lo(x), hi(x) {}
};
struct QuadBits {
    PairBits lo, hi;
};

Quad operator+(Quad a, Quad b) {
    return {a.lo + b.lo, a.hi + b.hi};
}
Quad operator-(Quad a, Quad b) {
    return {a.lo - b.lo, a.hi - b.hi};
}
Quad operator*(Quad a, Quad b) {
    return {a.lo * b.lo, a.hi * b.hi};
}
Quad operator/(Quad a, Quad b) {
    return {a.lo / b.lo, a.hi / b.hi};
}
Quad operator-(Quad a) {
    return {-a.lo, -a.hi};
}
Quad Select(Quad m, Quad a, Quad b) {
    return {Select(m.lo, a.lo, b.lo), Select(m.hi, a.hi, b.hi)};
}
Quad FlipSign(Quad v, QuadBits sign) {
    return {FlipSign(v.lo, sign.lo), FlipSign(v.hi, sign.hi)};
}
QuadBits LowBits(Quad v) {
    return {LowBits(v.lo), LowBits(v.hi)};
}
QuadBits SignOf(Quad v) {
    return {SignOf(v.lo), SignOf(v.hi)};
}
QuadBits MaskSign(Quad m) {
    return {MaskSign(m.lo), MaskSign(m.hi)};
}
QuadBits operator^(QuadBits a, QuadBits b) {
    return {a.lo ^ b.lo, a.hi ^ b.hi};
}
Quad Abs(Quad v) {
    return {Abs(v.lo), Abs(v.hi)};
}
Quad Greater(Quad a, Quad b) {
    return {Greater(a.lo, b.lo), Greater(a.hi, b.hi)};
}
Quad Max(Quad a, Quad b) {
    return {Max(a.lo, b.lo), Max(a.hi, b.hi)};
}
Quad Min(Quad a, Quad b) {
    return {Min(a.lo, b.lo), Min(a.hi, b.hi)};
}
Quad TableAt(const double* table, QuadBits index) {
    return {TableAt(table, index.lo), TableAt(table, index.hi)};
}
#endif

// 64 bits of 2/pi starting at bit `first` after the binary point (counted from 0); bits before
// the point are 0.
uint64_t TwoOverPiAt(int first) {
    const auto word = [](int i) -> uint64_t {
        return i >= 0 && i < static_cast<int>(std::size(kTwoOverPiBits)) ? kTwoOverPiBits[i] : 0;
    };
    const int q = first >= 0 ? first / 64 : -((-first + 63) / 64);
    const int r = first - 64 * q;
    return r == 0 ? word(q) : (word(q) << r) | (word(q + 1) >> (64 - r));
}

// Payne and Hanek's reduction of a finite |x| >= 2^20: x = m 2^e with a 53-bit integer m, and
// x 2/pi modulo 4 is m times a 192-bit window of 2/pi's bits, taken from where they start to
// count modulo 4. The bits below the window add less than 2^-137 to the fraction, which is never
// closer than about 2^-62 to a multiple of a quarter turn for a double.
void ReduceHuge(double x, double& hi, double& lo, uint64_t& k) {
    const uint64_t bits = Bits(Abs(x));
    const int e = static_cast<int>(bits >> 52) - 1075;
    const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    const int first = e - 2;  // bit e - 1 of 2/pi, counted from 1, weighs 2 m: the last kept
    const uint64_t f2 = TwoOverPiAt(first), f1 = TwoOverPiAt(first + 64),
                   f0 = TwoOverPiAt(first + 128);
    using U128 = unsigned __int128;
    const U128 p0 = U128(m) * f0, p1 = U128(m) * f1, p2 = U128(m) * f2;
    const uint64_t w0 = static_cast<uint64_t>(p0);
    const U128 t1 = (p0 >> 64) + static_cast<uint64_t>(p1);
    const uint64_t w1 = static_cast<uint64_t>(t1);
    const U128 t2 = (t1 >> 64) + (p1 >> 64) + static_cast<uint64_t>(p2);
    uint64_t w2 = static_cast<uint64_t>(t2);
    // The product m F counts in units of 2^-190 quarter turns: bits 190 and 191 (the top two of
    // w2) are the quadrant, the 190 below them the fraction.
    k = w2 >> 62;
    w2 &= (uint64_t{1} << 62) - 1;
    uint64_t fw[3] = {w2, w1, w0};  // most significant first
    bool negative = false;
    if (w2 >> 61) {  // fraction of a half or more: round to the next quadrant, negative rest
        ++k;
        negative = true;
        // 2^190 - fraction, in the three words.
        fw[2] = ~fw[2] + 1;
        fw[1] = ~fw[1] + (fw[2] == 0 ? 1 : 0);
        fw[0] = (~fw[0] + (fw[2] == 0 && fw[1] == 0 ? 1 : 0)) & ((uint64_t{1} << 62) - 1);
    }
    k &= 3;
    int shift = 0;
    while (fw[0] == 0 && shift < 128) {
        fw[0] = fw[1];
        fw[1] = fw[2];
        fw[2] = 0;
        shift += 64;
    }
    if (fw[0] == 0) {
        hi = lo = 0;
        return;
    }
    const int lead = std::countl_zero(fw[0]);
    shift += lead;
    const uint64_t top = lead == 0 ? fw[0] : (fw[0] << lead) | (fw[1] >> (64 - lead));
    const uint64_t next = lead == 0 ? fw[1] : (fw[1] << lead) | (fw[2] >> (64 - lead));
    // fraction = (top + next 2^-64) 2^(-62 - shift) quarter turns.
    const double f_hi = static_cast<double>(top >> 11) * PowerOfTwo(11 - 62 - shift);
    const double f_lo =
        (static_cast<double>(top & 0x7ff) + static_cast<double>(next >> 11) * 0x1p-53) *
        PowerOfTwo(-62 - shift);
    double p, pe;
    TwoProduct(f_hi, kHalfPiHi, p, pe);
    pe = pe + (f_hi * kHalfPiLo + f_lo * kHalfPiHi);
    FastTwoSum(p, pe, hi, lo);
    if (negative) {
        hi = -hi;
        lo = -lo;
    }
    if (x < 0) {
        hi = -hi;
        lo = -lo;
        k = (4 - k) & 3;
    }
}

void SinCosFar(double x, double& sin_x, double& cos_x) {
    if (!(Abs(x) <= 0x1.fffffffffffffp1023)) {  // inf or NaN
        sin_x = cos_x = x - x;
        return;
    }
    double hi, lo;
    uint64_t k;
    ReduceHuge(x, hi, lo, k);
    Quadrant(hi, lo, k, sin_x, cos_x);
}

double Atan2Rare(double y, double x) {
    if (y != y || x != x) return x + y;
    const double ay = Abs(y), ax = Abs(x);
    const bool x_negative = Bits(x) >> 63;
    const uint64_t y_sign = SignOf(y);
    if (ay == kInfinity || ax == kInfinity) {  // an infinity
        double theta;
        if (ay == ax) {
            theta = x_negative ? 3 * (kPiHi / 4) : kPiHi / 4;
        } else if (ay > ax) {
            theta = kHalfPiHi;
        } else {
            theta = x_negative ? kPiHi : 0.0;
        }
        return FlipSign(theta, y_sign);
    }
    const double d = Max(ay, ax), n = Min(ay, ax);
    if (d == 0) return FlipSign(x_negative ? kPiHi : 0.0, y_sign);
    if (n == 0 || n >= d * kSmallestRatio) {  // d far out: scaled by a power of two, exactly
        const double scale = d > kMostRegular ? 0x1p-600 : 0x1p600;
        return Atan2(y * scale, x * scale);
    }
    // The smaller magnitude is a tiny fraction of the larger: atan(q) = q to far below an ulp,
    // and the division rounds q correctly, subnormal or not.
    const double q = n / d;
    double theta;
    if (ay > ax) {
        theta = x_negative ? kHalfPiHi + (kHalfPiLo + q) : kHalfPiHi + (kHalfPiLo - q);
    } else {
        theta = x_negative ? kPiHi + (kPiLo - q) : q;
    }
    return FlipSign(theta, y_sign);
}

}  // namespace

// ---- scalar forms ----

void SinCos(double x, double& sin_x, double& cos_x) {
    if (Abs(x) < kFastReduction) {
        SinCosNear(x, sin_x, cos_x);
    } else {
        SinCosFar(x, sin_x, cos_x);
    }
}

double Sin(double x) {
    double s, c;
    SinCos(x, s, c);
    return s;
}

double Cos(double x) {
    double s, c;
    SinCos(x, s, c);
    return c;
}

double Atan2(double y, double x) {
    return Atan2IsRegular(y, x) ? Atan2Regular(y, x) : Atan2Rare(y, x);
}

// sqrt(x^2 + y^2) from exact squares, scaled by a power of two so that they neither overflow nor
// underflow, and one Newton step on the rounded root with its exact square.
double Hypot(double x, double y) {
    double a = Abs(x), b = Abs(y);
    if (a == kInfinity || b == kInfinity) return kInfinity;
    if (a != a || b != b) return a + b;
    if (b > a) {
        const double kept = a;
        a = b;
        b = kept;
    }
    if (b == 0) return a;
    if (b < a * 0x1p-60) return a + b;                 // the square of b is far below a's last bit
    const double scale = UnitScale(Min(a, 0x1p1022));  // a into [1, 4); b at least 2^-62 then
    const double unscale = 1 / scale;
    a = a * scale;
    b = b * scale;
    double aa, aae, bb, bbe, s, se;
    TwoProduct(a, a, aa, aae);
    TwoProduct(b, b, bb, bbe);
    TwoSum(aa, bb, s, se);
    const double s_lo = se + (aae + bbe);
    const double h = __builtin_sqrt(s);
    double hh, hhe;
    TwoProduct(h, h, hh, hhe);
    const double root = h + (((s - hh) - hhe) + s_lo) / (2 * h);
    return root * unscale;
}

// acos(c) = 2 atan2(sqrt(1 - c), sqrt(1 + c)): each square root's argument is rounded once.
double Acos(double c) {
    if (!(c >= -1 && c <= 1)) return (c - c) / (c - c);
    return 2 * Atan2(__builtin_sqrt(1 - c), __builtin_sqrt(1 + c));
}

// ---- batch forms ----

#ifdef G513_KERNELS_SSE2

void SinCosEach(const double* x, int n, double* sin_x, double* cos_x) {
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        const Pair v = _mm_loadu_pd(x + i);
        Pair s = 0.0, c = 0.0;
        SinCosNear(v, s, c);
        _mm_storeu_pd(sin_x + i, s.v);
        _mm_storeu_pd(cos_x + i, c.v);
        const int far = _mm_movemask_pd(_mm_cmpnlt_pd(Abs(v).v, _mm_set1_pd(kFastReduction)));
        if (far != 0) {
            for (int j = 0; j < 2; ++j) {
                if (far & (1 << j)) SinCosFar(x[i + j], sin_x[i + j], cos_x[i + j]);
            }
        }
    }
    for (; i < n; ++i) SinCos(x[i], sin_x[i], cos_x[i]);
}

namespace {

// The lanes of a pair that Atan2Regular does not cover (bit j for lane j): the larger magnitude
// beyond [2^-900, 2^900] (or NaN), or a ratio below 2^-60.
int Atan2RareLanes(Pair y, Pair x) {
    const Pair d = Max(Abs(y), Abs(x)), n = Min(Abs(y), Abs(x));
    const __m128d in_range = _mm_and_pd(_mm_cmpge_pd(d.v, _mm_set1_pd(kLeastRegular)),
                                        _mm_cmple_pd(d.v, _mm_set1_pd(kMostRegular)));
    const __m128d ratio =
        _mm_or_pd(_mm_cmpeq_pd(n.v, _mm_setzero_pd()), _mm_cmpge_pd(n.v, (d * kSmallestRatio).v));
    return _mm_movemask_pd(_mm_and_pd(in_range, ratio)) ^ 3;
}

// out[j] for the lanes j of `lanes` (bit j) again by the scalar path.
void Atan2RareAgain(const double* y, const double* x, int lanes, double* out) {
    for (int j = 0; lanes != 0; ++j, lanes >>= 1) {
        if (lanes & 1) out[j] = Atan2Rare(y[j], x[j]);
    }
}

}  // namespace

void Atan2Each(const double* y, const double* x, int n, double* out) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const Quad vy(_mm_loadu_pd(y + i), _mm_loadu_pd(y + i + 2));
        const Quad vx(_mm_loadu_pd(x + i), _mm_loadu_pd(x + i + 2));
        const Quad a = Atan2Regular(vy, vx);
        _mm_storeu_pd(out + i, a.lo.v);
        _mm_storeu_pd(out + i + 2, a.hi.v);
        const int rare = Atan2RareLanes(vy.lo, vx.lo) | Atan2RareLanes(vy.hi, vx.hi) << 2;
        if (rare != 0) Atan2RareAgain(y + i, x + i, rare, out + i);
    }
    for (; i + 2 <= n; i += 2) {
        const Pair vy = _mm_loadu_pd(y + i), vx = _mm_loadu_pd(x + i);
        _mm_storeu_pd(out + i, Atan2Regular(vy, vx).v);
        const int rare = Atan2RareLanes(vy, vx);
        if (rare != 0) Atan2RareAgain(y + i, x + i, rare, out + i);
    }
    for (; i < n; ++i) out[i] = Atan2(y[i], x[i]);
}

#else

void SinCosEach(const double* x, int n, double* sin_x, double* cos_x) {
    for (int i = 0; i < n; ++i) SinCos(x[i], sin_x[i], cos_x[i]);
}

void Atan2Each(const double* y, const double* x, int n, double* out) {
    for (int i = 0; i < n; ++i) out[i] = Atan2(y[i], x[i]);
}

#endif

}  // namespace g513::kernels
