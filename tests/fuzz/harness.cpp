// The scratch folder and the property check of the fuzz harnesses.
#include "harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace g513::fuzz {

namespace {

namespace fs = std::filesystem;

class ScratchFolder {
  public:
    // In memory where the system offers it: the code under test flushes every file it saves,
    // which on a disk would cost more than the rest of a run.
    ScratchFolder() {
        std::error_code ignored;
        const fs::path base = fs::is_directory("/dev/shm", ignored) ? fs::path("/dev/shm")
                                                                    : fs::temp_directory_path();
        std::string pattern = (base / "g513-fuzz-XXXXXX").string();
        Require(mkdtemp(pattern.data()) != nullptr, "cannot create the scratch folder");
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

}  // namespace

std::string ScratchPath(std::string_view name) {
    static const ScratchFolder folder;
    return (folder.path() / name).string();
}

void WriteScratchFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Require(static_cast<bool>(out), "cannot write the scratch file");
}

std::string ReadScratchFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Require(bool ok, std::string_view what) {
    if (ok) return;
    std::fprintf(stderr, "property failed: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

}  // namespace g513::fuzz
