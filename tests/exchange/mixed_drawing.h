// A seeded exchange file that holds every kind of element the file carries, with attribute,
// style, marker and curve lines between them, and a share of elements that a writer drops.
#pragma once

#include <cstdint>
#include <string>

namespace g513::testing {

// The file's text in UTF-8, lines ended by CR LF, without a byte-order mark.
std::string MixedDrawingText(uint32_t seed, int elements);

}  // namespace g513::testing
