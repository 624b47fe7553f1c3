#pragma once

#include <string>
#include <vector>

#include "tui/objects/collection.h"
#include "tui/objects/counted_str.h"

// The counted strings of a collection, in its order.
inline std::vector<std::string> TextsOf(const TCollection<char>& c) {
  std::vector<std::string> texts;
  c.ForEach([&](char* item) { texts.emplace_back(StrOf(item)); });
  return texts;
}
