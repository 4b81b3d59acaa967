// SPDX-License-Identifier: MIT
// The layers of a drawing and what becomes of the entities on them.
#include "dxf/layers.h"

namespace g513::dxf {

// Gives each layer an index in the order the names are first met, with its fate in a parallel
// array, judged on adding and again on definition. The wanted names are filled in before layer "0"
// is added, as judging it already consults them.
Layers::Layers(const std::vector<std::string>& only) {
    for (const std::string& name : only) only_.insert(NameKey(name));
    zero_ = Find("0");
}

uint32_t Layers::Find(std::string_view raw) {
    const uint32_t found = index_.Find(raw, coding_);
    if (found != NameIndex::kNone) return found;
    const auto index = static_cast<uint32_t>(layers_.size());
    LayerInfo& layer = layers_.emplace_back();
    layer.name = DecodeName(raw, coding_);
    fates_.push_back(Judge(layer));
    index_.Insert(raw, NameKey(layer.name), index);
    return index;
}

void Layers::Define(std::string_view raw, bool off, bool frozen) {
    const uint32_t index = Find(raw);
    LayerInfo& layer = layers_[index];
    layer.in_table = true;
    layer.off = off;
    layer.frozen = frozen;
    // The layer may have been added earlier by name alone, when it was judged with off and frozen
    // both false.
    fates_[index] = Judge(layer);
}

Fate Layers::Judge(const LayerInfo& layer) const {
    if (layer.off || layer.frozen) return Fate::hidden;
    if (!only_.empty() && !only_.contains(NameKey(layer.name))) return Fate::outside;
    return Fate::taken;
}

}  // namespace g513::dxf
