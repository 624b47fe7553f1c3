// TLabel: the caption of a control. It lights up while its control has
// the focus, and a click on it or its hot letter focuses the control.
#pragma once

#include <string_view>

#include "tui/dialogs/static_text.h"

class TLabel : public TStaticText {
 public:
  // text marks its hot letter with "~" ("~N~ame"); link is the control it
  // names, owned by the same dialog (null for a label of nothing).
  TLabel(const TRect& bounds, std::string_view text, TView* link);

  // One line: a blank, then the text with its letter in the shortcut
  // colour, in the highlight colour while the linked control is focused.
  void Draw() override;
  // 1 normal, 2 highlight, 3 shortcut, 4 shortcut.
  TPalette GetPalette() const override;
  // A click or the hot letter (Alt+letter; the plain letter when the
  // focused control takes no text) focuses the link; the focus broadcasts
  // of the link turn the highlight on and off.
  void HandleEvent(TEvent& event) override;

  TView* Link;
  // Whether the label shows as highlighted now.
  bool Light = false;

 private:
  void FocusLink(TEvent& event);
};
