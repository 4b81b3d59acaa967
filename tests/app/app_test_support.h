// SPDX-License-Identifier: MIT
// The program's tests' sample exchange files, with the shared scratch folders and file access.
#pragma once

#include <filesystem>
#include <string>

#include "support/files.h"

namespace g513::app::testing {

using g513::testing::ReadBytes;
using g513::testing::ScratchFolder;
using g513::testing::WriteBytes;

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
