// SPDX-License-Identifier: MIT
// Large blocks of a program's memory on huge pages. A run of the gap filling fills tables of
// tens of megabytes once; on a virtual machine the first touch of every 4 KiB page can cost
// tens of microseconds, most of a large read or search. malloc maps such blocks with their
// bookkeeping in the first page, which it writes before anyone can ask for huge pages, so the
// start of every block (up to 2 MiB of it) stays on small pages. Here every operator new of
// at least kLargeBlock bytes gets a mapping of its own, aligned to a huge page and advised for
// huge pages before its first byte is written; its last, partial huge page stays on small pages,
// so that no block is rounded up to more memory than it asked for. Smaller blocks, and any
// block once the table of mappings is full, go to malloc as before.
//
// Linked into the programs rather than the library, since it replaces the global operator new
// and delete; only where the system has transparent huge pages.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#include "platform/platform.h"

namespace {

constexpr std::size_t kHugePage = g513::platform::kHugePageSize;
constexpr std::size_t kSmallPage = 4096;
constexpr std::size_t kLargeBlock = std::size_t{2} << 20;
// The block starts this far into its mapping, which keeps every alignment that operator new
// promises, and marks the pointers that may be ours: no other block of ours starts elsewhere.
constexpr std::uintptr_t kOffset = 64;

struct Mapping {
    std::uintptr_t start;
    std::size_t length;
};

constexpr int kMaxMappings = 256;
Mapping mappings[kMaxMappings];
int mapping_count = 0;
std::mutex mappings_lock;

std::size_t RoundUp(std::size_t n, std::size_t unit) {
    return (n + unit - 1) / unit * unit;
}

// A mapping of at least `bytes` whose start is aligned to a huge page, or 0.
std::uintptr_t MapAligned(std::size_t bytes) {
    const std::size_t length = RoundUp(bytes, kSmallPage);
    void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return 0;
    const auto base = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t start = RoundUp(base, kHugePage);
    if (start > base) munmap(raw, start - base);
    const std::uintptr_t end = base + length + kHugePage;
    if (end > start + length) munmap(reinterpret_cast<void*>(start + length), end - start - length);
    return start;
}

void* NewLargeBlock(std::size_t size) {
    if (size > SIZE_MAX - kOffset - 2 * kHugePage) return nullptr;
    const std::size_t length = RoundUp(kOffset + size, kSmallPage);
    const std::uintptr_t start = MapAligned(length);
    if (start == 0) return nullptr;
    const std::size_t whole_huge_pages = length / kHugePage * kHugePage;
    if (whole_huge_pages > 0) {
        madvise(reinterpret_cast<void*>(start), whole_huge_pages, MADV_HUGEPAGE);
    }
    {
        const std::lock_guard<std::mutex> guard(mappings_lock);
        if (mapping_count < kMaxMappings) {
            mappings[mapping_count++] = Mapping{start, length};
            return reinterpret_cast<void*>(start + kOffset);
        }
    }
    munmap(reinterpret_cast<void*>(start), length);
    return nullptr;
}

// Unmaps the block when it is one of ours; false otherwise.
bool DeleteLargeBlock(void* block) {
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    if (address % kHugePage != kOffset) return false;
    Mapping found{0, 0};
    {
        const std::lock_guard<std::mutex> guard(mappings_lock);
        for (int i = 0; i < mapping_count; ++i) {
            if (mappings[i].start + kOffset != address) continue;
            found = mappings[i];
            mappings[i] = mappings[--mapping_count];
            break;
        }
    }
    if (found.start == 0) return false;
    munmap(reinterpret_cast<void*>(found.start), found.length);
    return true;
}

void* NewFromMalloc(std::size_t size) {
    for (;;) {
        if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

}  // namespace

void* operator new(std::size_t size) {
    if (size >= kLargeBlock) {
        if (void* block = NewLargeBlock(size)) return block;
    }
    return NewFromMalloc(size);
}

void operator delete(void* block) noexcept {
    if (block == nullptr || DeleteLargeBlock(block)) return;
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}
