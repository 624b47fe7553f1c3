#include "tui/core/key_codes.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyCodes, LettersAndDigitsHaveThePcScanCodes) {
  const struct {
    char c;
    uint8_t scan;
  } cases[] = {
      {'a', 0x1E}, {'A', 0x1E}, {'q', 0x10}, {'Q', 0x10},
      {'m', 0x32}, {'z', 0x2C}, {'1', 0x02}, {'9', 0x0A},
      {'0', 0x0B}, {' ', 0},    {'-', 0},    {'\0', 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScanCodeOf(c.c), c.scan) << c.c;
}

// Alt codes have a zero low byte, so the character must be found from the high byte alone. Letters
// come back as capitals whichever case went in. Digits have Alt codes of their own: '1' has scan
// code 0x02, yet Alt+1 is 0x7800.
TEST(KeyCodes, AltCodesCarryNoCharacterAndGiveTheirLetterBack) {
  EXPECT_EQ(AltCodeOf('x'), kbAltX);
  EXPECT_EQ(AltCodeOf('X'), kbAltX);
  EXPECT_EQ(AltCodeOf('1'), 0x7800);
  EXPECT_EQ(AltCodeOf('0'), 0x8100);
  EXPECT_EQ(AltCodeOf('-'), 0x8200);
  EXPECT_EQ(AltCodeOf('='), 0x8300);
  EXPECT_EQ(AltCodeOf(';'), 0);
  for (char c = 'a'; c <= 'z'; ++c)
    EXPECT_EQ(AltCharOf(AltCodeOf(c)), c - 'a' + 'A');
  for (char c = '0'; c <= '9'; ++c)
    EXPECT_EQ(AltCharOf(AltCodeOf(c)), c);
  // Codes that are no Alt letter: a character, function keys, Alt+minus.
  EXPECT_EQ(AltCharOf(CharKeyCode('a')), 0);
  EXPECT_EQ(AltCharOf(kbF1), 0);
  EXPECT_EQ(AltCharOf(0x8200), 0);
  EXPECT_EQ(AltCharOf(kbNoKey), 0);
}

TEST(KeyCodes, CharactersComeWithTheKeyThatTypesThem) {
  const struct {
    char c;
    KeyCode code;
  } cases[] = {
      {'a', 0x1E61},  {'A', 0x1E41},  {'7', 0x0837}, {'&', 0x0826},
      {' ', kbSpace}, {'-', 0x0C2D},  {'_', 0x0C5F}, {'=', 0x0D3D},
      {'[', 0x1A5B},  {'}', 0x1B7D},  {';', 0x273B}, {'"', 0x2822},
      {'`', 0x2960},  {'\\', 0x2B5C}, {',', 0x332C}, {'>', 0x343E},
      {'?', 0x353F},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CharKeyCode(c.c), c.code) << c.c;
  // Bytes above ASCII (accented letters typed) have no key of their own.
  EXPECT_EQ(CharKeyCode(static_cast<char>(0x81)), 0x0081);
}

// The low byte is the letter's place in the alphabet: z, the 26th, gives 0x1A under its scan code
// 0x2C.
TEST(KeyCodes, CtrlLettersAreTheControlBytes) {
  EXPECT_EQ(CtrlCodeOf('a'), kbCtrlA);
  EXPECT_EQ(CtrlCodeOf('E'), kbCtrlE);
  EXPECT_EQ(CtrlCodeOf('m'), kbCtrlM);
  EXPECT_EQ(CtrlCodeOf('n'), kbCtrlN);
  EXPECT_EQ(CtrlCodeOf('z'), 0x2C1A);
  EXPECT_EQ(CtrlCodeOf('1'), 0);
}

TEST(KeyCodes, HotKeyIsTheCharacterAfterTheFirstTildeUpperCase) {
  const struct {
    const char* text;
    char hot;
  } cases[] = {
      {"~Y~es", 'Y'},         {"O~k~", 'K'}, {"E~x~it", 'X'},  {"~1~ One", '1'},
      {"~F~ile ~E~dit", 'F'}, {"Cancel", 0}, {"trailing~", 0}, {"", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HotKey(c.text), c.hot) << c.text;
}

}  // namespace
