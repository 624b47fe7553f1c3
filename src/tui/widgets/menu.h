// The data of menus: items (commands, sub-menus and separator lines) in
// trees that the menu bar owns, and builders that make a whole tree read
// as one expression:
//
//   auto menu = NewMenu({
//       SubMenu("~F~ile", kbAltF, {
//           MenuItem("~O~pen...", cmOpen, kbF3, hcNoContext, "F3"),
//           MenuLine(),
//           MenuItem("E~x~it", cmQuit, kbAltX, hcNoContext, "Alt+X")}),
//       SubMenu("~W~indow", kbAltW, {...})});
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tui/core/commands.h"
#include "tui/core/key_codes.h"
#include "tui/widgets/view.h"

struct TMenuItem;

struct TMenu {
  // Views hold pointers into Items (the current and the default item):
  // build the list before the menu is shown and leave it alone after.
  std::vector<TMenuItem> Items;
  // The item a menu view starts on: the one chosen last, or null for the
  // first.
  TMenuItem* Default = nullptr;
};

struct TMenuItem {
  // Code page 437 text with "~" around the letter that chooses the item;
  // empty for a separator line.
  std::string Name;
  // 0 for a sub-menu or a separator.
  ::Command Command = 0;
  bool Disabled = false;
  // The key that chooses the item from anywhere in the program (kbNoKey
  // for none); for a sub-menu, a key that opens it from the bar.
  ::KeyCode KeyCode = kbNoKey;
  uint16_t HelpCtx = hcNoContext;
  // The key's name, shown at the right of the item ("Alt+X").
  std::string Param;
  std::unique_ptr<TMenu> SubMenu;

  bool IsSeparator() const { return Name.empty(); }
};

// A braced list hands its elements over as const; an entry lets the
// builders move the items (and the sub-menus they own) out of it instead
// of copying them.
class MenuEntry {
 public:
  // Implicit, so that a braced list of items converts.
  MenuEntry(TMenuItem item) : item_(std::move(item)) {}

  TMenuItem Take() const { return std::move(item_); }

 private:
  mutable TMenuItem item_;
};

// An item that sends command. It starts disabled when the command is
// disabled in the program's command set.
TMenuItem MenuItem(std::string_view name,
                   Command command,
                   KeyCode key = kbNoKey,
                   uint16_t helpCtx = hcNoContext,
                   std::string_view param = {});
TMenuItem SubMenu(std::string_view name,
                  KeyCode key,
                  std::initializer_list<MenuEntry> items,
                  uint16_t helpCtx = hcNoContext);
TMenuItem MenuLine();
std::unique_ptr<TMenu> NewMenu(std::initializer_list<MenuEntry> items);

// Sets every item's Disabled, down the whole tree, from the program's
// command set; true when any item changed.
bool UpdateDisabled(TMenu& menu);
