/*
 * Sorts bytes into classes through two lookup tables and matches text against pictures with them.
 * PictureMatch turns each char into an unsigned char before calling a predicate, so an index stays
 * within 0 to 255. The order of the codes matters: predicates that compare with ">" accept a code
 * and those above it, so renumbering a class changes them.
 */
#include "catalog/char_classes.h"

namespace {

constexpr std::array<int8_t, 256> MakeCharClass() {
  std::array<int8_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    // Bytes from 128 up match no branch and keep -1, which fails the "==" and the ">" predicates
    // alike.
    int8_t code = kNoClass;
    if (c < 32 || c == 127)
      code = 0;
    else if (c >= '0' && c <= '9')
      code = 2;
    else if (c >= 'a' && c <= 'z')
      code = 3;
    else if (c >= 'A' && c <= 'Z')
      code = 4;
    else if (c < 127)
      code = 1;
    table[static_cast<std::size_t>(c)] = code;
  }
  return table;
}

constexpr std::array<int8_t, 256> MakeNumClass() {
  std::array<int8_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    int8_t code = kNoClass;
    // Control bytes outside 9 to 13 get no class here, though CharClass gives them 0.
    if ((c >= 9 && c <= 13) || c == 32)
      code = 0;
    else if (c >= '0' && c <= '7')
      code = 2;
    else if (c == '8' || c == '9' || (c >= 'A' && c <= 'F') ||
             (c >= 'a' && c <= 'f'))
      code = 3;
    else if (c > 32 && c < 127)
      code = 1;
    table[static_cast<std::size_t>(c)] = code;
  }
  return table;
}

}  // namespace

const std::array<int8_t, 256> CharClass = MakeCharClass();
const std::array<int8_t, 256> NumClass = MakeNumClass();

bool IsDigit(unsigned char c) {
  return CharClass[c] == 2;
}
bool IsAlphaNum(unsigned char c) {
  return CharClass[c] > 1;
}
bool IsPrintable(unsigned char c) {
  return CharClass[c] > 0;
}
bool IsLower(unsigned char c) {
  return CharClass[c] == 3;
}
bool IsUpper(unsigned char c) {
  return CharClass[c] == 4;
}
bool IsBinDigit(unsigned char c) {
  return c == '0' || c == '1';
}
bool IsOctDigit(unsigned char c) {
  return NumClass[c] == 2;
}
bool IsHexDigit(unsigned char c) {
  // '7' has code 2 and 'f' code 3, so both pass; 'g' has 1 and fails.
  return NumClass[c] > 1;
}

bool PictureMatch(std::string_view picture, std::string_view s) {
  // Equal lengths keep picture[i] in range below; "B7" fails "A99" here.
  if (picture.size() != s.size())
    return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    bool fits;
    switch (picture[i]) {
      case '9':
        fits = IsDigit(c);
        break;
      case 'A':
        fits = IsUpper(c);
        break;
      case 'a':
        fits = IsLower(c);
        break;
      case 'X':
        fits = IsAlphaNum(c);
        break;
      case '@':
        fits = IsPrintable(c);
        break;
      case 'B':
        fits = IsBinDigit(c);
        break;
      case 'Q':
        fits = IsOctDigit(c);
        break;
      case 'H':
        fits = IsHexDigit(c);
        break;
      default:
        fits = s[i] == picture[i];
        break;
    }
    if (!fits)
      return false;
  }
  return true;
}
