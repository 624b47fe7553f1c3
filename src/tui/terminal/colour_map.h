// How a PC colour attribute shows on the terminal at hand.
#pragma once

#include <cstdint>

// What the terminal can show: the 256 colours of xterm's palette, the 16
// colours, 8 colours (bright foregrounds through bold, bright backgrounds
// dimmed), or none.
enum class ColourDepth : uint8_t { Mono, Eight, Sixteen, Palette256 };

ColourDepth ColourDepthFor(int colours, bool noColor);

// The ANSI colour number of a CGA one: the two orders swap blue and red
// (and so cyan and brown); bright colours stay 8 above their dim ones.
int AnsiColourOf(int cga);

// The terminal's colour number for an ANSI one. Terminals set their own
// greys (st's colour 7 is #e5e5e5, under which bright white hardly shows),
// so with 256 colours the two greys are the palette's fixed ones nearest
// to the PC's: 248 (#a8a8a8) for light grey (#aaaaaa), 240 (#585858) for
// dark grey (#555555). The other colours stay the terminal's own.
int TerminalColourOf(int ansi, ColourDepth depth);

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
