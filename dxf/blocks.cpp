// SPDX-License-Identifier: MIT
// Block definitions.
#include "dxf/blocks.h"

namespace g513::dxf {

void Blocks::Begin(std::string_view raw, const NameCoding& coding, double base_x, double base_y,
                   bool external) {
    Block& block = blocks_.emplace_back();
    block.name = DecodeName(raw, coding);
    block.base_x = base_x;
    block.base_y = base_y;
    block.external = external;
    block.first = static_cast<uint32_t>(entities_.size());
    // A second definition of a name is kept but never found: the first one holds.
    index_.Insert(raw, NameKey(block.name), static_cast<uint32_t>(blocks_.size() - 1));
}

void Blocks::End() {
    if (blocks_.empty()) return;
    Block& block = blocks_.back();
    block.count = static_cast<uint32_t>(entities_.size() - block.first);
}

}  // namespace g513::dxf
