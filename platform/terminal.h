// SPDX-License-Identifier: MIT
// Whether the program's standard error is a terminal that a person watches, so that the batch
// command shows its progress there and nowhere else (not in a file, a pipe or a log).
#pragma once

namespace g513::platform {

// True when standard error is a terminal: a POSIX tty, or a Windows console.
bool StandardErrorIsTerminal();

}  // namespace g513::platform
