// TDesktop: the group of windows between the menu bar and the status line,
// over a background. It cycles, tiles and cascades its windows, and keeps
// them inside itself when it changes size.
#pragma once

#include "tui/widgets/group.h"

class TBackground;

// The light shade the desktop is covered with.
inline constexpr uint8_t kDesktopPattern = 176;

class TDesktop : public TGroup {
 public:
  explicit TDesktop(const TRect& bounds);

  void HandleEvent(TEvent& event) override;
  // A window keeps the bounds it was last given (by the user moving,
  // resizing, tiling or cascading it, or by the program), moved inside the
  // desktop and shrunk only where it cannot fit; a zoomed one fills the
  // desktop. So windows never drift, and a return to an earlier size gives
  // the layout back. Other views follow their grow modes.
  TRect SubViewBounds(TView& view) override;

  // Arranges the visible tileable windows side by side inside r; with
  // TileColumnsFirst an odd window count gives more columns than lines.
  void Tile(const TRect& r);
  // Stacks the visible tileable windows inside r, each one line down and
  // one column right of the one behind it.
  void Cascade(const TRect& r);
  // Called when the windows do not fit in the rectangle; does nothing.
  virtual void TileError();

  TBackground* Background = nullptr;
  bool TileColumnsFirst = false;
};
