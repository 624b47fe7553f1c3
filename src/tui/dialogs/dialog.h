// TDialog: the grey, movable, closable window that holds controls (static
// texts, labels, buttons, input lines, lists ...). It runs modally through
// TGroup::ExecView or TProgram::ExecuteDialog and ends with the command of
// the button pressed.
//
//   auto d = std::make_unique<TDialog>(TRect(0, 0, 40, 9), "Name");
//   d->Options |= ofCentered;
//   auto* name = d->Insert(std::make_unique<TInputLine>(TRect(3, 3, 37, 4),
//                                                       30));
//   d->Insert(std::make_unique<TLabel>(TRect(2, 2, 10, 3), "~N~ame", name));
//   d->Insert(std::make_unique<TButton>(TRect(8, 6, 18, 8), "O~K~", cmOK,
//                                       bfDefault));
//   d->Insert(std::make_unique<TButton>(TRect(22, 6, 32, 8), "Cancel",
//                                       cmCancel, bfNormal));
//   d->SelectNext(true);  // from the last control round to the first
//   Command c = TProgram::Application->ExecuteDialog(std::move(d), &record);
#pragma once

#include <string_view>

#include "tui/widgets/window.h"

// Broadcasts inside a dialog. A button that is pressed first tells its
// owner cmRecordHistory, so that history lists keep what their input lines
// hold. A button that takes the focus grabs the default role (and look)
// from the default button with cmGrabDefault, and gives it back with
// cmReleaseDefault when it loses the focus.
enum : Command {
  cmRecordHistory = 60,
  cmGrabDefault = 61,
  cmReleaseDefault = 62,
};

class TDialog : public TWindow {
 public:
  // A dialog has no number, moves and closes but does not grow or zoom,
  // and casts a shadow. On a desktop that changes size it keeps its place,
  // moved inside and shrunk only where it cannot fit.
  TDialog(const TRect& bounds, std::string_view title);

  // The 32 grey dialog colours: entries 32 to 63 of the application
  // palette, in the order palette.h lists them.
  TPalette GetPalette() const override;
  // After the window's own handling: Esc cancels, Enter presses the
  // default button (a cmDefault broadcast), and cmOK, cmCancel, cmYes and
  // cmNo end the dialog while it runs modally.
  void HandleEvent(TEvent& event) override;
  // cmCancel always closes. Any other command asks the controls, the most
  // recently inserted first; the first that refuses is focused and the
  // dialog stays open.
  bool Valid(Command command) override;
  // The controls keep their own bounds (or follow their grow modes), moved
  // inside the frame and shrunk only while the dialog is too small for
  // them; they take them up again when it regains its size.
  TRect SubViewBounds(TView& view) override;
};

// Whether a key event stands for the hot letter of a control owned by a
// dialog: Alt plus the letter anywhere, or the plain letter once the
// focused control has let it pass (the owner's post-process phase), that
// is when the focused control takes no text.
bool IsHotKeyEvent(const TEvent& event, char hot, const TView& control);
