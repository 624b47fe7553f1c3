// Helpers on the program's short strings: counted strings of 0 to 255 bytes
// of the console code page, held in std::string. Lengths, positions and
// counts are 0 to 255 and positions are 1-based; no operation fails, out of
// range values are clipped, and no result is ever longer than 255 bytes. An
// argument longer than 255 bytes is taken as its first 255.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::size_t kMaxStrLength = 255;

// TAB, LF, VT, FF and space: removed by the trims and skipped before a word.
bool IsTrimBlank(char c);
// The trim blanks and CR: they end a word.
bool IsWordEndBlank(char c);

int Sign(int16_t x);
uint8_t StrLength(std::string_view s);
bool StrIsEmpty(std::string_view s);
// The character at position i (0 counts as 1), NUL past the end.
char CharAt(std::string_view s, uint8_t i);
// The position of the first c, 0 when there is none.
uint8_t CharPos(std::string_view s, char c);
// Appends c unless s already holds 255 characters.
void AppendChar(std::string& s, char c);
// Removes n characters from position i (0 counts as 1) on.
void DeleteChars(std::string& s, uint8_t i, uint8_t n);
// At most n characters from position i (0 counts as 1) on.
[[nodiscard]] std::string SubStr(std::string_view s, uint8_t i, uint8_t n);
[[nodiscard]] std::string LeftStr(std::string_view s, uint8_t n);
// What follows the first sub; empty when sub is empty or absent.
[[nodiscard]] std::string StrAfter(std::string_view s, std::string_view sub);
// What precedes the first sub; all of s when sub is empty or absent.
[[nodiscard]] std::string StrBefore(std::string_view s, std::string_view sub);
// s filled with c up to w characters; never shortens s.
[[nodiscard]] std::string PadRight(std::string_view s, char c, uint8_t w);
[[nodiscard]] std::string TrimRight(std::string_view s);
void TrimLeft(std::string& s);
// "1 line" or "3 lines": n and the word for one or for many.
[[nodiscard]] std::string Counted(uint64_t n,
                                  std::string_view one,
                                  std::string_view many);
// s without the spaces at either end, whatever its length: a typed path.
[[nodiscard]] std::string TrimSpaces(std::string_view s);
// a to z become A to Z; every other byte stays: code page 437's other
// letters have no case to ignore in names, keys and hot letters.
char UpCase(char c);
void UpperCase(std::string& s);
// Cuts the first word off s into word; the blank that ended it stays in s.
void CutWord(std::string& word, std::string& s);
// Byte order, case-sensitive, a proper beginning first: negative, zero or
// positive. Only the sign is meaningful to callers.
int16_t StrCompare(std::string_view s1, std::string_view s2);
