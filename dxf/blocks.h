// SPDX-License-Identifier: MIT
// The block definitions of a drawing: each block's name, base point and entities, kept until
// an insert places them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/entity.h"
#include "dxf/names.h"

namespace g513::dxf {

struct Block {
    std::string name;  // UTF-8, for messages
    double base_x = 0, base_y = 0;
    bool external = false;          // an external reference: its entities are in another file
    uint32_t first = 0, count = 0;  // its entities
};

class Blocks {
  public:
    // Starts the definition of the block spelt `raw`; the entities read until End belong to it.
    void Begin(std::string_view raw, const NameCoding& coding, double base_x, double base_y,
               bool external);
    void Add(const Entity& entity) { entities_.push_back(entity); }
    void End();

    // The block spelt `raw`, or NameIndex::kNone.
    uint32_t Find(std::string_view raw, const NameCoding& coding) {
        return index_.Find(raw, coding);
    }

    const Block& operator[](uint32_t block) const { return blocks_[block]; }
    std::size_t size() const { return blocks_.size(); }
    std::span<const Entity> EntitiesOf(uint32_t block) const {
        return std::span(entities_).subspan(blocks_[block].first, blocks_[block].count);
    }
    // The vertices of the blocks' polylines, to which the reader appends.
    std::vector<Vertex>& vertices() { return vertices_; }
    const std::vector<Vertex>& vertices() const { return vertices_; }

  private:
    std::vector<Block> blocks_;
    std::vector<Entity> entities_;
    std::vector<Vertex> vertices_;
    NameIndex index_;
};

}  // namespace g513::dxf
