// Screens as text pictures for tests: each line of a TScreenBuffer as
// UTF-8, with the code page 437 glyphs the framework draws shown as
// themselves.
#pragma once

#include <string>
#include <string_view>

#include "tui/screen/screen_buffer.h"

namespace test {

// Turns a screen buffer into a string that a test can compare with an expected picture. The text
// is built cell by cell into rows and row by row into the screen, from the character bytes alone,
// so colours don't show in it. A byte the glyph table lacks yields an empty view, which tells the
// row builder to choose a character itself. The views refer to string literals and stay valid
// after the call.
inline std::string_view GlyphOf(uint8_t c) {
  switch (c) {
    case 0:
      return " ";
    case 4:
      return "♦";
    case 15:
      return "☼";
    case 16:
      return "►";
    case 17:
      return "◄";
    case 18:
      return "↕";
    case 24:
      return "↑";
    case 25:
      return "↓";
    case 26:
      return "→";
    case 27:
      return "←";
    case 30:
      return "▲";
    case 31:
      return "▼";
    case 176:
      return "░";
    case 177:
      return "▒";
    case 178:
      return "▓";
    case 179:
      return "│";
    case 180:
      return "┤";
    case 182:
      return "╢";
    case 186:
      return "║";
    case 187:
      return "╗";
    case 188:
      return "╝";
    case 191:
      return "┐";
    case 192:
      return "└";
    case 193:
      return "┴";
    case 194:
      return "┬";
    case 195:
      return "├";
    case 196:
      return "─";
    case 197:
      return "┼";
    case 199:
      return "╟";
    case 200:
      return "╚";
    case 201:
      return "╔";
    case 205:
      return "═";
    case 217:
      return "┘";
    case 218:
      return "┌";
    case 219:
      return "█";
    case 220:
      return "▄";
    case 223:
      return "▀";
    case 240:
      return "≡";
    case 254:
      return "■";
  }
  return {};
}

inline std::string RowText(const TScreenBuffer& screen, int y) {
  std::string text;
  for (int x = 0; x < screen.Width(); ++x) {
    const uint8_t c = screen.At(x, y).Char;
    const std::string_view glyph = GlyphOf(c);
    // Letter 'A' (65) has no glyph entry and passes through as itself, while byte 1 becomes '?'.
    // Byte 186 adds three UTF-8 bytes, so the string's length isn't the column count.
    if (!glyph.empty())
      text += glyph;
    else
      text += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
  }
  return text;
}

inline std::string ScreenText(const TScreenBuffer& screen) {
  std::string text;
  for (int y = 0; y < screen.Height(); ++y) {
    text += RowText(screen, y);
    text += '\n';
  }
  return text;
}

}  // namespace test
