// SPDX-License-Identifier: MIT
// Round trip of whole selections on every file of the corpus of real drawings.
#include <gtest/gtest.h>

#include <filesystem>

#include "exchange/roundtrip_check.h"
#include "support/files.h"

namespace g513 {
namespace {

TEST(RoundTrip, EveryFileOfTheCorpus) {
    testing::ScratchFolder dir;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(G513_CORPUS_DIR)) {
        if (entry.path().extension() != ".txt") continue;
        testing::CheckRoundTrip(entry.path().string(), dir.File("JWC_TEMP.TXT"));
        ++files;
    }
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace g513
