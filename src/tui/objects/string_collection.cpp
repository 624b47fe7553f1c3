/*
 * Allocates and frees length-prefixed strings and gives the collections their item handling: both
 * free items through DisposeStr, so these must come from NewStr or another new char[], and the
 * sorted one orders by StrCompare's sign.
 */
#include "tui/objects/string_collection.h"

#include <algorithm>
#include <cstring>

#include "text/short_string.h"
#include "tui/objects/counted_str.h"

char* NewStr(std::string_view s) {
  const std::size_t length = std::min(s.size(), kMaxStrLength);
  char* counted = new char[length + 1];
  counted[0] = static_cast<char>(length);
  std::memcpy(counted + 1, s.data(), length);
  return counted;
}

void DisposeStr(char* counted) {
  delete[] counted;
}

int TStringCollection::Compare(const char* key1, const char* key2) const {
  return Sign(StrCompare(StrOf(key1), StrOf(key2)));
}

void TStringCollection::FreeItem(char* item) {
  DisposeStr(item);
}

void TCountedStrings::FreeItem(char* item) {
  DisposeStr(item);
}
