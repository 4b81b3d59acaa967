// SPDX-License-Identifier: MIT
// The records of a written DXF file, found by their groups.
#include "dxf/dxf_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>

#include "dxf/groups.h"

namespace g513::testing {

namespace {

// A record: its bytes from its "0" group to the next one, its type, and the values of the
// groups the tests look at.
struct Record {
    // Byte offsets into the file, `end` being one past the last byte; each record ends where the
    // next begins, so the records joined give the file back.
    std::size_t begin = 0, end = 0;
    // The views own no text, so a Record is good only while the bytes it was read from stay alive.
    std::string_view type, section;
    std::string_view layer, name;  // groups 8 and 2
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::size_t handseed_begin = 0, handseed_end = 0;  // the value of $HANDSEED, if here
    std::vector<uint64_t> handles;                     // groups 5 and 105
};

std::vector<Record> RecordsOf(std::string_view file) {
    // A UTF-8 byte order mark would spoil the first group code, so reading starts after its three
    // bytes; offsets still count from the start of the file.
    const std::size_t start = file.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    dxf::GroupReader groups(file, start);
    // This first record, with no type, takes what stands before the first "0" group, the byte
    // order mark included.
    std::vector<Record> records(1);
    records.back().begin = 0;
    std::string_view section, variable;
    for (dxf::Group g; groups.Next(g);) {
        Record& r = records.back();
        if (g.code == 0) {
            r.end = groups.code_start();
            Record& next = records.emplace_back();
            next.begin = groups.code_start();
            next.type = dxf::Trimmed(g.value);
            next.section = section;
            continue;
        }
        // The name is kept in `section` for the records that follow. A SECTION record starts with
        // the name of the section before it and gets its own here.
        if (r.type == "SECTION" && g.code == 2) section = r.section = dxf::Trimmed(g.value);
        if (g.code == 9) variable = dxf::Trimmed(g.value);
        // Header variables have no "0" groups, so the whole header belongs to its SECTION record,
        // and the last group 9 tells whose value a group 5 is. Skipping the rest keeps the seed
        // out of `handles`, where it would count as an object's handle.
        if (g.code == 5 && variable == "$HANDSEED" && r.type == "SECTION") {
            r.handseed_begin = groups.value_start();
            r.handseed_end = groups.value_start() + g.value.size();
            variable = "";
            continue;
        }
        if (g.code == 8) r.layer = g.value;
        if (g.code == 2) r.name = g.value;
        if (g.code == 10) r.x1 = dxf::RealValue(g.value, 0);
        if (g.code == 20) r.y1 = dxf::RealValue(g.value, 0);
        if (g.code == 11) r.x2 = dxf::RealValue(g.value, 0);
        if (g.code == 21) r.y2 = dxf::RealValue(g.value, 0);
        uint64_t handle = 0;
        // Group 105 is where a DIMSTYLE entry keeps its handle, since 5 has another use there.
        if ((g.code == 5 || g.code == 105) && dxf::ReadHandle(g.value, handle)) {
            r.handles.push_back(handle);
        }
    }
    records.back().end = file.size();
    return records;
}

bool Added(const Record& r, std::string_view layer) {
    return (r.type == "LINE" && r.layer == layer) || (r.type == "LAYER" && r.name == layer);
}

// The value of $HANDSEED, or "".
std::string_view Handseed(std::string_view file) {
    for (const Record& r : RecordsOf(file)) {
        if (r.handseed_end > 0)
            return file.substr(r.handseed_begin, r.handseed_end - r.handseed_begin);
    }
    return "";
}

}  // namespace

std::vector<dxf::LineSegment> LinesOnLayer(std::string_view file, std::string_view layer) {
    std::vector<dxf::LineSegment> lines;
    for (const Record& r : RecordsOf(file)) {
        if (r.section == "ENTITIES" && r.type == "LINE" && r.layer == layer) {
            lines.push_back({r.x1, r.y1, r.x2, r.y2});
        }
    }
    return lines;
}

std::string WithoutAddedRecords(std::string_view output, std::string_view input,
                                std::string_view layer) {
    std::string kept;
    for (const Record& r : RecordsOf(output)) {
        if (Added(r, layer)) continue;
        // A zero end means no seed, as a value can't end at offset 0.
        if (r.handseed_end == 0) {
            kept += output.substr(r.begin, r.end - r.begin);
            continue;
        }
        // The record is kept in three pieces, with the input's seed between them. The two seeds
        // may differ in length: an output's 33 can give way to 0000000030.
        kept += output.substr(r.begin, r.handseed_begin - r.begin);
        kept += Handseed(input);
        kept += output.substr(r.handseed_end, r.end - r.handseed_end);
    }
    return kept;
}

void ExpectFreshHandles(std::string_view output, std::string_view input) {
    std::multiset<uint64_t> handles;
    // A multiset keeps repeated handles, so the count below can show them.
    for (const Record& r : RecordsOf(output)) handles.insert(r.handles.begin(), r.handles.end());
    for (const uint64_t h : handles) EXPECT_EQ(handles.count(h), 1u) << "handle " << std::hex << h;
    uint64_t seed = 0, old_seed = 0;
    // A drawing without handles or without a readable seed has nothing more to check.
    if (!dxf::ReadHandle(Handseed(output), seed) || handles.empty()) return;
    dxf::ReadHandle(Handseed(input), old_seed);
    uint64_t old_largest = 0;
    for (const Record& r : RecordsOf(input)) {
        for (const uint64_t h : r.handles) old_largest = std::max(old_largest, h);
    }
    // The new objects' handles lie above the old seed and every old handle, below the new seed.
    for (const uint64_t h : handles) {
        // Handles that may come from the input are passed over. With an old seed of 30 and a
        // largest old handle of 2F, both hexadecimal, 2F is skipped, while 30, 31 and 32 must lie
        // below the new seed, say 33.
        if (h < old_seed && h <= old_largest) continue;
        EXPECT_LT(h, seed) << std::hex << h;
    }
    EXPECT_GE(seed, old_seed);
}

}  // namespace g513::testing
