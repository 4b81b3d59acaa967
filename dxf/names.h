// SPDX-License-Identifier: MIT
// The names of a drawing (layers, blocks): how the file encodes them, and how they are found
// again by their spelling in any case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace g513::dxf {

// How a file encodes its names: in UTF-8 from R2007 (AC1021) on, before that in the code page
// that $DWGCODEPAGE names (ANSI_1252 when it names none). In both, "\U+XXXX" stands for the
// character U+XXXX.
struct NameCoding {
    bool utf8 = false;
    int code_page = 1252;
};

NameCoding CodingOf(std::string_view acadver, std::string_view dwgcodepage);

// The version number of "$ACADVER" ("AC1015" gives 1015); 0 when there is none.
int VersionNumber(std::string_view acadver);

// A name as the file spells it, in UTF-8.
std::string DecodeName(std::string_view raw, const NameCoding& coding);

// A name for the file: UTF-8 where the file is, else ASCII with "\U+XXXX" for every other
// character.
std::string EncodeName(std::string_view utf8, const NameCoding& coding);

// Names match whatever the case of their ASCII letters: the key they are found by.
std::string NameKey(std::string_view utf8);

// Indexes of names, found by their spelling in the file: the spelling seen before is found at
// once, any other is decoded and found by its key.
class NameIndex {
  public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // The index of the name spelt `raw`, or kNone. `raw` must stay valid while the index
    // lives: it is kept as the spelling's key.
    uint32_t Find(std::string_view raw, const NameCoding& coding);
    // Enters a name under its key (NameKey of its UTF-8 text) and its spelling `raw`.
    void Insert(std::string_view raw, const std::string& key, uint32_t index);

  private:
    std::unordered_map<std::string_view, uint32_t> by_spelling_;
    std::unordered_map<std::string, uint32_t> by_key_;
    std::string_view last_spelling_;
    uint32_t last_index_ = kNone;
};

}  // namespace g513::dxf
