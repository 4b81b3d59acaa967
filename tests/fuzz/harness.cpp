// SPDX-License-Identifier: MIT
// The scratch folder and the property check of the fuzz harnesses.
#include "harness.h"

#include <cstdio>
#include <cstdlib>

#include "support/files.h"

namespace g513::fuzz {

// In memory where the system offers it: the code under test flushes every file it saves, which
// on a disk would cost more than the rest of a run.
std::string ScratchPath(std::string_view name) {
    static const testing::ScratchFolder folder(testing::ScratchFolder::Place::memory);
    return folder.File(name);
}

void WriteScratchFile(const std::string& path, std::string_view bytes) {
    Require(testing::WriteBytes(path, bytes), "cannot write the scratch file");
}

std::string ReadScratchFile(const std::string& path) {
    return testing::ReadBytes(path);
}

void Require(bool ok, std::string_view what) {
    if (ok) return;
    std::fprintf(stderr, "property failed: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

}  // namespace g513::fuzz
