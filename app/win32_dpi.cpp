// SPDX-License-Identifier: MIT
// The density calls are looked up at run time: GetDpiForWindow, AdjustWindowRectExForDpi,
// GetSystemMetricsForDpi and the thread awareness calls in user32 (Windows 10, version 1607),
// GetDpiForMonitor in shcore (Windows 8.1). Where they are missing the system-wide density holds,
// which is the one such systems draw the program at.
#include "app/win32_dpi.h"

#include <shellscalingapi.h>

namespace g513::app {
namespace {

constexpr int kUnawareDpi = USER_DEFAULT_SCREEN_DPI;  // what such a program is told

// The address of `name` in a system library, as a pointer of the function's own type.
template <typename Function>
Function Lookup(HMODULE library, const char* name) {
    if (library == nullptr) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

template <typename Function>
Function User32(const char* name) {
    return Lookup<Function>(GetModuleHandleW(L"user32.dll"), name);
}

// Only from the system's folder: the program's own folder is one users and the host write to.
HMODULE Shcore() {
    static const HMODULE library =
        LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return library;
}

UINT SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : kUnawareDpi;
}

decltype(&SetThreadDpiAwarenessContext) SetThreadAwareness() {
    static const auto set =
        User32<decltype(&SetThreadDpiAwarenessContext)>("SetThreadDpiAwarenessContext");
    return set;
}

}  // namespace

UINT DpiOf(HWND window) {
    static const auto for_window = User32<decltype(&GetDpiForWindow)>("GetDpiForWindow");
    if (for_window != nullptr) {
        const UINT dpi = for_window(window);
        if (dpi != 0) return dpi;
    }
    static const auto for_monitor =
        Lookup<decltype(&GetDpiForMonitor)>(Shcore(), "GetDpiForMonitor");
    if (for_monitor != nullptr) {
        UINT dpi_x = 0;
        UINT dpi_y = 0;
        HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
        if (SUCCEEDED(for_monitor(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y)) && dpi_y != 0) {
            return dpi_y;
        }
    }
    return SystemDpi();
}

int SystemMetricFor(int index, UINT dpi) {
    static const auto for_dpi = User32<decltype(&GetSystemMetricsForDpi)>("GetSystemMetricsForDpi");
    return for_dpi != nullptr ? for_dpi(index, dpi) : GetSystemMetrics(index);
}

std::optional<SIZE> WindowSizeFor(SIZE client, DWORD style, DWORD ex_style, UINT dpi) {
    static const auto adjust =
        User32<decltype(&AdjustWindowRectExForDpi)>("AdjustWindowRectExForDpi");
    RECT frame{0, 0, client.cx, client.cy};
    if (adjust == nullptr || !adjust(&frame, style, FALSE, ex_style, dpi)) return std::nullopt;
    return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

void SizeClientArea(HWND window, SIZE client) {
    RECT outer;
    RECT inner;
    if (!GetWindowRect(window, &outer) || !GetClientRect(window, &inner)) return;
    const int width = client.cx + (outer.right - outer.left) - inner.right;
    const int height = client.cy + (outer.bottom - outer.top) - inner.bottom;
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The system maps the corner where it can; before that, a program unaware of density was drawn
// at the system's density, by which the corner is scaled.
POINT UnawareOrigin(HWND window) {
    const ThreadAwareness unaware(DPI_AWARENESS_CONTEXT_UNAWARE);
    RECT frame{};
    GetWindowRect(window, &frame);
    if (unaware.active()) return {frame.left, frame.top};
    const int dpi = static_cast<int>(SystemDpi());
    return {MulDiv(frame.left, kUnawareDpi, dpi), MulDiv(frame.top, kUnawareDpi, dpi)};
}

void MoveToUnawareOrigin(HWND window, POINT origin) {
    const ThreadAwareness unaware(DPI_AWARENESS_CONTEXT_UNAWARE);
    if (!unaware.active()) {
        const int dpi = static_cast<int>(SystemDpi());
        origin = {MulDiv(origin.x, dpi, kUnawareDpi), MulDiv(origin.y, dpi, kUnawareDpi)};
    }
    SetWindowPos(window, nullptr, origin.x, origin.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

DPI_AWARENESS_CONTEXT AwarenessOf(HWND window) {
    static const auto of_window =
        User32<decltype(&GetWindowDpiAwarenessContext)>("GetWindowDpiAwarenessContext");
    return of_window != nullptr ? of_window(window) : nullptr;
}

ThreadAwareness::ThreadAwareness(DPI_AWARENESS_CONTEXT context) {
    if (context != nullptr && SetThreadAwareness() != nullptr) {
        previous_ = SetThreadAwareness()(context);
    }
}

ThreadAwareness::~ThreadAwareness() {
    if (previous_ != nullptr) SetThreadAwareness()(previous_);
}

}  // namespace g513::app
