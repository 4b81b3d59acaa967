// SPDX-License-Identifier: MIT
// The `gapfill` batch command as a function, so that tests can drive it: it reads an exchange
// file, checks the bounds by the dialog's rule, runs the pass and writes the response.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/progress_line.h"

namespace g513 {

// Exit codes of the command.
inline constexpr int kExitWritten = 0;
inline constexpr int kExitUsage = 2;    // also outputs naming the same file as each other or FILE
inline constexpr int kExitRefused = 3;  // bounds refused, or no line or arc in the file
inline constexpr int kExitFile = 4;     // FILE unreadable, or the response or picture unwritable

// Whether `err` is a terminal that shows the progress of long runs, and when it shows it.
struct ProgressSettings {
    bool terminal = false;
    ProgressTiming timing;
};

// Runs the command with `args` (without the program name). --help and --version print to `out`;
// the closing line, statistics and every message go to `err`, and so does the progress line
// when `err` is a terminal and --quiet is not given. No file is changed when the result is not
// 0.
int RunGapfill(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const ProgressSettings& progress = {});

}  // namespace g513
