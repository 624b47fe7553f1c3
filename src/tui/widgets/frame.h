// TFrame: the border of a window. It shows the window's state (double line
// when active, single when passive or dragged), its title, number and
// icons, outlines the window's framed sub-views, and turns presses on it
// into closing, zooming, moving and resizing the window.
#pragma once

#include "tui/widgets/view.h"

class TFrame : public TView {
 public:
  explicit TFrame(const TRect& bounds);

  void Draw() override;
  void HandleEvent(TEvent& event) override;
  void SetState(uint16_t state, bool enable) override;
  // 1 passive frame, 2 passive title, 3 active frame, 4 active title,
  // 5 icons.
  TPalette GetPalette() const override;
};
