// SPDX-License-Identifier: MIT
// Conversions between text and numbers. Every number the program reads from or writes to the
// exchange file and the settings file passes through these, so their exact forms are part of
// those file formats. They never consult the locale: the decimal separator is always '.'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace g513 {

// Decimal or "$"/"x"/"0x" hexadecimal 32-bit integer after leading blanks and an optional sign;
// anything else (a trailing blank included) gives 0.
int32_t TextToInt(std::string_view text);

std::string IntToText(int32_t value);

// Decimal real after leading blanks: sign, digits with an optional '.', optional exponent,
// nothing after. Converted to the nearest double; invalid text or a magnitude beyond a double
// gives 0.
double TextToReal(std::string_view text);

// TextToReal that tells whether the text was a number: false (and `value` 0) where TextToReal
// reads 0 for want of one.
bool ReadReal(std::string_view text, double& value);

// General format with 15 significant digits, halves away from zero: fixed notation for decimal
// exponents -3 to 15, else "1E-5" style; "INF", "-INF", "NAN".
std::string RealToText(double value);

// The longest text RealToText gives, "-1.23456789012345E-308".
inline constexpr std::size_t kRealTextMax = 22;

// RealToText written at `out`, which has room for kRealTextMax characters; returns the end.
// For writers of many numbers: it builds no string.
char* WriteRealText(char* out, double value);

// The shortest text that reads back as the same double (std::to_chars), up to 17 significant
// digits, "1e+21" where the exponent form is shorter: the exact form of a number, for files that
// carry computed geometry on to another run rather than to the host. TextToReal reads it back to
// the bit; infinities and NaN give "inf" and "nan", which it does not read.
std::string RealToShortestText(double value);

// The longest text RealToShortestText gives, "-2.2250738585072014e-308".
inline constexpr std::size_t kShortestRealTextMax = 24;

// RealToShortestText written at `out`, which has room for kShortestRealTextMax characters;
// returns the end.
char* WriteShortestRealText(char* out, double value);

// RealToText by its plain route alone: the correctly rounded digits of std::to_chars, rounded
// half away from zero (on the exact expansion where they end in a "50"). RealToText itself
// rounds the magnitudes of drawings by integer arithmetic on the exact value, quicker; the two
// must agree, which the tests check.
std::string RealToTextByDigits(double value);

// Fixed notation with `decimals` decimals (0 to 18; other counts give 2), rounded halves away
// from zero from at most 18 significant digits; a value rounding to zero prints unsigned.
std::string RealToFixedText(int decimals, double value);

}  // namespace g513
