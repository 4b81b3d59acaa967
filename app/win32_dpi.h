// SPDX-License-Identifier: MIT
// The screen density of a window, and what depends on it, on every Windows the program runs on:
// through the per-monitor calls where the system has them (Windows 10, version 1607 and later),
// the monitor's density from Windows 8.1 on, and the system's density before. None of these calls
// is linked by name, so that the program still starts where they are missing.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <optional>

namespace g513::app {

// The density of the screen `window` is on, in dots per inch.
UINT DpiOf(HWND window);

// A system metric (SM_CXSMICON, ...) as it measures at `dpi`.
int SystemMetricFor(int index, UINT dpi);

// The size of a window of `style` whose client area is `client` at `dpi`; none where the system
// cannot tell the frame at another density than its own.
std::optional<SIZE> WindowSizeFor(SIZE client, DWORD style, DWORD ex_style, UINT dpi);

// Sizes `window` so that its client area is `client`, whatever its frame measures; its top-left
// corner stays.
void SizeClientArea(HWND window, SIZE client);

// The top-left corner of `window` in the units a program unaware of density sees: pixels at 96
// dots per inch, mapped by the system from the monitor's own. These are the units the window's
// place has always been remembered in.
POINT UnawareOrigin(HWND window);

// Moves `window` so that its top-left corner lies at `origin`, in the units of UnawareOrigin.
void MoveToUnawareOrigin(HWND window, POINT origin);

// The awareness of density `window` was made with; none where the system cannot tell.
DPI_AWARENESS_CONTEXT AwarenessOf(HWND window);

// Sets the calling thread's awareness of density, and with it the units of every coordinate it
// passes and gets, while it lives, where the system can switch it (Windows 10, version 1607 and
// later); `active()` tells whether it could.
class ThreadAwareness {
  public:
    explicit ThreadAwareness(DPI_AWARENESS_CONTEXT context);
    ~ThreadAwareness();
    ThreadAwareness(const ThreadAwareness&) = delete;
    ThreadAwareness& operator=(const ThreadAwareness&) = delete;

    bool active() const { return previous_ != nullptr; }

  private:
    DPI_AWARENESS_CONTEXT previous_ = nullptr;
};

}  // namespace g513::app
