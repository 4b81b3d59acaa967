// SPDX-License-Identifier: MIT
// Which wide units the ellipse scan may use; see scan_lanes.h.
#include "geometry/scan_lanes.h"

namespace g513 {

ScanUnits WidestScanUnits() {
#ifdef G513_SCAN_LANES
    // The processor's own answer, which also asks whether the system saves the wide registers.
    static const ScanUnits units = [] {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512f")) return ScanUnits::avx512;
        if (__builtin_cpu_supports("avx2")) return ScanUnits::avx2;
        return ScanUnits::sse2;
    }();
    return units;
#else
    return ScanUnits::sse2;
#endif
}

}  // namespace g513
