// SPDX-License-Identifier: MIT
// Reading one entity's groups into an Entity: the kinds that give elements with their geometry,
// every other kind by its name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dxf/cursor.h"
#include "dxf/entity.h"
#include "dxf/layers.h"

namespace g513::dxf {

// The names of the entity kinds that give no element, counted by kind.
class Kinds {
  public:
    uint32_t Index(std::string_view type);
    const std::string& Name(uint32_t kind) const { return names_[kind]; }
    std::size_t size() const { return names_.size(); }

  private:
    std::vector<std::string> names_;
    std::unordered_map<std::string, uint32_t> index_;
};

// Reads the entity whose "0" group is the cursor's into `entity`, appending a polyline's
// vertices to `vertices`, and leaves the cursor at the "0" group after it (or the end). The
// VERTEX and SEQEND records after a POLYLINE are its own. An entity of the paper space gets
// Shape::none. Throws DxfError for a value that is not the number its group holds.
void ReadEntity(Cursor& cursor, Layers& layers, Kinds& kinds, Entity& entity,
                std::vector<Vertex>& vertices);

}  // namespace g513::dxf
