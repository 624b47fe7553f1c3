#include "tui/screen/palette.h"

namespace {

// Colours of the classic look: a blue desktop pattern on grey, grey menus
// with red shortcut letters and a green selection, blue, cyan and grey
// windows and grey dialogs. Layout in palette.h.
constexpr char kColor[] =
    "\x71"                              // desktop
    "\x70\x78\x74\x20\x28\x24"          // menus
    "\x17\x1F\x1A\x31\x31\x1E\x71\x00"  // blue window
    "\x37\x3F\x3A\x13\x13\x3E\x21\x00"  // cyan window
    "\x70\x7F\x7A\x13\x13\x70\x7F\x00"  // grey window
    "\x70\x7F\x7A\x13\x13\x70\x70\x7F"  // grey dialog
    "\x7E\x20\x2B\x2F\x78\x2E\x70\x30"
    "\x3F\x3E\x1F\x2F\x1A\x20\x72\x31"
    "\x31\x30\x2F\x3E\x31\x13\x38\x00";

// Without colour the terminal shows normal (0x07), bright (0x0F), reverse
// (0x70), bright reverse (0x7F) and underlined (0x01, 0x09 bright). On the
// reverse dialog the buttons are normal, the default one bright and the
// focused one bright reverse; hot letters are bright and underlined, so
// that they stand out of every button and label.
constexpr char kMonochrome[] =
    "\x70"
    "\x70\x07\x0F\x07\x07\x0F"
    "\x07\x0F\x07\x70\x70\x07\x70\x00"
    "\x07\x0F\x07\x70\x70\x07\x70\x00"
    "\x70\x70\x70\x07\x07\x70\x07\x00"
    "\x70\x70\x70\x07\x07\x70\x70\x07"
    "\x09\x07\x0F\x7F\x70\x09\x70\x07"
    "\x0F\x09\x07\x70\x07\x07\x70\x07"
    "\x07\x70\x07\x0F\x07\x07\x70\x00";

}  // namespace

TPalette ApplicationPalette(AppPalette kind) {
  if (kind == AppPalette::Monochrome)
    return TPalette(std::string_view(kMonochrome, sizeof kMonochrome - 1));
  return TPalette(std::string_view(kColor, sizeof kColor - 1));
}
