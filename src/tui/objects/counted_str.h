// Counted strings as the framework's string collections hold them: the
// first byte is the length (0 to 255), the characters follow.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

inline std::string_view StrOf(const char* counted) {
  return {counted + 1, static_cast<unsigned char>(counted[0])};
}

// A new heap copy of s (its first 255 bytes); DisposeStr frees it.
char* NewStr(std::string_view s);
void DisposeStr(char* counted);

// A counted string held in a field of N bytes, as dialog records and
// search keys hold one: what fits in N - 1 bytes (and 255) is kept, the
// rest of the field is zeros.
template <std::size_t N>
void PutCounted(char (&field)[N], std::string_view s) {
  static_assert(N >= 1 && N <= 256);
  const std::size_t n = std::min(s.size(), N - 1);
  field[0] = static_cast<char>(n);
  std::copy_n(s.begin(), n, field + 1);
  std::fill(field + 1 + n, field + N, '\0');
}

// The counted string of such a field, never past its end.
template <std::size_t N>
std::string_view GetCounted(const char (&field)[N]) {
  const std::size_t n =
      std::min<std::size_t>(static_cast<unsigned char>(field[0]), N - 1);
  return {field + 1, n};
}
