// SPDX-License-Identifier: MIT
// The save's entry points, the same on every system; the steps are each system's own.
#include <mutex>
#include <string>

#include "platform/platform.h"
#include "platform/save_order.h"

namespace g513::platform {

namespace {

std::mutex& SaveMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

bool WriteFilesTogether(std::span<const FileContents> files, std::string* error,
                        std::size_t* failed) {
    std::string reason;
    std::size_t at = 0;
    if (files.size() > kMaxFilesTogether) {
        reason = "more than " + std::to_string(kMaxFilesTogether) + " files in one save";
    } else {
        // One save at a time: the cleanup of leftovers is the process's own.
        const std::lock_guard<std::mutex> lock(SaveMutex());
        if (save_order::SaveOnThisSystem(files, &reason, at)) return true;
    }
    if (error) *error = reason;
    if (failed) *failed = at;
    return false;
}

bool WriteFileAtomically(std::string_view path, std::string_view bytes, std::string* error) {
    const FileContents file{path, bytes};
    return WriteFilesTogether({&file, 1}, error, nullptr);
}

}  // namespace g513::platform
