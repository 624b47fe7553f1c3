// A counted string on the stack, as the row collections' searches take
// their keys.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

class CountedKey {
 public:
  explicit CountedKey(std::string_view text) {
    const size_t n = std::min<size_t>(text.size(), 255);
    bytes_[0] = static_cast<char>(n);
    std::memcpy(bytes_ + 1, text.data(), n);
  }
  const char* get() const { return bytes_; }

 private:
  char bytes_[256];
};
