#include "tui/terminal/colour_map.h"

ColourDepth ColourDepthFor(int colours, bool noColor) {
  if (noColor || colours < 8)
    return ColourDepth::Mono;
  if (colours >= 256)
    return ColourDepth::Palette256;
  return colours >= 16 ? ColourDepth::Sixteen : ColourDepth::Eight;
}

int TerminalColourOf(int ansi, ColourDepth depth) {
  constexpr int kLightGrey = 7;
  constexpr int kDarkGrey = 8;
  if (depth != ColourDepth::Palette256)
    return ansi;
  if (ansi == kLightGrey)
    return 248;
  if (ansi == kDarkGrey)
    return 240;
  return ansi;
}

int AnsiColourOf(int cga) {
  const int dim = cga & 7;
  // Bits 0 and 2 trade places: 1 becomes 4, 6 becomes 3.
  const int ansi = (dim & 2) | ((dim & 1) << 2) | ((dim & 4) >> 2);
  return ansi | (cga & 8);
}

CellStyle StyleOf(uint8_t attr, ColourDepth depth) {
  const int fg = attr & 0x0F;
  const int bg = attr >> 4;
  CellStyle style;
  switch (depth) {
    case ColourDepth::Palette256:
    case ColourDepth::Sixteen:
      style.Fg = AnsiColourOf(fg);
      style.Bg = AnsiColourOf(bg);
      break;
    case ColourDepth::Eight:
      style.Fg = AnsiColourOf(fg & 7);
      style.Bg = AnsiColourOf(bg & 7);
      style.Bold = fg >= 8;
      break;
    case ColourDepth::Mono:
      style.Reverse = bg != 0;
      style.Bold = fg >= 8;
      style.Underline = bg == 0 && (fg & 7) == 1;
      break;
  }
  return style;
}
