/*
 * Fills the view with one character by composing a single row and writing it to all of its lines.
 */
#include "tui/widgets/background.h"

TBackground::TBackground(const TRect& bounds, uint8_t pattern)
    : TView(bounds), Pattern(pattern) {
  GrowMode = gfGrowHiX | gfGrowHiY;
}

void TBackground::Draw() {
  TDrawBuffer b;
  b.MoveChar(0, Pattern, static_cast<uint8_t>(GetColor(1)), Size.x);
  WriteLine(0, 0, Size.x, Size.y, b);
}

TPalette TBackground::GetPalette() const {
  return TPalette("\x01");
}
