// SPDX-License-Identifier: MIT
// The terminal test on POSIX systems.
#include <unistd.h>

#include "platform/terminal.h"

namespace g513::platform {

bool StandardErrorIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

}  // namespace g513::platform
