// SPDX-License-Identifier: MIT
// The own math kernels against the platform library's: time per argument of sincos and atan2,
// scalar and batch, on the arguments the ellipse scan takes (angles in [-0.1, 6.5], offsets in
// every direction). The six forms take turns, pass by pass, so that a machine whose speed drifts
// slows them alike; each figure is the median of 15 passes over 65,536 arguments, in processor
// time of the thread.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

#include "geometry/math_kernels.h"

namespace {

constexpr int kArguments = 1 << 16;
constexpr int kPasses = 15;

// Processor time of this thread, so that other programs taking turns on a shared machine's
// cores do not count.
double ThreadNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return 1e9 * static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec);
}

template <class F>
double NanosecondsPerArgument(F&& pass) {
    const double start = ThreadNanoseconds();
    pass();
    return (ThreadNanoseconds() - start) / kArguments;
}

double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    using namespace g513::kernels;
    std::mt19937_64 random(14);
    std::vector<double> angle(kArguments), dx(kArguments), dy(kArguments);
    for (int i = 0; i < kArguments; ++i) {
        angle[i] = std::uniform_real_distribution(-0.1, 6.5)(random);
        dx[i] = std::uniform_real_distribution(-1e3, 1e3)(random);
        dy[i] = std::uniform_real_distribution(-1e3, 1e3)(random);
    }
    std::vector<double> s(kArguments), c(kArguments);
    volatile double sink = 0;

    enum {
        kPlatformSinCos,
        kOwnSinCos,
        kOwnSinCosBatch,
        kPlatformAtan2,
        kOwnAtan2,
        kOwnAtan2Batch
    };
    std::vector<double> times[6];
    for (int pass = 0; pass < kPasses; ++pass) {
        times[kPlatformSinCos].push_back(NanosecondsPerArgument([&] {
            for (int i = 0; i < kArguments; ++i) ::sincos(angle[i], &s[i], &c[i]);
        }));
        times[kOwnSinCos].push_back(NanosecondsPerArgument([&] {
            for (int i = 0; i < kArguments; ++i) SinCos(angle[i], s[i], c[i]);
        }));
        times[kOwnSinCosBatch].push_back(NanosecondsPerArgument(
            [&] { SinCosEach(angle.data(), kArguments, s.data(), c.data()); }));
        times[kPlatformAtan2].push_back(NanosecondsPerArgument([&] {
            for (int i = 0; i < kArguments; ++i) s[i] = std::atan2(dy[i], dx[i]);
        }));
        times[kOwnAtan2].push_back(NanosecondsPerArgument([&] {
            for (int i = 0; i < kArguments; ++i) s[i] = Atan2(dy[i], dx[i]);
        }));
        times[kOwnAtan2Batch].push_back(
            NanosecondsPerArgument([&] { Atan2Each(dy.data(), dx.data(), kArguments, s.data()); }));
        sink = sink + s[pass] + c[pass];
    }
    const double platform_sincos = Median(times[kPlatformSinCos]);
    const double own_sincos = Median(times[kOwnSinCos]);
    const double own_sincos_batch = Median(times[kOwnSinCosBatch]);
    const double platform_atan2 = Median(times[kPlatformAtan2]);
    const double own_atan2 = Median(times[kOwnAtan2]);
    const double own_atan2_batch = Median(times[kOwnAtan2Batch]);

    std::printf("math kernels, processor ns per argument (median of %d passes over %d arguments)\n",
                kPasses, kArguments);
    std::printf("%-8s %10s %10s %10s %14s %14s\n", "", "platform", "own", "own batch",
                "own vs platf.", "batch vs platf.");
    std::printf("%-8s %10.2f %10.2f %10.2f %13.2fx %13.2fx\n", "sincos", platform_sincos,
                own_sincos, own_sincos_batch, platform_sincos / own_sincos,
                platform_sincos / own_sincos_batch);
    std::printf("%-8s %10.2f %10.2f %10.2f %13.2fx %13.2fx\n", "atan2", platform_atan2, own_atan2,
                own_atan2_batch, platform_atan2 / own_atan2, platform_atan2 / own_atan2_batch);
    std::printf(
        "goals: own scalar at least as fast as the platform's (>= 1x), batch at least 3x\n");
    return 0;
}
