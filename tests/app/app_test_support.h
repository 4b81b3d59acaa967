// Scratch folders and whole-file access for the program's tests.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace g513::app::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "g513-app-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder with its trailing separator followed by `name`.
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

inline constexpr char kBom[] = "\xEF\xBB\xBF";

// The selection of the typical run: two lines on the x axis with a gap of 0.5 between them.
inline const std::string kTwoLinesWithGap = std::string(kBom) +
                                            "lg0\r\nly2\r\nlc5\r\nlt1\r\n"
                                            "0 0 10 0\r\n10.5 0 20 0\r\n";
// Its response with the bounds 0.1 and 1.
inline const std::string kTwoLinesResponse =
    std::string(kBom) + "bz\r\nlg0\r\nly2\r\nlc5\r\nlt1\r\n10 0 10.5 0\r\n";

inline const std::string kCirclesOnly =
    std::string(kBom) + "lg0\r\nly0\r\nci 0 0 5\r\nci 20 0 5\r\n";

}  // namespace g513::app::testing
