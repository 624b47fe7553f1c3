// Character classes of the picture matcher. Each class is one lookup in a
// table of 256 codes, ordered so that one comparison gives a union of
// classes; bytes 128 to 255 have no class and fail every predicate.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

inline constexpr int8_t kNoClass = -1;

// 0 control, 1 punctuation and space, 2 digit, 3 small letter, 4 capital.
extern const std::array<int8_t, 256> CharClass;
// 0 blank, 1 other printable, 2 octal digit, 3 hex digit that is not octal.
extern const std::array<int8_t, 256> NumClass;

bool IsDigit(unsigned char c);
bool IsAlphaNum(unsigned char c);
bool IsPrintable(unsigned char c);
bool IsLower(unsigned char c);
bool IsUpper(unsigned char c);
bool IsBinDigit(unsigned char c);
bool IsOctDigit(unsigned char c);
bool IsHexDigit(unsigned char c);

// True when s has the picture's length and each character fits the
// picture character at its place: 9 digit, A capital, a small letter,
// X letter or digit, @ printable, B binary, Q octal, H hexadecimal digit;
// any other picture character stands for itself.
bool PictureMatch(std::string_view picture, std::string_view s);
