// SPDX-License-Identifier: MIT
// Placing the drawing's entities: the model space's own at once, an insert's by the entities of
// its block under the insert's map, down every level of nesting, into the element tables. Every
// entity that gives no element is counted by what kept it out. The work is bounded before it is
// done: a block is weighed once (the elements it gives at most and what it leaves out, for each
// fate its layer-0 entities can inherit), so that a multiple insert of a billion rows is refused
// by its weight instead of expanded, and a block that inserts itself is found by name.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "dxf/blocks.h"
#include "dxf/elements.h"
#include "dxf/entity.h"
#include "dxf/entity_reader.h"
#include "dxf/layers.h"

namespace g513::dxf {

// The entities kept out of the tables, by the reason. Counts saturate at UINT64_MAX.
struct Tally {
    std::vector<uint64_t> kinds;  // the kinds that give no element, by their index in Kinds
    uint64_t hidden = 0;          // on a layer that is off or frozen, or invisible
    uint64_t outside = 0;         // on a layer that --layers does not name
    uint64_t out_of_plane = 0;    // an extrusion other than (0, 0, 1) and (0, 0, -1)

    void AddKind(uint32_t kind, uint64_t n);
    // Adds `times` times the counts of `other`.
    void Add(const Tally& other, uint64_t times);
};

class Placer {
  public:
    // `limit`: the most elements the drawing may give, counted before any is placed.
    Placer(const Layers& layers, Kinds& kinds, Blocks& blocks, Elements& elements, Tally& tally,
           uint64_t limit)
        : layers_(layers),
          kinds_(kinds),
          blocks_(blocks),
          elements_(elements),
          tally_(tally),
          limit_(limit) {}

    // Places an entity of the model space, whose polyline vertices are `vertices`. Throws
    // DxfError when an insert's block inserts itself or the elements would pass the limit.
    void Place(const Entity& entity, std::span<const Vertex> vertices);

  private:
    // What a block gives for one fate of its layer-0 entities.
    struct Yield {
        enum class State : uint8_t { unknown, weighing, known };
        State state = State::unknown;
        uint64_t elements = 0;  // at most
        Tally tally;
        std::vector<uint32_t> giving;  // its entities that give elements, in order
    };
    // What an entity does: give elements (`elements` at most), be counted, or insert a block.
    struct Verdict {
        uint64_t elements = 0;
        Tally tally;
        uint32_t block = NameIndex::kNone;  // an insert to expand
        Fate child_fate = Fate::taken;
        uint64_t copies = 0;
    };

    // A block being weighed, and how far.
    struct Step {
        uint32_t block;
        Fate fate;
        uint32_t next;
    };

    // The verdict on `e`, whose layer-0 entities take `inherited` when it lies in a block.
    Verdict Judge(const Entity& e, const Fate* inherited);
    Yield& YieldOf(uint32_t block, Fate fate) { return yields_[block][static_cast<int>(fate)]; }
    // Weighs the block and every block it inserts, without recursion.
    const Yield& Weigh(uint32_t block, Fate fate);
    [[noreturn]] void ThrowCycle(const std::vector<Step>& path, uint32_t block,
                                 const Entity& insert) const;
    void Expand(const Entity& insert, uint32_t block, Fate fate);
    void Emit(const Entity& e, const Placement& p, std::span<const Vertex> vertices);
    void Promise(uint64_t elements, const Entity& e);

    const Layers& layers_;
    Kinds& kinds_;
    Blocks& blocks_;
    Elements& elements_;
    Tally& tally_;
    uint64_t limit_;
    uint64_t promised_ = 0;
    std::vector<std::array<Yield, 3>> yields_;  // by block and fate
    std::vector<uint8_t> on_path_;              // by block: being weighed
};

}  // namespace g513::dxf
