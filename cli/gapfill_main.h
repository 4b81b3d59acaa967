// The `gapfill` batch command as a function, so that tests can drive it: it reads an exchange
// file, checks the bounds by the dialog's rule, runs the pass and writes the response.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace g513 {

// Exit codes of the command.
inline constexpr int kExitWritten = 0;
inline constexpr int kExitUsage = 2;    // also outputs naming the same file as each other or FILE
inline constexpr int kExitRefused = 3;  // bounds refused, or no line or arc in the file
inline constexpr int kExitFile = 4;     // FILE unreadable, or the response or picture unwritable

// Runs the command with `args` (without the program name). --help and --version print to `out`;
// the closing line, statistics and every message go to `err`. No file is changed when the
// result is not 0.
int RunGapfill(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace g513
