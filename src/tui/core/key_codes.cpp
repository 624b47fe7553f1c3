#include "tui/core/key_codes.h"

#include "text/short_string.h"

namespace {

// Scan codes of the letter keys, 'A' to 'Z', on the PC keyboard.
constexpr uint8_t kLetterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
    0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
    0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// The other printable characters of the US layout and the key that types
// them, shifted or not.
struct PunctuationKey {
  char Char;
  uint8_t Scan;
};

constexpr PunctuationKey kPunctuation[] = {
    {' ', 0x39},  {'!', 0x02},  {'@', 0x03}, {'#', 0x04}, {'$', 0x05},
    {'%', 0x06},  {'^', 0x07},  {'&', 0x08}, {'*', 0x09}, {'(', 0x0A},
    {')', 0x0B},  {'-', 0x0C},  {'_', 0x0C}, {'=', 0x0D}, {'+', 0x0D},
    {'[', 0x1A},  {'{', 0x1A},  {']', 0x1B}, {'}', 0x1B}, {';', 0x27},
    {':', 0x27},  {'\'', 0x28}, {'"', 0x28}, {'`', 0x29}, {'~', 0x29},
    {'\\', 0x2B}, {'|', 0x2B},  {',', 0x33}, {'<', 0x33}, {'.', 0x34},
    {'>', 0x34},  {'/', 0x35},  {'?', 0x35},
};

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Alt with a digit has codes of its own, 0x78 for '1' up to 0x81 for '0',
// as have Alt with the two keys to the right of the digits.
constexpr uint8_t kAltDigitBase = 0x78;
constexpr uint8_t kAltMinus = 0x82;
constexpr uint8_t kAltEqual = 0x83;

}  // namespace

uint8_t ScanCodeOf(char c) {
  if (IsLetter(c))
    return kLetterScan[UpCase(c) - 'A'];
  if (c >= '1' && c <= '9')
    return static_cast<uint8_t>(0x02 + (c - '1'));
  if (c == '0')
    return 0x0B;
  return 0;
}

KeyCode AltCodeOf(char c) {
  if (IsLetter(c))
    return static_cast<KeyCode>(ScanCodeOf(c) << 8);
  if (c >= '1' && c <= '9')
    return static_cast<KeyCode>((kAltDigitBase + (c - '1')) << 8);
  if (c == '0')
    return static_cast<KeyCode>((kAltDigitBase + 9) << 8);
  if (c == '-')
    return static_cast<KeyCode>(kAltMinus << 8);
  if (c == '=')
    return static_cast<KeyCode>(kAltEqual << 8);
  return 0;
}

char AltCharOf(KeyCode code) {
  if ((code & 0xFF) != 0)
    return 0;
  const uint8_t scan = code >> 8;
  for (int i = 0; i < 26; ++i) {
    if (kLetterScan[i] == scan)
      return static_cast<char>('A' + i);
  }
  if (scan >= kAltDigitBase && scan < kAltDigitBase + 9)
    return static_cast<char>('1' + (scan - kAltDigitBase));
  if (scan == kAltDigitBase + 9)
    return '0';
  return 0;
}

KeyCode CharKeyCode(char c) {
  const auto byte = static_cast<uint8_t>(c);
  uint8_t scan = ScanCodeOf(c);
  if (scan == 0) {
    for (const PunctuationKey& key : kPunctuation) {
      if (key.Char == c) {
        scan = key.Scan;
        break;
      }
    }
  }
  return static_cast<KeyCode>((scan << 8) | byte);
}

KeyCode CtrlCodeOf(char letter) {
  if (!IsLetter(letter))
    return 0;
  return static_cast<KeyCode>((ScanCodeOf(letter) << 8) |
                              (UpCase(letter) - 'A' + 1));
}

char HotKey(std::string_view text) {
  const size_t at = text.find('~');
  if (at == std::string_view::npos || at + 1 >= text.size())
    return 0;
  return UpCase(text[at + 1]);
}
