// SPDX-License-Identifier: MIT
// The own math kernels against MPFR's exact values: the error in ulps over the ranges the
// search uses and over the whole double range, the C library's special values, and the batch
// forms lane by lane against the scalar forms.
//
// G513_KERNEL_SAMPLES=N raises the number of random arguments of each sweep (default 60,000);
// with it set the sweeps also print the largest error and the share of results that differ
// from the platform library's.
#include "geometry/math_kernels.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace g513::kernels {
namespace {

// Measures the kernels against 256-bit MPFR references and fails once the error passes a bound:
// one ulp for sine, cosine, arctangent and hypotenuse, three for arccosine. Arguments draws inputs
// from a fixed seed, UlpMeter turns an input and a result into an error, and Tally keeps the
// largest error with the input that gave it. Where an ulp error has no meaning, as for NaN and
// infinite arguments, the checks look at the kind of result or its bits instead. The batch test
// compares bits with the scalar forms only, so its claim to accuracy rests on the scalar tests.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The sweeps take shares of this number: with the default, ranges counted n, n / 2, n / 4 and n /
// 10 run 60,000, 30,000, 15,000 and 6,000 rounds.
int SampleCount() {
    const char* text = std::getenv("G513_KERNEL_SAMPLES");
    return text != nullptr ? std::atoi(text) : 60000;
}

// Only the presence of the variable counts, so setting it to 60000 prints the reports without
// changing the sweeps.
bool Reporting() {
    return std::getenv("G513_KERNEL_SAMPLES") != nullptr;
}

// Comparing bits tells 0.0 from -0.0, which == would call equal. The second half accepts two NaNs
// whatever their sign and payload, since only a NaN differs from itself.
bool SameBits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || (a != a && b != b);
}

// Error of `ours` in ulps of the exact value, both as MPFR numbers of high precision.
class UlpMeter {
  public:
    // The argument list is variadic and ends at a null of pointer type, hence the cast; the
    // destructor's list ends the same way.
    UlpMeter() { mpfr_inits2(kPrecision, exact_, diff_, a_, b_, static_cast<mpfr_ptr>(nullptr)); }
    ~UlpMeter() { mpfr_clears(exact_, diff_, a_, b_, static_cast<mpfr_ptr>(nullptr)); }

    using Unary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
    using Binary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

    // A double has 53 significant bits, so its conversion to 256 bits is exact and only f itself
    // rounds. Measure then reads the reference that f left in exact_.
    double Error(Unary f, double x, double ours) {
        mpfr_set_d(a_, x, MPFR_RNDN);
        f(exact_, a_, MPFR_RNDN);
        return Measure(ours);
    }
    double Error(Binary f, double x, double y, double ours) {
        mpfr_set_d(a_, x, MPFR_RNDN);
        mpfr_set_d(b_, y, MPFR_RNDN);
        f(exact_, a_, b_, MPFR_RNDN);
        return Measure(ours);
    }

  private:
    // At this width the reference's own rounding is far below an ulp of a double and does not show
    // in the measured error.
    static constexpr mpfr_prec_t kPrecision = 256;

    // Needs exact_ set by the Error call just before it; returns the distance in ulps, or infinity
    // where no finite error fits, which fails every ASSERT_LE bound.
    double Measure(double ours) {
        // Zero has no exponent to derive an ulp from, so it must be settled before mpfr_get_exp. A
        // zero of either sign passes here; tests that care about the sign use SameBits.
        if (mpfr_zero_p(exact_)) return ours == 0 ? 0 : kInf;
        if (!std::isfinite(ours)) return kInf;
        mpfr_sub_d(diff_, exact_, ours, MPFR_RNDN);
        // A double in [2^(e-1), 2^e) has the ulp 2^(e-53); subnormals 2^-1074.
        const long e = std::max<long>(mpfr_get_exp(exact_) - 53, -1074);
        mpfr_abs(diff_, diff_, MPFR_RNDN);
        // For an exact value of 1.5 MPFR's exponent is 1, as it counts mantissas from 1/2, so e is
        // -52 and the difference is multiplied by 2^52.
        mpfr_mul_2si(diff_, diff_, -e, MPFR_RNDN);
        // Rounding up keeps the conversion to double from making an error look smaller than it was
        // measured.
        return mpfr_get_d(diff_, MPFR_RNDU);
    }

    // Scratch numbers overwritten by each Error call, so one meter serves a whole test but cannot
    // be shared between threads.
    mpfr_t exact_, diff_, a_, b_;
};

// The parameters named x and y receive the ordinate first and the abscissa second, the order that
// mpfr_atan2 expects and CheckAtan2 passes.
int MpfrAtan2(mpfr_ptr out, mpfr_srcptr x, mpfr_srcptr y, mpfr_rnd_t rnd) {
    return mpfr_atan2(out, x, y, rnd);
}
int MpfrHypot(mpfr_ptr out, mpfr_srcptr x, mpfr_srcptr y, mpfr_rnd_t rnd) {
    return mpfr_hypot(out, x, y, rnd);
}

struct Tally {
    std::string name;
    double worst = 0;
    // For functions of one argument worst_at2 stays 0.
    double worst_at = 0, worst_at2 = 0;
    long count = 0, differs = 0;

    // Counts a difference by bits, so 0.0 against -0.0 counts too. The strict comparison keeps the
    // first of several equally bad arguments.
    void Add(double error, double ours, double platform, double x, double y = 0) {
        ++count;
        if (!SameBits(ours, platform)) ++differs;
        if (error > worst) {
            worst = error;
            worst_at = x;
            worst_at2 = y;
        }
    }
    void Report() const {
        if (!Reporting()) return;
        // Three differing results out of 60,000 print as 0.0050%. The test for a zero count avoids
        // dividing by it when a sweep tallied nothing.
        std::printf(
            "%-34s %10ld args  largest error %.4f ulp (at %a, %a)  differs from the "
            "platform's %.4f%%\n",
            name.c_str(), count, worst, worst_at, worst_at2,
            count != 0 ? 100.0 * differs / count : 0.0);
    }
};

// Random doubles: uniform in [lo, hi], or with a uniform exponent in [e_lo, e_hi] and sign.
class Arguments {
  public:
    // A seed repeats the same raw numbers everywhere, but the standard leaves the distributions'
    // algorithms open, so the arguments may differ between standard libraries.
    explicit Arguments(uint64_t seed) : random_(seed) {}
    double Uniform(double lo, double hi) { return std::uniform_real_distribution(lo, hi)(random_); }
    // The magnitude lies from 2^e_lo to just under 2^(e_hi + 1), so LogUniform(-30, 19) stays
    // below 2^20. At e = -1074 ldexp rounds the result to one or two times the smallest subnormal.
    double LogUniform(int e_lo, int e_hi) {
        const double m = Uniform(1, 2);
        const int e = std::uniform_int_distribution(e_lo, e_hi)(random_);
        const double v = std::ldexp(m, e);
        return std::bernoulli_distribution(0.5)(random_) ? -v : v;
    }
    // Makes nearly all exponents equally likely. Infinities and NaNs are drawn again; they take up
    // one exponent pattern in 2048, so the loop seldom repeats.
    double AnyBits() {
        for (;;) {
            const double v = std::bit_cast<double>(random_());
            if (std::isfinite(v)) return v;
        }
    }

  private:
    std::mt19937_64 random_;
};

// Doubles nearest to k pi/2 and their neighbours: the arguments whose remainder is smallest.
std::vector<double> NearQuarterTurns() {
    std::vector<double> out;
    mpfr_t v;
    mpfr_init2(v, 256);
    auto around = [&](double x) {
        double y = x;
        // Starts three doubles below x; the next loop then walks seven upwards, ending three above
        // it. With both signs each centre gives 14 arguments.
        for (int i = 0; i < 3; ++i) y = std::nextafter(y, -kInf);
        for (int i = 0; i < 7; ++i, y = std::nextafter(y, kInf)) {
            out.push_back(y);
            out.push_back(-y);
        }
    };
    for (long k = 1; k <= 2000; ++k) {
        // The steps below scale v in place, so pi has to be set anew in every round.
        mpfr_const_pi(v, MPFR_RNDN);
        mpfr_mul_si(v, v, k, MPFR_RNDN);
        mpfr_div_2ui(v, v, 1, MPFR_RNDN);
        around(mpfr_get_d(v, MPFR_RNDN));
    }
    // The centres are 2^e times pi/2, all beyond 2^20, where the sweep's Payne-Hanek range begins.
    // Shifting the exponent by e - 1 includes the halving of pi.
    for (int e = 21; e <= 1020; e += 7) {
        mpfr_const_pi(v, MPFR_RNDN);
        mpfr_mul_2si(v, v, e - 1, MPFR_RNDN);
        around(mpfr_get_d(v, MPFR_RNDN));
    }
    mpfr_clear(v);
    // Doubles known to lie closest to a multiple of pi/2 (remainders about 2^-61 and 2^-59).
    out.push_back(std::ldexp(6381956970095103.0, 797));
    out.push_back(std::ldexp(5261692873635770.0, 499));
    out.push_back(std::ldexp(8248431139542117.0, -1));  // from the table of worst cases too
    return out;
}

std::vector<double> SpecialArguments() {
    // These serve singly for sine and cosine, as all 529 ordered pairs for the arctangent, and as
    // rare lanes in the batch test. The double just below 2^20 and 2^20 itself lie on either side
    // of a range border.
    return {0.0,
            -0.0,
            kInf,
            -kInf,
            kNaN,
            std::numeric_limits<double>::denorm_min(),
            -std::numeric_limits<double>::denorm_min(),
            std::numeric_limits<double>::min(),
            0x1.fffffffffffffp-1023,
            std::numeric_limits<double>::max(),
            -std::numeric_limits<double>::max(),
            0x1p-27,
            0x1p-26,
            0x1p20,
            std::nextafter(0x1p20, 0.0),
            0x1p52,
            0x1p53,
            0x1p1023,
            (std::numbers::pi / 4),
            (std::numbers::pi / 2),
            std::numbers::pi,
            3.14159265358979,
            6.28318530717958};
}

// An ASSERT leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop their
// loops as well. Because Sin and Cos must give the bits of SinCos, measuring s and c covers all
// three.
void CheckSinCos(double x, UlpMeter& meter, Tally& sin_tally, Tally& cos_tally) {
    double s = 0, c = 0;
    SinCos(x, s, c);
    ASSERT_TRUE(SameBits(s, Sin(x))) << std::hexfloat << x;
    ASSERT_TRUE(SameBits(c, Cos(x))) << std::hexfloat << x;
    // Infinite and NaN arguments must give two NaNs and leave here, as the meter has no finite
    // reference for them.
    if (!std::isfinite(x)) {
        ASSERT_TRUE(std::isnan(s) && std::isnan(c)) << x;
        return;
    }
    const double es = meter.Error(mpfr_sin, x, s);
    const double ec = meter.Error(mpfr_cos, x, c);
    ASSERT_LE(es, 1.0) << "sin " << std::hexfloat << x << " gave " << s;
    ASSERT_LE(ec, 1.0) << "cos " << std::hexfloat << x << " gave " << c;
    sin_tally.Add(es, s, std::sin(x), x);
    cos_tally.Add(ec, c, std::cos(x), x);
}

TEST(MathKernels, SineAndCosineWithinOneUlp) {
    UlpMeter meter;
    Arguments args(14);
    const int n = SampleCount();
    struct Range {
        std::string name;
        std::function<double()> next;
        int count;
    };
    // All the lambdas draw from the same args, so reordering the ranges or changing a count
    // changes the arguments of every later range.
    const std::vector<Range> ranges = {
        {"scan angles [-0.1, 6.5]", [&] { return args.Uniform(-0.1, 6.5); }, n},
        {"tilts [-100, 100]", [&] { return args.Uniform(-100, 100); }, n / 2},
        {"up to 2^20", [&] { return args.LogUniform(-30, 19); }, n / 2},
        {"2^20 to 2^1023 (Payne-Hanek)", [&] { return args.LogUniform(20, 1023); }, n / 4},
        {"tiny and subnormal", [&] { return args.LogUniform(-1074, -27); }, n / 10},
        {"any bits", [&] { return args.AnyBits(); }, n / 4},
    };
    for (const Range& range : ranges) {
        Tally s_tally{"sin " + range.name}, c_tally{"cos " + range.name};
        for (int i = 0; i < range.count; ++i) {
            ASSERT_NO_FATAL_FAILURE(CheckSinCos(range.next(), meter, s_tally, c_tally));
        }
        s_tally.Report();
        c_tally.Report();
    }
    // These arguments do not depend on the sample count: 2143 centres with 14 neighbours each and
    // three single values make 30,005, followed by the special ones.
    Tally s_hard{"sin near multiples of pi/2"}, c_hard{"cos near multiples of pi/2"};
    for (double x : NearQuarterTurns())
        ASSERT_NO_FATAL_FAILURE(CheckSinCos(x, meter, s_hard, c_hard));
    for (double x : SpecialArguments())
        ASSERT_NO_FATAL_FAILURE(CheckSinCos(x, meter, s_hard, c_hard));
    s_hard.Report();
    c_hard.Report();
}

TEST(MathKernels, SineAndCosineSpecialValues) {
    // The sine of a zero must keep its sign, which takes SameBits to see; the cosine is 1 for
    // both, so plain equality is enough there.
    EXPECT_TRUE(SameBits(Sin(0.0), 0.0));
    EXPECT_TRUE(SameBits(Sin(-0.0), -0.0));
    EXPECT_EQ(Cos(0.0), 1.0);
    EXPECT_EQ(Cos(-0.0), 1.0);
    const double tiny = std::numeric_limits<double>::denorm_min();
    EXPECT_TRUE(SameBits(Sin(-tiny), -tiny));
    EXPECT_TRUE(std::isnan(Sin(kInf)) && std::isnan(Cos(-kInf)) && std::isnan(Sin(kNaN)));
}

void CheckAtan2(double y, double x, UlpMeter& meter, Tally& tally) {
    const double ours = Atan2(y, x);
    const double platform = std::atan2(y, x);
    // NaN has to be ruled out first: the next branch would otherwise compare a pair such as
    // infinity and NaN with the platform's result.
    if (std::isnan(y) || std::isnan(x)) {
        ASSERT_TRUE(std::isnan(ours));
        return;
    }
    if (std::isinf(y) || std::isinf(x) || y == 0 || x == 0) {
        // The C library's special values: glibc's are exact here.
        ASSERT_TRUE(SameBits(ours, platform)) << std::hexfloat << y << ", " << x << ": " << ours;
        return;
    }
    const double error = meter.Error(MpfrAtan2, y, x, ours);
    ASSERT_LE(error, 1.0) << "atan2 " << std::hexfloat << y << ", " << x << " gave " << ours;
    // The ordinate goes in first, so the report shows the pair in Atan2's own argument order.
    tally.Add(error, ours, platform, y, x);
}

TEST(MathKernels, ArctangentWithinOneUlp) {
    UlpMeter meter;
    Arguments args(2);
    const int n = SampleCount();
    struct Range {
        std::string name;
        std::function<void(double&, double&)> next;
        int count;
    };
    const std::vector<Range> ranges = {
        {"scan offsets [-1e4, 1e4]^2",
         [&](double& y, double& x) { y = args.Uniform(-1e4, 1e4), x = args.Uniform(-1e4, 1e4); },
         n},
        {"near the axes and diagonals",
         [&](double& y, double& x) {
             x = args.Uniform(-10, 10);
             // Gives one of the slopes 0, 1/16 up to 15/16; a draw of 7.4 gives 7/16. The next
             // line moves y off that slope by at most a thousandth, and the swap mirrors the pair
             // for slopes above 1. Slope 0 makes a zero coordinate, which CheckAtan2 compares by
             // bits.
             const double k = std::floor(args.Uniform(0, 16)) / 16;
             y = x * k * (1 + args.Uniform(-1e-3, 1e-3));
             if (args.Uniform(0, 1) < 0.5) std::swap(x, y);
         },
         n},
        {"exponents -1074 .. 1023",
         [&](double& y, double& x) { y = args.AnyBits(), x = args.AnyBits(); }, n / 2},
        {"ratios around 2^-60",
         [&](double& y, double& x) {
             // Exponents within 900 leave room for the factor of about 2^-60, so y stays a normal
             // double and loses no bits to underflow.
             x = args.LogUniform(-900, 900);
             y = x * args.LogUniform(-64, -56);
         },
         n / 10},
    };
    for (const Range& range : ranges) {
        Tally tally{"atan2 " + range.name};
        for (int i = 0; i < range.count; ++i) {
            double y = 0, x = 0;
            range.next(y, x);
            ASSERT_NO_FATAL_FAILURE(CheckAtan2(y, x, meter, tally));
        }
        tally.Report();
    }
    Tally special{"atan2 special pairs"};
    const std::vector<double> values = SpecialArguments();
    for (double y : values) {
        for (double x : values) ASSERT_NO_FATAL_FAILURE(CheckAtan2(y, x, meter, special));
    }
    special.Report();
}

TEST(MathKernels, HypotWithinOneUlp) {
    UlpMeter meter;
    Arguments args(3);
    Tally tally{"hypot"};
    for (int i = 0; i < SampleCount() / 2; ++i) {
        const double x = i % 2 ? args.AnyBits() : args.Uniform(-1e4, 1e4);
        // When i is a multiple of three y follows x, from about its own size down to 2^-70 of it,
        // where it no longer affects the rounded result. Otherwise the two are unrelated.
        const double y = i % 3 ? args.AnyBits() : x * args.LogUniform(-70, 0);
        const double ours = Hypot(x, y);
        // MPFR's exponents reach far beyond a double's, so its reference would stay finite and the
        // meter would call a rightful overflow an infinite error. The platform's result decides
        // instead.
        if (std::isinf(ours)) {
            ASSERT_TRUE(std::isinf(std::hypot(x, y))) << x << ", " << y;
            continue;
        }
        const double error = meter.Error(MpfrHypot, x, y, ours);
        ASSERT_LE(error, 1.0) << std::hexfloat << x << ", " << y << " gave " << ours;
        tally.Add(error, ours, std::hypot(x, y), x, y);
    }
    tally.Report();
    // An infinite side makes the hypotenuse infinite even if the other is NaN, as the C standard's
    // annex on IEEE arithmetic asks.
    EXPECT_EQ(Hypot(kInf, kNaN), kInf);
    EXPECT_EQ(Hypot(kNaN, -kInf), kInf);
    EXPECT_TRUE(std::isnan(Hypot(kNaN, 1)));
    EXPECT_EQ(Hypot(-3, 4), 5);
    // The plain squares would fail in both lines: 9 * 2^2000 overflows and 9 * 2^-2120 underflows
    // to zero, though the results are exact doubles.
    EXPECT_EQ(Hypot(0x1p1000 * 3, 0x1p1000 * 4), 0x1p1000 * 5);
    EXPECT_EQ(Hypot(0x1p-1060 * 3, 0x1p-1060 * 4), 0x1p-1060 * 5);
}

TEST(MathKernels, ArccosineWithinThreeUlp) {
    UlpMeter meter;
    Arguments args(4);
    Tally tally{"acos"};
    for (int i = 0; i < SampleCount() / 4; ++i) {
        // Even rounds crowd the arguments towards 1 and -1, down to a distance of 2^-53, where the
        // arccosine changes fastest.
        const double c =
            i % 2 ? args.Uniform(-1, 1)
                  : std::copysign(1 - std::fabs(args.LogUniform(-53, -1)), args.Uniform(-1, 1));
        const double ours = Acos(c);
        const double error = meter.Error(mpfr_acos, c, ours);
        ASSERT_LE(error, 3.0) << std::hexfloat << c << " gave " << ours;
        tally.Add(error, ours, std::acos(c), c);
    }
    tally.Report();
    EXPECT_EQ(Acos(1), 0);
    // The first argument is the next double after 1, the smallest step out of the domain.
    EXPECT_TRUE(std::isnan(Acos(1.0000000000000002)) && std::isnan(Acos(kNaN)));
}

// The batch forms against the scalar forms, with every kind of rare lane mixed in at every
// position, and odd lengths.
TEST(MathKernels, BatchLanesGiveTheScalarBits) {
    Arguments args(5);
    std::vector<double> xs, ys;
    const std::vector<double> specials = SpecialArguments();
    for (int i = 0; i < 20000; ++i) {
        switch (i % 5) {
            case 0:
                xs.push_back(args.Uniform(-0.1, 6.5));
                break;
            case 1:
                xs.push_back(args.LogUniform(-40, 40));
                break;
            case 2:
                xs.push_back(args.AnyBits());
                break;
            case 3:
                // Dividing by 5 steps through the list one entry at a time: i = 3 takes entry 0, i
                // = 8 entry 1. As 5 is odd, the special values reach every position within groups
                // of 2, 4 or 8 lanes.
                xs.push_back(specials[i / 5 % specials.size()]);
                break;
            default:
                xs.push_back(args.Uniform(-1e4, 1e4));
                break;
        }
        ys.push_back(i % 7 == 0 ? specials[i / 7 % specials.size()] : args.Uniform(-1e4, 1e4));
    }
    // Covers an empty call, lengths shorter than a group of lanes, and remainders: 17 is four
    // groups of four and one left over.
    for (int n : {0, 1, 2, 3, 6, 17, static_cast<int>(xs.size())}) {
        std::vector<double> s(n), c(n), a(n);
        SinCosEach(xs.data(), n, s.data(), c.data());
        Atan2Each(ys.data(), xs.data(), n, a.data());
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(SameBits(s[i], Sin(xs[i]))) << std::hexfloat << xs[i];
            ASSERT_TRUE(SameBits(c[i], Cos(xs[i]))) << std::hexfloat << xs[i];
            ASSERT_TRUE(SameBits(a[i], Atan2(ys[i], xs[i])))
                << std::hexfloat << ys[i] << ", " << xs[i];
        }
    }
}

}  // namespace
}  // namespace g513::kernels
