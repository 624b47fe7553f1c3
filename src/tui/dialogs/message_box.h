// Message boxes: a small modal dialog with a text and a row of buttons,
// and the command of the button pressed as the answer.
//
//   if (MessageBox(FormatStr("Save changes to %s?", {name}),
//                  mfConfirmation | mfYesNoCancel) == cmYes) ...
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tui/core/commands.h"
#include "tui/core/geometry.h"

class TDialog;

// The kind, in the low byte, gives the title; the buttons are bits of the
// high byte, and the first one shown is the default button. One enum, so
// that a kind and buttons combine with "|".
enum : uint16_t {
  mfWarning = 0x0000,
  mfError = 0x0001,
  mfInformation = 0x0002,
  mfConfirmation = 0x0003,

  mfYesButton = 0x0100,
  mfNoButton = 0x0200,
  mfOKButton = 0x0400,
  mfCancelButton = 0x0800,

  mfYesNoCancel = mfYesButton | mfNoButton | mfCancelButton,
  mfOKCancel = mfOKButton | mfCancelButton,
};

// Shows text in a box on the middle of the desktop, sized to fit it
// (40 x 9 at least), and waits for a button: cmYes, cmNo, cmOK or cmCancel
// (also for Esc and the close icon). Text lines start at CR (13); a line
// that begins with byte 3 is centred. Without a running program's desktop
// nothing shows and the answer is cmCancel.
Command MessageBox(std::string_view text, uint16_t options);
// The same in a box of the given bounds, in desktop coordinates.
Command MessageBoxRect(const TRect& bounds,
                       std::string_view text,
                       uint16_t options);

// The dialog MessageBoxRect runs, for callers that run it themselves.
std::unique_ptr<TDialog> MakeMessageBox(const TRect& bounds,
                                        std::string_view text,
                                        uint16_t options);

// format with each "%s" replaced by the next of args ("" once they run
// out) and "%%" by "%"; any other byte is kept.
std::string FormatStr(std::string_view format,
                      const std::vector<std::string_view>& args);
