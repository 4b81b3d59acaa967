// SPDX-License-Identifier: MIT
// Files for the tests: a scratch folder of a test's own that removes itself, and whole files read
// and written byte for byte.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace g513::testing {

// The whole file; empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& file);

// Replaces the file with exactly these bytes; false when that failed.
bool WriteBytes(const std::filesystem::path& file, std::string_view bytes);

// A fresh folder of its own, removed with everything in it, whatever permissions a test left on
// it or in it. In memory where the system has a memory-backed folder and `Place::memory` asks
// for it: code that saves flushes every file, which on a disk would cost more than the test.
class ScratchFolder {
  public:
    enum class Place { temporary, memory };

    explicit ScratchFolder(Place place = Place::temporary);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The path of `name` in the folder.
    std::string File(std::string_view name) const;
    const std::filesystem::path& path() const { return path_; }

    // The names in the folder, sorted: a temporary file left behind shows here.
    std::vector<std::string> Entries() const;

  private:
    std::filesystem::path path_;
};

}  // namespace g513::testing
