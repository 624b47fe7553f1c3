// What each code page 437 byte looks like on a terminal without Unicode.
// Where the locale is UTF-8 the backend shows a byte as its Unicode glyph
// and maps typed characters back, both through the screen's table, which
// this header brings along for it.
#pragma once

#include <cstdint>

#include "tui/screen/code_page.h"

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
