// SPDX-License-Identifier: MIT
// Reading a whole file, or its start, into memory, on top of the system's own InputFile.
#include <algorithm>

#include "platform/platform.h"

namespace g513::platform {

namespace {

// Reads `file` into `bytes` until its end or until `bytes` is full, growing it on the way when
// `grow` is set; `bytes` holds exactly what was read afterwards.
bool ReadInto(InputFile& file, std::string& bytes, bool grow) {
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (!grow || bytes.empty()) break;
            bytes.resize(bytes.size() * 2);
        }
        std::size_t got = 0;
        if (!file.Read(bytes.data() + filled, bytes.size() - filled, got)) return false;
        if (got == 0) break;
        filled += got;
    }
    bytes.resize(filled);
    return true;
}

}  // namespace

ReadResult ReadWholeFile(std::string_view name, std::string& bytes) {
    bytes.clear();
    InputFile file;
    const ReadResult opened = file.Open(name);
    if (opened != ReadResult::ok) return opened;
    // Room for the announced size and one byte more, so that the end is found without
    // growing; a file that grew meanwhile is read on to its end all the same.
    bytes.resize(static_cast<std::size_t>(file.SizeWhenOpened()) + 1);
    if (ReadInto(file, bytes, true)) return ReadResult::ok;
    bytes.clear();
    return ReadResult::unreadable;
}

ReadResult ReadFileStart(std::string_view name, std::size_t limit, std::string& bytes) {
    bytes.clear();
    InputFile file;
    const ReadResult opened = file.Open(name);
    if (opened != ReadResult::ok) return opened;
    bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(limit, file.SizeWhenOpened())));
    if (ReadInto(file, bytes, false)) return ReadResult::ok;
    bytes.clear();
    return ReadResult::unreadable;
}

}  // namespace g513::platform
