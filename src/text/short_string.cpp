#include "text/short_string.h"

#include <algorithm>
#include <cstring>

namespace {

std::string_view Clip(std::string_view s) {
  return s.substr(0, std::min(s.size(), kMaxStrLength));
}

void ClipInPlace(std::string& s) {
  if (s.size() > kMaxStrLength)
    s.resize(kMaxStrLength);
}

// Positions 0 and 1 both give index 0, and position 5 gives index 4.
std::size_t FromPosition(uint8_t i) {
  return i == 0 ? 0 : i - 1u;
}

}  // namespace

bool IsTrimBlank(char c) {
  return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == ' ';
}

bool IsWordEndBlank(char c) {
  return IsTrimBlank(c) || c == '\r';
}

int Sign(int16_t x) {
  return (x > 0) - (x < 0);
}

uint8_t StrLength(std::string_view s) {
  return static_cast<uint8_t>(Clip(s).size());
}

bool StrIsEmpty(std::string_view s) {
  return s.empty();
}

char CharAt(std::string_view s, uint8_t i) {
  s = Clip(s);
  const std::size_t at = FromPosition(i);
  return at < s.size() ? s[at] : '\0';
}

// Clipping keeps the index at 254 or less, so adding 1 still fits the result and cannot wrap to 0,
// which means not found.
uint8_t CharPos(std::string_view s, char c) {
  const std::size_t at = Clip(s).find(c);
  return at == std::string_view::npos ? 0 : static_cast<uint8_t>(at + 1);
}

void AppendChar(std::string& s, char c) {
  ClipInPlace(s);
  if (s.size() < kMaxStrLength)
    s.push_back(c);
}

void DeleteChars(std::string& s, uint8_t i, uint8_t n) {
  ClipInPlace(s);
  const std::size_t at = FromPosition(i);
  if (n == 0 || at >= s.size())
    return;
  // With "abcde", i = 4 and n = 9, at is 3 and only "de" goes.
  s.erase(at, n);
}

std::string SubStr(std::string_view s, uint8_t i, uint8_t n) {
  s = Clip(s);
  const std::size_t at = FromPosition(i);
  if (at >= s.size())
    return {};
  return std::string(s.substr(at, n));
}

std::string LeftStr(std::string_view s, uint8_t n) {
  return std::string(Clip(s).substr(0, n));
}

std::string StrAfter(std::string_view s, std::string_view sub) {
  s = Clip(s);
  sub = Clip(sub);
  if (sub.empty())
    return {};
  const std::size_t at = s.find(sub);
  if (at == std::string_view::npos)
    return {};
  return std::string(s.substr(at + sub.size()));
}

std::string StrBefore(std::string_view s, std::string_view sub) {
  s = Clip(s);
  sub = Clip(sub);
  if (sub.empty())
    return std::string(s);
  // When sub is absent, find returns npos, and substr with that count takes the whole of s.
  return std::string(s.substr(0, s.find(sub)));
}

std::string PadRight(std::string_view s, char c, uint8_t w) {
  std::string result(Clip(s));
  if (result.size() < w)
    result.append(w - result.size(), c);
  return result;
}

std::string TrimRight(std::string_view s) {
  s = Clip(s);
  std::size_t end = s.size();
  while (end > 0 && IsTrimBlank(s[end - 1]))
    --end;
  return std::string(s.substr(0, end));
}

std::string Counted(uint64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string TrimSpaces(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return {};
  const std::size_t last = s.find_last_not_of(' ');
  return std::string(s.substr(first, last - first + 1));
}

void TrimLeft(std::string& s) {
  ClipInPlace(s);
  std::size_t start = 0;
  while (start < s.size() && IsTrimBlank(s[start]))
    ++start;
  s.erase(0, start);
}

char UpCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

void UpperCase(std::string& s) {
  ClipInPlace(s);
  for (char& c : s)
    c = UpCase(c);
}

// From "  one two" this takes "one" and leaves " two". When s holds nothing but trim blanks, both
// strings end up empty, so an empty word tells the caller to stop.
void CutWord(std::string& word, std::string& s) {
  ClipInPlace(s);
  std::size_t start = 0;
  while (start < s.size() && IsTrimBlank(s[start]))
    ++start;
  if (start == s.size()) {
    word.clear();
    s.clear();
    return;
  }
  // The first character begins the word whatever it is, a CR included.
  std::size_t end = start + 1;
  // A CR ends a word but is not skipped before one: "ab\rcd" gives "ab", and the next call gives
  // "\rcd".
  while (end < s.size() && !IsWordEndBlank(s[end]))
    ++end;
  word = s.substr(start, end - start);
  s.erase(0, end);
}

int16_t StrCompare(std::string_view s1, std::string_view s2) {
  s1 = Clip(s1);
  s2 = Clip(s2);
  // memcmp compares as unsigned bytes, as the order wants.
  const int c =
      std::memcmp(s1.data(), s2.data(), std::min(s1.size(), s2.size()));
  if (c != 0)
    return c < 0 ? -1 : 1;
  // With equal beginnings the length decides: "ab" against "abcd" gives -2. Clipped lengths keep
  // the difference within -255 to 255.
  return static_cast<int16_t>(static_cast<int>(s1.size()) -
                              static_cast<int>(s2.size()));
}
