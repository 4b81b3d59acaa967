// SPDX-License-Identifier: MIT
// The terminal test on Windows: a console has a console mode, a file or a pipe has none.
#include <windows.h>

#include "platform/terminal.h"

namespace g513::platform {

bool StandardErrorIsTerminal() {
    DWORD mode = 0;
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

}  // namespace g513::platform
