// SPDX-License-Identifier: MIT
// Hand-written R12 drawings for the tests.
#include "dxf/dxf_text.h"

#include "dxf/groups.h"

namespace g513::testing::dxf_text {

// Builds the text of small DXF drawings by joining strings from the inside out: Group writes one
// code and value, Line, Insert and Block join groups, and Drawing wraps the results in four
// sections and an EOF record. The pieces are plain strings, so a caller can append further groups
// to them, and nothing checks what is passed in. A short code is padded on the left, so 8 becomes
// two spaces and an 8.
std::string Group(int code, const std::string& value) {
    std::string code_text = std::to_string(code);
    if (code_text.size() < 3) code_text.insert(0, 3 - code_text.size(), ' ');
    return code_text + "\n" + value + "\n";
}

// An integer argument would land here too, by conversion to double; the callers below pass integer
// groups such as 70 as text.
std::string Group(int code, double value) {
    return Group(code, dxf::RealText(value));
}

std::string Line(double x1, double y1, double x2, double y2, const std::string& layer) {
    return Group(0, "LINE") + Group(8, layer) + Group(10, x1) + Group(20, y1) + Group(11, x2) +
           Group(21, y2);
}

std::string Insert(const std::string& block, double x, double y, const std::string& more) {
    // `more` comes last, so its groups still belong to this INSERT.
    return Group(0, "INSERT") + Group(8, "0") + Group(2, block) + Group(10, x) + Group(20, y) +
           more;
}

std::string Block(const std::string& name, const std::string& entities) {
    // With the base point at the origin, an insert at (x, y) moves the block's entities by just x
    // and y.
    return Group(0, "BLOCK") + Group(8, "0") + Group(2, name) + Group(70, "0") + Group(10, 0.0) +
           Group(20, 0.0) + entities + Group(0, "ENDBLK") + Group(8, "0");
}

std::string Drawing(const std::string& entities, const std::string& blocks,
                    const std::string& header) {
    const auto section = [](const std::string& name, const std::string& body) {
        return Group(0, "SECTION") + Group(2, name) + body + Group(0, "ENDSEC");
    };
    return section("HEADER", Group(9, "$ACADVER") + Group(1, "AC1009") + header) +
           section("TABLES", Group(0, "TABLE") + Group(2, "LAYER") + Group(70, "1") +
                                 Group(0, "LAYER") + Group(2, "0") + Group(70, "0") +
                                 Group(62, "7") + Group(6, "CONTINUOUS") + Group(0, "ENDTAB")) +
           section("BLOCKS", blocks) + section("ENTITIES", entities) + Group(0, "EOF");
}

}  // namespace g513::testing::dxf_text
