// SPDX-License-Identifier: MIT
// Small R12 drawings written by hand in the tests: the groups of a few entities and blocks, and
// the sections around them.
#pragma once

#include <string>

namespace g513::testing::dxf_text {

// One group: its code right-aligned in three columns, its value, each on a line of its own.
std::string Group(int code, const std::string& value);
std::string Group(int code, double value);

std::string Line(double x1, double y1, double x2, double y2, const std::string& layer = "0");
// An insert of `block` at (x, y); `more` holds any further groups (scales, rows, ...).
std::string Insert(const std::string& block, double x, double y, const std::string& more = "");
std::string Block(const std::string& name, const std::string& entities);

// A whole file: the header (with $ACADVER AC1009 and `header` after it), a layer table with
// layer 0, the blocks and the entities.
std::string Drawing(const std::string& entities, const std::string& blocks = "",
                    const std::string& header = "");

}  // namespace g513::testing::dxf_text
