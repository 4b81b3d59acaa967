// SPDX-License-Identifier: MIT
// The DXF drawings the tests read: the small ones made by hand, those of other writers and the
// real ones, and reading one of them with the reader under test.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "dxf/reader.h"

namespace g513::testing {

// Every DXF fixture that reads as a drawing, in name order: tests/fixtures/dxf/*.dxf but those
// refused (whose names end in "_refused" or that pin down a refusal), and the real drawings of
// tests/fixtures/dxf/librecad/.
std::vector<std::filesystem::path> ReadableDxfFixtures();

std::filesystem::path DxfFixture(const std::string& name);

// The drawing in `bytes`, read with `options`; a failure to read fails the test that asks.
dxf::Drawing ReadDrawing(const std::string& bytes, const dxf::ReadOptions& options = {});

}  // namespace g513::testing
