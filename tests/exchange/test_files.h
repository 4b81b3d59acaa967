// Small helpers shared by the exchange tests: a scratch folder that removes itself, and files
// written into it byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace g513::testing {

// A folder under the system's temporary path, named after the running test. Copying is deleted
// because two owners would remove the same folder.
class ScratchDir {
  public:
    ScratchDir() {
        // This is null outside a running test, so the object must be created within one.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                (std::string("g513_") + info->test_suite_name() + "_" + info->name());
        // Clears what an interrupted earlier run left behind.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        // A test may have taken write permission away, which would block the removal. The
        // error_code forms keep exceptions out of the destructor, where one would end the program.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string File(std::string_view name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline void WriteBytes(const std::string& file, std::string_view bytes) {
    // Binary mode keeps CR LF as given; opening truncates an existing file.
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string& file) {
    // A file that cannot be opened yields an empty string, not an error.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace g513::testing
