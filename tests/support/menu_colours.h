// The attributes the colour application palette gives the menu bar, the
// menu boxes and the status line, for tests that check cells.
#pragma once

#include <cstdint>

namespace test::menu_colours {

constexpr uint8_t kNormal = 0x70;
constexpr uint8_t kDisabled = 0x78;
constexpr uint8_t kShortcut = 0x74;
constexpr uint8_t kSelected = 0x20;
constexpr uint8_t kSelectedDisabled = 0x28;
constexpr uint8_t kSelectedShortcut = 0x24;

}  // namespace test::menu_colours
