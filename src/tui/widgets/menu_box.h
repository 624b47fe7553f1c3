// TMenuBox: the framed, shadowed box that lists a sub-menu's items, one a
// line, with the keys' names at the right.
#pragma once

#include "tui/widgets/menu_view.h"

class TMenuBox : public TMenuView {
 public:
  TMenuBox(const TRect& bounds, TMenu* menu, TMenuView* parent);

  void Draw() override;
  TRect GetItemRect(const TMenuItem& item) const override;

  // The bounds of a box that shows menu with its top left corner at at,
  // moved left and up (and cut, when it is larger) to lie inside limits.
  static TRect BoundsFor(const TMenu& menu, TPoint at, const TRect& limits);
};
