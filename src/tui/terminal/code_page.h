// Code page 437, the character set the framework draws in, against
// Unicode, and what each byte looks like on a terminal without Unicode.
#pragma once

#include <cstdint>
#include <optional>

// The glyph byte b shows as. Byte 0 is a blank; 1..31 and 127 are the
// PC's symbols (smileys, card suits, arrows, the house), not controls.
char32_t Cp437ToUnicode(uint8_t b);

// The byte that shows c, when code page 437 has it. A blank is 32, never 0.
std::optional<uint8_t> UnicodeToCp437(char32_t c);

// How a byte shows when the locale is not UTF-8: one of the terminal's
// line-drawing characters (named by the letter curses' ACS_ table is
// indexed with: 'x' for ACS_VLINE, 'a' for ACS_CKBOARD ...) where the
// terminal has it, else a plain ASCII character (a blank for shades and
// blocks).
struct NarrowGlyph {
  bool LineDrawing = false;
  char Acs = 0;     // When LineDrawing.
  char Char = '?';  // Without the line-drawing character.

  friend bool operator==(const NarrowGlyph&, const NarrowGlyph&) = default;
};

NarrowGlyph Cp437NarrowGlyph(uint8_t b);
