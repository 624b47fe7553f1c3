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
  // The most views a desktop holds, its background and windows together:
  // TProgram::InsertWindow refuses a window beyond it, a desktop stores no
  // more and a stored one that claims more is damaged. A count of its
  // windows fits in 16 bits even while a desktop is loaded to replace
  // another.
  static constexpr int kMaxViews = 16'384;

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
