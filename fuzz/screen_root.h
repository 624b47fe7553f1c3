// Where a fuzz target shows a desktop, as the program would: a group with
// a screen of its own, coloured through the application palette. No
// terminal is opened.
#pragma once

#include "tui/screen/palette.h"
#include "tui/screen/screen_buffer.h"
#include "tui/widgets/group.h"

class ScreenRoot : public TGroup {
 public:
  ScreenRoot() : TGroup(TRect(0, 0, 80, 25)), screen_(80, 25) {
    Buffer = &screen_;
    State = sfVisible | sfSelected | sfFocused | sfExposed;
  }
  TPalette GetPalette() const override {
    return ApplicationPalette(AppPalette::Color);
  }

 private:
  TScreenBuffer screen_;
};
