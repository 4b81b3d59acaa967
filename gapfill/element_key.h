// SPDX-License-Identifier: MIT
// The one key scheme for the elements of a selection and the points they offer: the kind in the
// top byte, the table index in the 32 bits below it and the offer's position within the element
// in the lowest byte. Keys compare as (kind, index, position), which is the literal order of
// the offers: lines before circles before arcs, lower table index first, first point before
// second, crossing 1 before crossing 2 ... The open-ends check keys its elements the same way,
// with the position 0 and the new segments as a fourth kind.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "geometry/crossings.h"

namespace g513 {

enum class ElementKind : uint64_t { line = 0, circle = 1, arc = 2, segment = 3 };

inline constexpr int kMostOffersPerElement = 256;
static_assert(Crossings::kMost <= kMostOffersPerElement);

inline constexpr uint64_t OfferKey(ElementKind kind, int32_t index, int sub) {
    assert(index >= 0 && sub >= 0 && sub < kMostOffersPerElement);
    return (static_cast<uint64_t>(kind) << 56) |
           (static_cast<uint64_t>(static_cast<uint32_t>(index)) << 8) | static_cast<uint64_t>(sub);
}
inline constexpr ElementKind KeyKind(uint64_t key) {
    return static_cast<ElementKind>(key >> 56);
}
inline constexpr int32_t KeyIndex(uint64_t key) {
    return static_cast<int32_t>((key >> 8) & 0xffffffffu);
}
static_assert(KeyKind(OfferKey(ElementKind::arc, INT32_MAX, kMostOffersPerElement - 1)) ==
                  ElementKind::arc &&
              KeyIndex(OfferKey(ElementKind::arc, INT32_MAX, kMostOffersPerElement - 1)) ==
                  INT32_MAX);

// The key of an element as a whole: its first offer's.
inline constexpr uint64_t ElementKey(ElementKind kind, size_t index) {
    return OfferKey(kind, static_cast<int32_t>(index), 0);
}

// The element an offer belongs to: its kind and table index, without its position within it.
inline constexpr uint64_t KeyElement(uint64_t key) {
    return key >> 8;
}

}  // namespace g513
