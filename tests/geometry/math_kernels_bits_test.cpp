// SPDX-License-Identifier: MIT
// The kernels' bits pinned: a hash of their results over a million arguments of every kind
// (raw bit patterns, the scan's angles, offsets), scalar and batch. The same number must come
// out of every build: g++ and clang on Linux, and the mingw-w64 build under wine, which runs
// this program in `make test-windows`.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>

#include "geometry/math_kernels.h"

namespace g513::kernels {
namespace {

class Fingerprint {
  public:
    void Add(double d) { hash_ = (hash_ ^ std::bit_cast<uint64_t>(d)) * 1099511628211u; }
    uint64_t Value() const { return hash_; }

  private:
    uint64_t hash_ = 1469598103934665603u;
};

TEST(MathKernels, GiveThePinnedBitsInEveryBuild) {
    std::mt19937_64 random(9);  // its raw numbers are the same in every standard library
    Fingerprint f;
    constexpr int kBatch = 1024;
    double xs[kBatch], ys[kBatch], s[kBatch], c[kBatch], a[kBatch];
    for (int i = 0; i < 1000000; ++i) {
        const double any = std::bit_cast<double>(random());
        const double angle = static_cast<double>(random() % 100000000) / 1e7 - 3;
        const double offset = static_cast<double>(static_cast<int64_t>(random())) / 1e15;
        const double x = i % 3 == 0 ? any : (i % 3 == 1 ? angle : offset);
        const double y = static_cast<double>(static_cast<int64_t>(random())) / 1e16;
        double sin_x = 0, cos_x = 0;
        SinCos(x, sin_x, cos_x);
        f.Add(sin_x);
        f.Add(cos_x);
        f.Add(Atan2(y, x));
        f.Add(Hypot(x, y));
        f.Add(Acos(y / 1e3));
        xs[i % kBatch] = x;
        ys[i % kBatch] = y;
        if (i % kBatch == kBatch - 1) {
            SinCosEach(xs, kBatch, s, c);
            Atan2Each(ys, xs, kBatch, a);
            for (int k = 0; k < kBatch; ++k) {
                f.Add(s[k]);
                f.Add(c[k]);
                f.Add(a[k]);
            }
        }
    }
    EXPECT_EQ(f.Value(), 0x2acd9c17d352a738u);
}

}  // namespace
}  // namespace g513::kernels
