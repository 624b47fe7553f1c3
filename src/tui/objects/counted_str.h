// Counted strings as the framework's string collections hold them: the
// first byte is the length (0 to 255), the characters follow.
#pragma once

#include <string_view>

inline std::string_view StrOf(const char* counted) {
  return {counted + 1, static_cast<unsigned char>(counted[0])};
}

// A new heap copy of s (its first 255 bytes); DisposeStr frees it.
char* NewStr(std::string_view s);
void DisposeStr(char* counted);
