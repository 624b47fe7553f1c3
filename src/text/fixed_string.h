// A text field of fixed capacity: storing a longer text keeps only its first
// N characters, as the program's records and stored fields require.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

template <std::size_t N>
class FixedString {
 public:
  static constexpr std::size_t kCapacity = N;

  FixedString() = default;
  FixedString(std::string_view s) { Assign(s); }  // NOLINT: implicit on purpose
  FixedString(const char* s) { Assign(s); }       // NOLINT
  FixedString(const std::string& s) { Assign(s); }  // NOLINT

  FixedString& operator=(std::string_view s) {
    Assign(s);
    return *this;
  }
  FixedString& operator=(const std::string& s) {
    Assign(s);
    return *this;
  }
  FixedString& operator=(const char* s) {
    Assign(s);
    return *this;
  }

  const std::string& str() const { return text_; }
  operator std::string_view() const { return text_; }  // NOLINT
  std::size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }

 private:
  void Assign(std::string_view s) { text_.assign(s.substr(0, N)); }

  std::string text_;
};
