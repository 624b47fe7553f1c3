// How a PC colour attribute shows on the terminal at hand.
#pragma once

#include <cstdint>

// What the terminal can show: the 16 colours, 8 colours (bright
// foregrounds through bold, bright backgrounds dimmed), or none.
enum class ColourDepth : uint8_t { Mono, Eight, Sixteen };

ColourDepth ColourDepthFor(int colours, bool noColor);

// The ANSI colour number of a CGA one: the two orders swap blue and red
// (and so cyan and brown); bright colours stay 8 above their dim ones.
int AnsiColourOf(int cga);

// Colours are ANSI numbers, both -1 in monochrome.
struct CellStyle {
  int Fg = -1;
  int Bg = -1;
  bool Bold = false;
  bool Reverse = false;
  bool Underline = false;

  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// In monochrome the attribute shows as the PC's monochrome adapter showed
// it: a background other than black as reverse video, a bright
// foreground as bold, blue (the underline colour) on black underlined.
CellStyle StyleOf(uint8_t attr, ColourDepth depth);
