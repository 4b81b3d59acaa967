// SPDX-License-Identifier: MIT
// The DXF fixtures and reading them.
#include "dxf/dxf_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace g513::testing {

namespace fs = std::filesystem;

namespace {

// Finds the DXF fixture files and reads them with dxf::ReadDxf. ReadableDxfFixtures gathers the
// drawings of two folders, without the files that Refused picks out by their stem, and sorts them.
// DxfFixture only joins a name to the folder, so a refused fixture can still be fetched by its
// name.
const fs::path kFolder = fs::path(G513_FIXTURES_DIR) / "dxf";

// The fixtures that pin down a refusal rather than a drawing.
bool Refused(const fs::path& file) {
    const std::string stem = file.stem().string();
    return stem.ends_with("_refused") || stem == "block_cycle";
}

void AddDrawings(const fs::path& folder, std::vector<fs::path>& files) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".dxf" && !Refused(entry.path())) {
            files.push_back(entry.path());
        }
    }
}

}  // namespace

std::vector<fs::path> ReadableDxfFixtures() {
    std::vector<fs::path> files;
    AddDrawings(kFolder, files);
    AddDrawings(kFolder / "librecad", files);
    // directory_iterator promises no order, so the sort is what makes each run go through the
    // fixtures alike.
    std::sort(files.begin(), files.end());
    return files;
}

fs::path DxfFixture(const std::string& name) {
    return kFolder / name;
}

dxf::Drawing ReadDrawing(const std::string& bytes, const dxf::ReadOptions& options) {
    dxf::Drawing drawing;
    dxf::ReadFailure failure;
    // After a failed read the test carries on with whatever the reader had put into `drawing`.
    EXPECT_TRUE(dxf::ReadDxf(bytes, options, drawing, failure))
        << "line " << failure.line << ": " << failure.message;
    return drawing;
}

}  // namespace g513::testing
