// SPDX-License-Identifier: MIT
// The layers of a drawing: those of its layer table with their state (off, frozen) and those
// its entities merely name, and which of them the work takes (every visible layer, or those of
// --layers).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "dxf/names.h"

namespace g513::dxf {

// What becomes of the entities on a layer: taken; hidden, as the layer is off or frozen; or
// outside the layers the work is limited to.
enum class Fate : uint8_t { taken, hidden, outside };

struct LayerInfo {
    std::string name;  // UTF-8, as the file spells it first
    bool in_table = false;
    bool off = false;
    bool frozen = false;
};

class Layers {
  public:
    // `only`: the names of --layers (UTF-8, any case); empty takes every layer.
    explicit Layers(const std::vector<std::string>& only);

    void SetCoding(const NameCoding& coding) { coding_ = coding; }
    const NameCoding& coding() const { return coding_; }

    // The index of the layer spelt `raw`, which then stays valid while the reader runs; a layer
    // that is not in the table is added.
    uint32_t Find(std::string_view raw);
    // An entry of the layer table.
    void Define(std::string_view raw, bool off, bool frozen);

    Fate FateOf(uint32_t layer) const { return fates_[layer]; }
    bool Frozen(uint32_t layer) const { return layers_[layer].frozen; }
    // Layer "0": the one whose entities in a block take the layer of the insert.
    uint32_t zero() const { return zero_; }

    const std::vector<LayerInfo>& all() const { return layers_; }

  private:
    Fate Judge(const LayerInfo& layer) const;

    NameCoding coding_;
    NameIndex index_;
    std::vector<LayerInfo> layers_;
    std::vector<Fate> fates_;
    std::unordered_set<std::string> only_;
    uint32_t zero_;
};

}  // namespace g513::dxf
