// SPDX-License-Identifier: MIT
// ScanDistances over a lane type L, for the units' own files (see scan_lanes.h). L gives the
// lane type V with the operations of math_kernels_lanes.h, its width, aligned Load and Store,
// Less, LessEqual, And of two masks, Sqrt, and RareBits (the lanes of a mask, as bits).
//
// Internal to geometry/; included once by each unit's file, compiled for its instruction set.
#pragma once

#include <cstdint>

#include "geometry/math_kernels_lanes.h"
#include "geometry/scan_lanes.h"

namespace g513::kernels {
namespace {

// The samples of one call, a stage at a time over all of them, as the batch forms do: the
// vectors of a stage are independent, so the processor works on several at once.
template <class L>
struct ScanStages {
    using V = typename L::V;
    static constexpr int kVectors = (kMostLaneSamples + L::kWidth - 1) / L::kWidth;
    V ct[kVectors], st[kVectors], dx[kVectors], dy[kVectors], w[kVectors], u[kVectors];
    typename L::Mask rare[kVectors];
};

// The scanned point relative to the other centre and the ray's slope: the operations of
// EllipseDistanceScan's Relative and the division by the flatness, each with its operands and
// order.
template <class L>
void Relative(const ScanConstants& c, ScanStages<L>& s, int vectors) {
    using V = typename L::V;
    const V zero(0.0);
    for (int v = 0; v < vectors; ++v) {
        V x = V(c.r1) * s.ct[v];
        V y = V(c.r1 * c.he1) * s.st[v];
        if (c.turn1) {  // RotateXBy and RotateYBy about (0, 0)
            const V cos1(c.cos1), sin1(c.sin1);
            const V turned_x = (zero + cos1 * (x - zero)) - sin1 * (y - zero);
            y = (zero + sin1 * (x - zero)) + cos1 * (y - zero);
            x = turned_x;
        }
        x = x + V(c.cx1);
        y = y + V(c.cy1);
        if (c.turn2) {  // about the other centre
            const V cx2(c.cx2), cy2(c.cy2), cos2(c.cos2), sin2(c.sin2);
            const V turned_x = (cx2 + cos2 * (x - cx2)) - sin2 * (y - cy2);
            y = (cy2 + sin2 * (x - cx2)) + cos2 * (y - cy2);
            x = turned_x;
        }
        s.dx[v] = x - V(c.cx2);
        s.dy[v] = y - V(c.cy2);
        s.w[v] = s.dy[v] / V(c.he2);
    }
}

// The ray's angle: Atan2(w, dx), regular where the larger magnitude lies in [2^-900, 2^900] and
// the smaller is 0 or at least 2^-60 of it; then VectorAngleOf: a null vector and a direction
// within 1e-10 of the +x axis give 0, a negative angle a turn more.
template <class L>
void RayAngle(ScanStages<L>& s, int vectors) {
    using V = typename L::V;
    const V zero(0.0);
    for (int v = 0; v < vectors; ++v) {
        const V ay = Abs(s.w[v]), ax = Abs(s.dx[v]);
        const V n = Min(ay, ax), d = Max(ay, ax);
        const auto regular =
            L::And(L::And(L::LessEqual(V(kLeastRegular), d), L::LessEqual(d, V(kMostRegular))),
                   L::Or(L::Equal(n, zero), L::LessEqual(d * V(kSmallestRatio), n)));
        s.rare[v] = L::Or(s.rare[v], L::Not(regular));
        s.u[v] = Atan2Regular(s.w[v], s.dx[v]);
    }
    for (int v = 0; v < vectors; ++v) {
        V u = s.u[v];
        const auto null = L::And(L::Less(Abs(s.dx[v]), V(1e-14)), L::Less(Abs(s.w[v]), V(1e-14)));
        const auto on_axis = L::LessEqual(Abs(zero - u), V(1e-10));
        u = Select(L::Less(u, zero), u + V(2 * 3.14159265358979), u);
        s.u[v] = Select(L::Or(null, on_axis), zero, u);
    }
}

// The other ellipse's point on the ray, and the distance: DistanceFrom.
template <class L>
void DistanceFrom(const ScanConstants& c, ScanStages<L>& s, int vectors, double* out) {
    using V = typename L::V;
    for (int v = 0; v < vectors; ++v) {
        V sin_u, cos_u;
        SinCosNear(s.u[v], sin_u, cos_u);
        s.rare[v] = L::Or(s.rare[v], L::Not(L::Less(Abs(s.u[v]), V(kFastReduction))));
        const V ex = V(c.r2) * cos_u;
        const V ey = V(c.r2 * c.he2) * sin_u;
        const V ddx = ex - s.dx[v], ddy = ey - s.dy[v];
        L::Store(out + v * L::kWidth, L::Sqrt(ddx * ddx + ddy * ddy));
    }
}

template <class L>
uint64_t ScanDistancesWith(const ScanConstants& c, const double* t, const double* cos_t,
                           const double* sin_t, int n, double* out) {
    using V = typename L::V;
    constexpr int kWidth = L::kWidth;
    constexpr int kRoom = ScanStages<L>::kVectors * kWidth;
    // Whole vectors, the last one padded with a harmless angle.
    alignas(64) double given[kRoom], given_sin[kRoom], distance[kRoom];
    const int vectors = (n + kWidth - 1) / kWidth;
    ScanStages<L> s;
    for (int i = 0; i < vectors * kWidth; ++i) {
        given[i] = i < n ? (t ? t[i] : cos_t[i]) : (t ? 0.0 : 1.0);
        given_sin[i] = i < n && !t ? sin_t[i] : 0.0;
    }
    for (int v = 0; v < vectors; ++v) {
        s.rare[v] = L::None();
        if (t) {
            const V angle = L::Load(given + v * kWidth);
            SinCosNear(angle, s.st[v], s.ct[v]);
            s.rare[v] = L::Not(L::Less(Abs(angle), V(kFastReduction)));
        } else {
            s.ct[v] = L::Load(given + v * kWidth);
            s.st[v] = L::Load(given_sin + v * kWidth);
        }
    }
    Relative(c, s, vectors);
    RayAngle(s, vectors);
    DistanceFrom(c, s, vectors, distance);
    uint64_t redo = 0;
    for (int v = 0; v < vectors; ++v) redo |= L::RareBits(s.rare[v]) << (v * kWidth);
    for (int i = 0; i < n; ++i) out[i] = distance[i];
    return n < 64 ? redo & ((uint64_t{1} << n) - 1) : redo;
}

}  // namespace
}  // namespace g513::kernels
