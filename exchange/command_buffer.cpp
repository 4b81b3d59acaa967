// SPDX-License-Identifier: MIT
// The command buffer as one text; see command_buffer.h.
#include "exchange/command_buffer.h"

#include <algorithm>

#include "platform/platform.h"
#include "platform/utf8.h"

namespace g513 {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

// The mark is present from the start, so the offsets in ends_ count it too.
CommandBuffer::CommandBuffer() : text_(kUtf8Mark) {}

std::string_view CommandBuffer::operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? kUtf8Mark.size() : ends_[i - 1];
    return std::string_view(text_).substr(begin, ends_[i] - kLineEnd.size() - begin);
}

void CommandBuffer::push_back(std::string_view line) {
    text_ += line;
    text_ += kLineEnd;
    ends_.push_back(text_.size());
    ascii_ = ascii_ && utf8::SkipAscii(line, 0) == line.size();
}

void CommandBuffer::resize(std::size_t n) {
    if (n >= size()) return;
    ends_.resize(n);
    // ends_ is cut first, so its last entry is now where the kept text stops.
    text_.resize(n == 0 ? kUtf8Mark.size() : ends_.back());
}

void CommandBuffer::clear() {
    // Swapping with temporaries releases the memory, which clear() on the members need not do.
    std::string(kUtf8Mark).swap(text_);
    std::vector<std::size_t>().swap(ends_);
    ascii_ = true;
}

// `bytes` excludes the line ends, which are added here.
void CommandBuffer::reserve(std::size_t lines, std::size_t bytes) {
    platform::ReserveWholeHugePages(ends_, ends_.size() + lines);
    text_.reserve(text_.size() + bytes + lines * kLineEnd.size());
}

// The view lasts only until the buffer next changes.
std::string_view CommandBuffer::Text(bool mark) const {
    return std::string_view(text_).substr(mark ? 0 : kUtf8Mark.size());
}

bool operator==(const CommandBuffer& buffer, const std::vector<std::string>& lines) {
    return buffer.size() == lines.size() && std::equal(buffer.begin(), buffer.end(), lines.begin());
}

}  // namespace g513
