#include "tui/terminal/code_page.h"

namespace {

// ASCII look-alikes of the bytes outside ASCII; '?' where there is none
// (written \? before characters that would make a trigraph). They stand in
// too for the line-drawing glyphs below that a terminal lacks. Shades and
// blocks are blanks: in their colour they still show a shadow or a bar,
// where a stand-in character would stand out.
constexpr char kLowAscii[] = " oo*****#o#????*><|!?\?-|^v><L-^v";
constexpr char kHighAscii[] =
    "CueaaaaceeeiiiAA"
    "E??ooouuyOUcLY?f"
    "aiounNao????\?!<>"
    "   |++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++     "
    "aB????u???????e?"
    "=????\?/~????n2o ";
static_assert(sizeof(kLowAscii) == 32 + 1 && sizeof(kHighAscii) == 128 + 1);

struct LineGlyph {
  uint8_t Byte;
  char Acs;
};

// Curses has single lines only, so double and mixed lines take the single
// shape of the same corner, tee or line. It has no half blocks, and its
// full block would make a shadow a heavy bar; the small square is its
// diamond.
constexpr LineGlyph kLineGlyphs[] = {
    {4, '`'},   {7, '~'},   {16, '+'},  {17, ','},  {24, '-'},  {25, '.'},
    {26, '+'},  {27, ','},  {30, '-'},  {31, '.'},  {156, '}'}, {176, 'a'},
    {177, 'a'}, {178, 'a'}, {179, 'x'}, {180, 'u'}, {181, 'u'}, {182, 'u'},
    {183, 'k'}, {184, 'k'}, {185, 'u'}, {186, 'x'}, {187, 'k'}, {188, 'j'},
    {189, 'j'}, {190, 'j'}, {191, 'k'}, {192, 'm'}, {193, 'v'}, {194, 'w'},
    {195, 't'}, {196, 'q'}, {197, 'n'}, {198, 't'}, {199, 't'}, {200, 'm'},
    {201, 'l'}, {202, 'v'}, {203, 'w'}, {204, 't'}, {205, 'q'}, {206, 'n'},
    {207, 'v'}, {208, 'v'}, {209, 'w'}, {210, 'w'}, {211, 'm'}, {212, 'm'},
    {213, 'l'}, {214, 'l'}, {215, 'n'}, {216, 'n'}, {217, 'j'}, {218, 'l'},
    {227, '{'}, {241, 'g'}, {242, 'z'}, {243, 'y'}, {248, 'f'}, {249, '~'},
    {250, '~'}, {254, '`'},
};

}  // namespace

NarrowGlyph Cp437NarrowGlyph(uint8_t b) {
  NarrowGlyph glyph;
  if (b < 32)
    glyph.Char = kLowAscii[b];
  else if (b == 127)
    glyph.Char = '?';
  else if (b < 128)
    glyph.Char = static_cast<char>(b);
  else
    glyph.Char = kHighAscii[b - 128];
  for (const LineGlyph& g : kLineGlyphs) {
    if (g.Byte == b) {
      glyph.LineDrawing = true;
      glyph.Acs = g.Acs;
    }
  }
  return glyph;
}
