// SPDX-License-Identifier: MIT
// The sweep of an arc record.
#include "gapfill/arc_sweep.h"

#include <cmath>

#include "geometry/plane.h"

namespace g513 {

double ArcSweep(double sa, double ea) {
    const double s = NormalizeDeg(sa);
    const double e = NormalizeDeg(ea);
    double sweep = e - s;
    // Comes before the sign test, or a closed arc's difference of -1e-12 would become nearly 360
    // and count as open.
    if (SameReal(sweep, 0) || SameReal(std::fabs(sweep), 360)) {
        sweep = 0;
    } else if (sweep < 0) {
        // From 350 to 10, -340 becomes 20.
        sweep += 360;
    }
    return sweep;
}

bool IsClosedArc(double sa, double ea) {
    return SameReal(ArcSweep(sa, ea), 0);
}

}  // namespace g513
