#include "tui/dialogs/dialog.h"

#include "text/short_string.h"
#include "tui/widgets/frame.h"
#include "tui/widgets/group.h"

namespace {

// Entries 32 to 63 of the application palette.
constexpr char kDialogPalette[] =
    "\x20\x21\x22\x23\x24\x25\x26\x27\x28\x29\x2A\x2B\x2C\x2D\x2E\x2F"
    "\x30\x31\x32\x33\x34\x35\x36\x37\x38\x39\x3A\x3B\x3C\x3D\x3E\x3F";

}  // namespace

TDialog::TDialog(const TRect& bounds, std::string_view title)
    : TWindow(bounds, title, wnNoNumber) {
  GrowMode = 0;
  Flags = wfMove | wfClose;
  Palette = wpGrayWindow;
}

TPalette TDialog::GetPalette() const {
  // The length is given as sizeof less one, which leaves the literal's closing zero out of the
  // palette.
  return TPalette(std::string_view(kDialogPalette, sizeof kDialogPalette - 1));
}

void TDialog::HandleEvent(TEvent& event) {
  TWindow::HandleEvent(event);
  if (event.What == evKeyDown) {
    switch (event.KeyDown.Code) {
      case kbEsc: {
        TEvent cancel;
        cancel.What = evCommand;
        cancel.Message.Command = cmCancel;
        PutEvent(cancel);
        ClearEvent(event);
        break;
      }
      case kbEnter:
      case kbKeypadEnter: {
        TEvent press;
        press.What = evBroadcast;
        press.Message.Command = cmDefault;
        PutEvent(press);
        ClearEvent(event);
        break;
      }
      default:
        break;
    }
  } else if (event.What == evCommand) {
    switch (event.Message.Command) {
      case cmOK:
      case cmCancel:
      case cmYes:
      case cmNo:
        // Outside the modal state the command stays uncleared, so whoever handles the event next
        // can still act on it.
        if (State & sfModal) {
          EndModal(event.Message.Command);
          ClearEvent(event);
        }
        break;
      default:
        break;
    }
  }
}

bool TDialog::Valid(Command command) {
  if (command == cmCancel)
    return true;
  if (command == cmReleasedFocus)
    return TGroup::Valid(command);
  for (int i = SubViewCount() - 1; i >= 0; --i) {
    TView* control = SubViewAt(i);
    if (!control->Valid(command)) {
      control->Select();
      return false;
    }
  }
  return true;
}

TRect TDialog::SubViewBounds(TView& view) {
  const TRect bounds = view.CalcBounds();
  // The frame lies on the border itself, so it is exempt from the one-cell inset that holds the
  // other views.
  if (&view == Frame)
    return bounds;
  TRect inside = GetExtent();
  inside.Grow(-1, -1);
  return view.KeepInside(bounds, inside);
}

bool IsHotKeyEvent(const TEvent& event, char hot, const TView& control) {
  if (hot == 0 || event.What != evKeyDown)
    return false;
  const KeyCode alt = AltCodeOf(hot);
  if (alt != 0 && event.KeyDown.Code == alt)
    return true;
  if (control.Owner == nullptr ||
      control.Owner->CurrentPhase != Phase::PostProcess ||
      (event.KeyDown.ShiftState & (kbCtrlShift | kbAltShift)))
    return false;
  return UpCase(static_cast<char>(event.KeyDown.CharCode())) == hot;
}
