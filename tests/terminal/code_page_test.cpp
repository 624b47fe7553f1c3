// The screen's code page table, and how the backend shows its bytes
// without Unicode.
#include "tui/terminal/code_page.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cwchar>
#include <string>

#include "tui/screen/code_page.h"

namespace {

// Checks the code page in both directions between bytes and Unicode, then the narrow glyphs used
// in place of Unicode. The narrow form pairs an optional line-drawing letter with a plain
// character, and the later tests check the letter first, then the whole triple, then the plain
// character for the full byte range. Tables that group several bytes under one result hold them in
// a string walked up to its terminator, so byte 0 can't be listed there.
TEST(CodePage, EveryByteComesBackFromItsGlyph) {
  // Starts at 1 because 0 and 32 share the blank, which maps back to 32 only. For the rest to come
  // back, no two bytes from 1 to 255 may have the same glyph.
  for (int b = 1; b < 256; ++b) {
    const char32_t glyph = Cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_EQ(UnicodeToCp437(glyph), b) << b;
  }
  // 0 shows as a blank, and a blank is 32.
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
  EXPECT_EQ(UnicodeToCp437(U' '), 32);
  EXPECT_EQ(UnicodeToCp437(U'€'), std::nullopt);
  // Byte 127 shows as a house, so the DEL character itself has no byte.
  EXPECT_EQ(UnicodeToCp437(U'\x7f'), std::nullopt);
}

TEST(CodePage, BytesShowAsThePcGlyphs) {
  const struct {
    uint8_t b;
    char32_t glyph;
  } cases[] = {
      {1, U'☺'},   {3, U'♥'},   {7, U'•'},   {8, U'◘'},   {10, U'◙'},
      {24, U'↑'},  {25, U'↓'},  {26, U'→'},  {27, U'←'},  {127, U'⌂'},
      {'A', U'A'}, {129, U'ü'}, {176, U'░'}, {177, U'▒'}, {178, U'▓'},
      {179, U'│'}, {186, U'║'}, {191, U'┐'}, {196, U'─'}, {201, U'╔'},
      {205, U'═'}, {218, U'┌'}, {219, U'█'}, {225, U'ß'}, {254, U'■'},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Cp437ToUnicode(c.b), c.glyph) << int{c.b};
}

TEST(CodePage, EveryGlyphTakesOneColumn) {
  // Copied into a string because a later setlocale call may overwrite the buffer it returns.
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (int b = 0; b < 256; ++b) {
    // wcwidth follows LC_CTYPE, hence the UTF-8 locale. It gives -1 for unprintable characters, 0
    // for combining ones and 2 for wide ones, and any of these would shift the cells after it.
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(Cp437ToUnicode(b))), 1) << b;
  }
  std::setlocale(LC_CTYPE, saved.c_str());
}

// Without Unicode every line, corner and tee, single or double, is the
// single one of the same shape.
TEST(CodePage, BoxDrawingFallsBackToTheLineDrawingSet) {
  // The letters are those by which terminfo's acsc capability names line-drawing glyphs, such as
  // 'q' for a horizontal line.
  const struct {
    const char* bytes;
    char acs;
  } shapes[] = {
      {"\xB3\xBA", 'x'},          // │ ║
      {"\xC4\xCD", 'q'},          // ─ ═
      {"\xDA\xC9\xD5\xD6", 'l'},  // ┌ ╔ ╒ ╓
      {"\xBF\xBB\xB8\xB7", 'k'},  // ┐ ╗ ╕ ╖
      {"\xC0\xC8\xD4\xD3", 'm'},  // └ ╚ ╘ ╙
      {"\xD9\xBC\xBE\xBD", 'j'},  // ┘ ╝ ╛ ╜
      {"\xC3\xCC\xC6\xC7", 't'},  // ├ ╠ ╞ ╟
      {"\xB4\xB9\xB5\xB6", 'u'},  // ┤ ╣ ╡ ╢
      {"\xC2\xCB\xD1\xD2", 'w'},  // ┬ ╦ ╤ ╥
      {"\xC1\xCA\xCF\xD0", 'v'},  // ┴ ╩ ╧ ╨
      {"\xC5\xCE\xD8\xD7", 'n'},  // ┼ ╬ ╪ ╫
      {"\xB0\xB1\xB2", 'a'},      // ░ ▒ ▓
      {"\x18\x1E", '-'},          // ↑ ▲
      {"\x19\x1F", '.'},          // ↓ ▼
      {"\x1A\x10", '+'},          // → ►
      {"\x1B\x11", ','},          // ← ◄
  };
  for (const auto& shape : shapes) {
    for (const char* p = shape.bytes; *p != '\0'; ++p) {
      // Where char is signed, \xB3 reads as -77; the cast brings back 179.
      const auto b = static_cast<uint8_t>(*p);
      const NarrowGlyph g = Cp437NarrowGlyph(b);
      EXPECT_TRUE(g.LineDrawing) << int{b};
      EXPECT_EQ(g.Acs, shape.acs) << int{b};
    }
  }
}

// What shows where the terminal's line-drawing set lacks the glyph, or
// has none: shades and blocks as blanks, so that a shadow or a scroll bar
// is its colour alone; lines as ASCII lines.
TEST(CodePage, WithoutTheLineDrawingGlyphTheLightestStandIn) {
  // Each triple holds the line-drawing flag, its letter and the plain character. Single and double
  // horizontal lines share 'q' but differ in plain text, '-' against '='.
  const struct {
    const char* bytes;
    NarrowGlyph glyph;
  } cases[] = {
      {"\xB0\xB1\xB2", {true, 'a', ' '}},         // ░ ▒ ▓
      {"\xDB\xDC\xDD\xDE\xDF", {false, 0, ' '}},  // █ ▄ ▌ ▐ ▀
      {"\xFE", {true, '`', 'o'}},                 // ■ as the diamond
      {"\xB3\xBA", {true, 'x', '|'}},             // │ ║
      {"\xC4", {true, 'q', '-'}},                 // ─
      {"\xCD", {true, 'q', '='}},                 // ═
      {"\xDA\xC9", {true, 'l', '+'}},             // ┌ ╔
      {"\xD9\xBC", {true, 'j', '+'}},             // ┘ ╝
      {"\xC5\xCE", {true, 'n', '+'}},             // ┼ ╬
      {"\x19", {true, '.', 'v'}},                 // ↓
  };
  for (const auto& c : cases) {
    for (const char* p = c.bytes; *p != '\0'; ++p) {
      const auto b = static_cast<uint8_t>(*p);
      EXPECT_EQ(Cp437NarrowGlyph(b), c.glyph) << int{b};
    }
  }
}

TEST(CodePage, OtherBytesFallBackToAsciiLookAlikes) {
  // These bytes have no line-drawing letter, so only the plain character counts: 130, an accented
  // e, becomes 'e', and 171, a one-half sign, becomes '?'.
  const struct {
    uint8_t b;
    char c;
  } cases[] = {
      {0, ' '},   {'A', 'A'}, {'~', '~'}, {128, 'C'}, {130, 'e'}, {142, 'A'},
      {164, 'n'}, {171, '?'}, {174, '<'}, {224, 'a'}, {236, '?'}, {255, ' '},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Cp437NarrowGlyph(c.b), (NarrowGlyph{false, 0, c.c})) << int{c.b};
  // Covers line-drawing bytes too, since their plain character must also be printable; a control
  // code would act on the terminal instead of filling a cell.
  for (int b = 0; b < 256; ++b) {
    const NarrowGlyph g = Cp437NarrowGlyph(static_cast<uint8_t>(b));
    EXPECT_TRUE(std::isprint(static_cast<unsigned char>(g.Char))) << b;
  }
}

}  // namespace
