// SPDX-License-Identifier: MIT
// Small text routines on UTF-8 texts (lengths and positions count bytes; the keys they are used
// on are ASCII), the colour value of three components, and the platform's file and keyboard
// services as the rest of the program calls them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace g513 {

int32_t TextLength(std::string_view text);
std::string CharAt(std::string_view text, int32_t index);
// Position of the first occurrence of `needle` in `text`; -1 when absent or either is empty.
int32_t FindText(std::string_view needle, std::string_view text);
std::string TextFrom(std::string_view text, int32_t start);
std::string TextMid(std::string_view text, int32_t start, int32_t count);

// The text without blanks, full-width spaces (U+3000) and control characters.
std::string StripBlanks(std::string_view text);

// True for printable ASCII (U+0020 to U+007E) and half-width katakana (U+FF61 to U+FF9F),
// judged on the first character of the text.
bool IsHalfWidthChar(std::string_view text);

// 1 for a high surrogate code unit, 2 for a low one, 0 otherwise.
int SurrogateKind(char16_t unit);

int32_t MakeRGB(int32_t r, int32_t g, int32_t b);

bool FileThere(std::string_view name);
bool RemoveFile(std::string_view name);
bool EscapePressed();

}  // namespace g513
