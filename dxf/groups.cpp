// SPDX-License-Identifier: MIT
// Groups of an ASCII DXF file, their values, and the recognition of the file by its start.
#include "dxf/groups.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/byte_scan.h"
#include "text/conversions.h"

namespace g513::dxf {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF\r\n\x1A";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The first LF at or after p, or `end`. Eight bytes at a time: most lines of a drawing are a few
// bytes long, for which a call of memchr would cost more than the scan.
const char* LineEnd(const char* p, const char* end) {
    return platform::FirstByte(
        p, end, [](uint64_t v) { return platform::BytesEqual(v, '\n'); },
        [](char c) { return c == '\n'; });
}

// The line at `pos` (without its break) and the position after it; pos is at the end when
// there is none.
std::string_view LineAt(std::string_view text, std::size_t& pos) {
    const char* const begin = text.data() + pos;
    const char* const end = text.data() + text.size();
    const char* const lf = LineEnd(begin, end);
    auto length = static_cast<std::size_t>(lf - begin);
    pos = lf < end ? pos + length + 1 : text.size();
    if (length > 0 && begin[length - 1] == '\r') --length;
    return {begin, length};
}

// A code line that holds no number of at most four digits (with an optional minus sign).
constexpr int kNotACode = INT_MIN;

int CodeOf(std::string_view line) {
    const char* p = line.data();
    const char* end = p + line.size();
    while (p < end && IsBlank(*p)) ++p;
    const bool negative = p < end && *p == '-';
    p += negative;
    const char* const digits = p;
    int code = 0;
    while (p < end && IsDigit(*p) && p - digits < 4) code = code * 10 + (*p++ - '0');
    if (p == digits) return kNotACode;
    while (p < end && IsBlank(*p)) ++p;
    if (p != end) return kNotACode;
    return negative ? -code : code;
}

// A short excerpt of a value for a message: at most 40 bytes of it.
std::string Excerpt(std::string_view value) {
    constexpr std::size_t kMost = 40;
    if (value.size() <= kMost) return std::string(value);
    return std::string(value.substr(0, kMost)) + "...";
}

}  // namespace

FileKind KindOfFile(std::string_view start) {
    if (start.starts_with(kBinarySentinel)) return FileKind::binary_dxf;
    if (start.size() >= 6 && start.starts_with("AC10") && IsDigit(start[4]) && IsDigit(start[5])) {
        return FileKind::dwg;
    }
    if (start.starts_with(kUtf8Mark)) start.remove_prefix(kUtf8Mark.size());
    std::size_t pos = 0;
    // Blank lines first, then comments: each a code line 999 and its value line.
    while (pos < start.size()) {
        std::size_t next = pos;
        const std::string_view line = LineAt(start, next);
        if (!Trimmed(line).empty()) break;
        pos = next;
    }
    for (;;) {
        const std::string_view code = Trimmed(LineAt(start, pos));
        const std::string_view value = LineAt(start, pos);
        if (code == "999") continue;
        return code == "0" && Trimmed(value) == "SECTION" ? FileKind::ascii_dxf : FileKind::other;
    }
}

GroupReader::GroupReader(std::string_view text, std::size_t start, std::size_t first_line)
    : text_(text), pos_(start), line_(first_line) {}

std::string_view GroupReader::NextLine() {
    ++line_;
    return LineAt(text_, pos_);
}

bool GroupReader::Next(Group& group) {
    if (pos_ >= text_.size()) return false;
    code_start_ = pos_;
    code_line_ = line_;
    const std::string_view code_line = NextLine();
    group.code = CodeOf(code_line);
    if (group.code == kNotACode) {
        // A blank line where a code belongs ends the file only when nothing but blanks follows.
        if (Trimmed(code_line).empty() &&
            text_.find_first_not_of(" \t\r\n", pos_) == std::string_view::npos) {
            pos_ = text_.size();
            return false;
        }
        throw DxfError(line(), "the group code \"" + Excerpt(code_line) + "\" is not a number");
    }
    if (group.code < 0 || group.code > kMaxGroupCode) {
        throw DxfError(line(), "the group code " + std::to_string(group.code) +
                                   " is out of range (0 to " + std::to_string(kMaxGroupCode) + ")");
    }
    if (pos_ >= text_.size()) {
        throw DxfError(line(), "the file ends after the group code " + std::to_string(group.code) +
                                   ", before its value");
    }
    value_start_ = pos_;
    group.value = NextLine();
    return true;
}

std::string_view Trimmed(std::string_view value) {
    while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
    while (!value.empty() && IsBlank(value.back())) value.remove_suffix(1);
    return value;
}

double RealValue(std::string_view value, std::size_t line) {
    double real = 0;
    if (ReadReal(Trimmed(value), real) && std::isfinite(real)) return real;
    throw DxfError(line, "\"" + Excerpt(value) + "\" is not a number");
}

int64_t IntegerValue(std::string_view value, std::size_t line) {
    const std::string_view text = Trimmed(value);
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') ++first;
    int64_t integer = 0;
    const auto [end, error] = std::from_chars(first, last, integer);
    if (error == std::errc() && end == last && first != last) return integer;
    throw DxfError(line, "\"" + Excerpt(value) + "\" is not an integer");
}

bool ReadHandle(std::string_view value, uint64_t& handle) {
    const std::string_view text = Trimmed(value);
    if (text.empty() || text.size() > 16) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), handle, 16);
    return error == std::errc() && end == text.data() + text.size();
}

char* WriteHandleText(char* out, uint64_t handle) {
    char* const end = std::to_chars(out, out + 16, handle, 16).ptr;
    for (char* c = out; c < end; ++c) {
        if (*c >= 'a' && *c <= 'f') *c = static_cast<char>(*c - 'a' + 'A');
    }
    return end;
}

std::string HandleText(uint64_t handle) {
    char digits[16];
    return std::string(digits, WriteHandleText(digits, handle));
}

char* WriteRealText(char* out, double value) {
    char* end = std::to_chars(out, out + kRealTextMax, value).ptr;
    char* exponent = std::find(out, end, 'e');
    if (std::find(out, exponent, '.') != exponent) return end;
    // "10" and "1e+21" get their decimal point: "10.0", "1.0e+21".
    std::memmove(exponent + 2, exponent, static_cast<std::size_t>(end - exponent));
    exponent[0] = '.';
    exponent[1] = '0';
    return end + 2;
}

std::string RealText(double value) {
    char text[kRealTextMax];
    return std::string(text, WriteRealText(text, value));
}

}  // namespace g513::dxf
