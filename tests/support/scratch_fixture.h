// SPDX-License-Identifier: MIT
// A test fixture with a scratch folder of its own for each test, and short ways to put files in
// it and look at what is left.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"

namespace g513::testing {

class ScratchFolderTest : public ::testing::Test {
  protected:
    std::string PathOf(const std::string& name) const { return folder_.File(name); }

    // Writes the file and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const {
        WriteBytes(PathOf(name), bytes);
        return PathOf(name);
    }

    static std::string Contents(const std::filesystem::path& path) { return ReadBytes(path); }

    std::vector<std::string> Entries() const { return folder_.Entries(); }

    ScratchFolder folder_;
    const std::filesystem::path dir_ = folder_.path();
};

}  // namespace g513::testing
