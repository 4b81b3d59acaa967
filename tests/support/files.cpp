// SPDX-License-Identifier: MIT
// The tests' scratch folders and whole-file access.
#include "support/files.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace g513::testing {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file) {
    // A file that cannot be opened leaves the stream failed, so the first iterator already equals
    // the end one and the result is empty, the same as for a file of no bytes.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteBytes(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing writes out what is still buffered, so a failure at that point is recorded in the
    // stream before fail() is asked.
    out.close();
    return !out.fail();
}

namespace {

fs::path BaseFolder(ScratchFolder::Place place) {
    std::error_code ignored;
    // The error_code form makes a missing folder read as false instead of throwing.
    if (place == ScratchFolder::Place::memory && fs::is_directory("/dev/shm", ignored)) {
        return "/dev/shm";
    }
    return fs::temp_directory_path();
}

}  // namespace

// A name nobody else holds: create_directory reports whether it made the folder itself, so two
// tests that draw the same number never share a folder.
ScratchFolder::ScratchFolder(Place place) {
    const fs::path base = BaseFolder(place);
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate =
            base / ("g513-test-" + std::to_string(random()) + "-" + std::to_string(random()));
        std::error_code error;
        // An error also counts as a lost draw: the next attempt takes new numbers, and after 100
        // of them the constructor throws.
        if (fs::create_directory(candidate, error)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a scratch folder in " + base.string());
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    const auto owner_all = fs::perms::owner_all;
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
        // Setting permissions follows a link, which would change a file outside the scratch
        // folder.
        if (entry.is_symlink(ignored)) continue;
        // The iterator enters a subfolder when it advances, after this line has given the owner
        // access to it.
        fs::permissions(entry.path(), owner_all, fs::perm_options::add, ignored);
    }
    fs::permissions(path_, owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

std::string ScratchFolder::File(std::string_view name) const {
    return (path_ / name).string();
}

std::vector<std::string> ScratchFolder::Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory is listed in no particular order, while tests compare the names with fixed
    // lists.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace g513::testing
