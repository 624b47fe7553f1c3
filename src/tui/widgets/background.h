// TBackground: the desktop's pattern, a single character repeated over the
// whole area.
#pragma once

#include "tui/widgets/view.h"

class TBackground : public TView {
 public:
  TBackground(const TRect& bounds, uint8_t pattern);

  void Draw() override;
  TPalette GetPalette() const override;

  uint8_t Pattern;
};
