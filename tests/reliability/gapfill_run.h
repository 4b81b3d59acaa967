// SPDX-License-Identifier: MIT
// A run of the batch command inside the test's own process, with what it printed.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/gapfill_main.h"

namespace g513::testing {

struct Gapfill {
    int code = -1;
    std::string out, err;
};

inline Gapfill RunCommand(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    Gapfill run;
    run.code = RunGapfill(args, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

}  // namespace g513::testing
