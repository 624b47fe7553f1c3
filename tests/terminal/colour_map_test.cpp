#include "tui/terminal/colour_map.h"

#include <gtest/gtest.h>

namespace {

// CGA and ANSI numbers differ by swapping bits 0 and 2, while bits 1 and 3 stay: CGA 3 (1+2) is
// ANSI 6 (4+2), and CGA 12 (8+4) is ANSI 9 (8+1).
TEST(ColourMap, CgaColoursBecomeAnsiOnes) {
  // black blue green cyan red magenta brown grey, then the bright ones.
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int cga = 0; cga < 16; ++cga)
    EXPECT_EQ(AnsiColourOf(cga), ansi[cga]) << cga;
}

TEST(ColourMap, DepthFollowsTheTerminalUnlessColourIsRefused) {
  EXPECT_EQ(ColourDepthFor(256, false), ColourDepth::Palette256);
  EXPECT_EQ(ColourDepthFor(88, false), ColourDepth::Sixteen);
  EXPECT_EQ(ColourDepthFor(16, false), ColourDepth::Sixteen);
  EXPECT_EQ(ColourDepthFor(8, false), ColourDepth::Eight);
  EXPECT_EQ(ColourDepthFor(2, false), ColourDepth::Mono);
  EXPECT_EQ(ColourDepthFor(-1, false), ColourDepth::Mono);
  EXPECT_EQ(ColourDepthFor(256, true), ColourDepth::Mono);
}

TEST(ColourMap, AttributesShowAtEachDepth) {
  const struct {
    uint8_t attr;
    ColourDepth depth;
    CellStyle style;
  } cases[] = {
      {0x1F, ColourDepth::Sixteen, {15, 4, false, false, false}},
      {0x4E, ColourDepth::Sixteen, {11, 1, false, false, false}},
      {0x9C, ColourDepth::Sixteen, {9, 12, false, false, false}},
      {0x07, ColourDepth::Sixteen, {7, 0, false, false, false}},
      {0x7F, ColourDepth::Palette256, {15, 7, false, false, false}},
      {0x8E, ColourDepth::Palette256, {11, 8, false, false, false}},
      // Eight colours: bright foreground through bold, background dimmed.
      {0x1F, ColourDepth::Eight, {7, 4, true, false, false}},
      {0x9C, ColourDepth::Eight, {1, 4, true, false, false}},
      {0x36, ColourDepth::Eight, {3, 6, false, false, false}},
      // Monochrome, as on the PC's monochrome adapter.
      {0x07, ColourDepth::Mono, {-1, -1, false, false, false}},
      {0x0F, ColourDepth::Mono, {-1, -1, true, false, false}},
      {0x70, ColourDepth::Mono, {-1, -1, false, true, false}},
      {0x1F, ColourDepth::Mono, {-1, -1, true, true, false}},
      {0x01, ColourDepth::Mono, {-1, -1, false, false, true}},
      {0x09, ColourDepth::Mono, {-1, -1, true, false, true}},
      {0x71, ColourDepth::Mono, {-1, -1, false, true, false}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StyleOf(c.attr, c.depth), c.style)
        << std::hex << int{c.attr} << " depth " << int(c.depth);
  }
}

// With 256 colours the greys are the palette's fixed ones nearest to the
// PC's, whatever the terminal made its colours 7 and 8; every other
// colour, and every colour at the other depths, is the terminal's own.
TEST(ColourMap, TheGreysAreFixedOnlyWith256Colours) {
  for (const ColourDepth depth :
       {ColourDepth::Eight, ColourDepth::Sixteen, ColourDepth::Palette256}) {
    for (int ansi = 0; ansi < 16; ++ansi) {
      int expected = ansi;
      if (depth == ColourDepth::Palette256 && ansi == 7)
        expected = 248;
      if (depth == ColourDepth::Palette256 && ansi == 8)
        expected = 240;
      EXPECT_EQ(TerminalColourOf(ansi, depth), expected)
          << ansi << " depth " << int(depth);
    }
  }
}

}  // namespace
