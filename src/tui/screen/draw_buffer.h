// One line of cells that a view composes before writing it: the
// framework's TDrawBuffer. Positions past the end are ignored, so callers
// need not clip.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tui/screen/screen_buffer.h"

// The widest line a view can write; wider terminals show the rest blank.
inline constexpr int kMaxViewWidth = 1024;

class TDrawBuffer {
 public:
  // Sets count cells from indent on to c; a c of 0 keeps the characters,
  // an attr of 0 keeps the attributes.
  void MoveChar(int indent, uint8_t c, uint8_t attr, int count);
  // Writes the bytes of s from indent on; returns how many were written.
  int MoveStr(int indent, std::string_view s, uint8_t attr);
  // Writes s with "~" switching between the low byte of attrs (normal) and
  // the high byte (highlight); the "~" bytes are not shown. Returns the
  // number of cells written.
  int MoveCStr(int indent, std::string_view s, uint16_t attrs);
  void PutChar(int indent, uint8_t c);

  const TScreenCell* Data() const { return cells_; }

 private:
  TScreenCell cells_[kMaxViewWidth];
};

// The number of cells a "~"-marked text takes.
int CStrLen(std::string_view s);

// Where target lies in a line of items laid out as the menu bar and the
// status line lay theirs: the "~"-marked texts (item.*text) one after
// another from column x on, each with a blank on either side. An item of
// empty text takes no room, and the line ends before the first item that
// would reach past column limit; an empty rectangle for an item that is
// not shown.
template <typename Item>
TRect RowItemRect(const std::vector<Item>& items,
                  std::string Item::*text,
                  const Item& target,
                  int x,
                  int limit) {
  for (const Item& item : items) {
    const std::string& shown = item.*text;
    if (shown.empty())
      continue;
    const int width = CStrLen(shown) + 2;
    if (x + width > limit)
      break;
    if (&item == &target)
      return TRect(x, 0, x + width, 1);
    x += width;
  }
  return TRect();
}
