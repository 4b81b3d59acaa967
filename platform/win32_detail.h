// SPDX-License-Identifier: MIT
// Helpers shared by the Windows implementations of the platform services.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>

namespace g513::platform::win32 {

// UTF-8 to UTF-16 and back (or to another code page), for texts of any length.
std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view wide, UINT codePage);

// A path as the wide calls take it; empty when the name cannot name a file at all (empty, or
// holding a NUL that would silently shorten it).
std::wstring SystemPath(std::string_view name);

// The system's text for an error code, without its final full stop.
std::string Reason(DWORD err);

}  // namespace g513::platform::win32
