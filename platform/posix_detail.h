// SPDX-License-Identifier: MIT
// Helpers shared by the POSIX implementations of the platform services.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace g513::platform::posix {

// A path as the system calls take it; empty when the name cannot name a file at all
// (empty, or holding a NUL that would silently shorten it).
inline std::string SystemPath(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) return {};
    return std::string(name);
}

inline std::string Reason(int err) {
    return std::strerror(err);
}

}  // namespace g513::platform::posix
