// SPDX-License-Identifier: MIT
// Finding the first byte of a kind in a text eight bytes at a time, for the readers whose lines
// and tokens are mostly short runs of ordinary bytes.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace g513::platform {

inline constexpr uint64_t kEachByte = 0x0101010101010101;
inline constexpr uint64_t kHighBits = 0x8080808080808080;

// The high bit of each byte of v that equals c; false alarms only follow a true one.
inline uint64_t BytesEqual(uint64_t v, char c) {
    const uint64_t x = v ^ (static_cast<uint8_t>(c) * kEachByte);
    return (x - kEachByte) & ~x & kHighBits;
}

// The first byte at or after p that ends the scan, or `end`. `marks(v)` gives, for the eight
// bytes at p read in the order of the text (the first in the lowest byte), the high bit of each
// byte that ends it (false alarms only after a true one); `ends(c)` says the same of one byte,
// for the last few.
template <typename Marks, typename Ends>
const char* FirstByte(const char* p, const char* end, Marks&& marks, Ends&& ends) {
    for (; end - p >= 8; p += 8) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
        const uint64_t found = marks(v) & kHighBits;
        if (found != 0) return p + std::countr_zero(found) / 8;
    }
    while (p < end && !ends(*p)) ++p;
    return p;
}

}  // namespace g513::platform
