// SPDX-License-Identifier: MIT
// The command buffer: the lines of the response in order, kept as the very text that the save
// writes (every line followed by CR LF) behind room for the UTF-8 mark, so that saving a
// response of plain lines writes the buffer itself. It reads like a vector of lines.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace g513 {

class CommandBuffer {
  public:
    CommandBuffer();

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    // Line i without its CR LF.
    std::string_view operator[](std::size_t i) const;

    void push_back(std::string_view line);
    // Keeps the first n lines (n <= size()).
    void resize(std::size_t n);
    // Drops every line and gives the storage back.
    void clear();
    // Room for `lines` more lines of `bytes` bytes in all.
    void reserve(std::size_t lines, std::size_t bytes);

    // Every line followed by CR LF, with the UTF-8 mark ahead when `mark`.
    std::string_view Text(bool mark) const;
    // True when every line is ASCII, and so the same bytes in UTF-8 and any ANSI code page.
    bool IsAscii() const { return ascii_; }

    std::vector<std::string> lines() const { return {begin(), end()}; }

    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        const_iterator(const CommandBuffer* buffer, std::size_t i) : buffer_(buffer), i_(i) {}
        std::string_view operator*() const { return (*buffer_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++i_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return i_ == other.i_; }

      private:
        const CommandBuffer* buffer_ = nullptr;
        std::size_t i_ = 0;
    };
    using iterator = const_iterator;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

  private:
    std::string text_;               // the UTF-8 mark, then every line and its CR LF
    std::vector<std::size_t> ends_;  // where each line's CR LF ends in text_
    // Stays false once a line was not ASCII, even when it is taken back: it only spares the
    // save an encoding that would change nothing.
    bool ascii_ = true;
};

bool operator==(const CommandBuffer& buffer, const std::vector<std::string>& lines);

}  // namespace g513
