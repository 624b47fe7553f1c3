/*
 * Builds menu trees from nested entry lists and keeps their disabled flags in step with the
 * commands. MenuItem reads a command's state once, at creation. After commands are enabled or
 * disabled, UpdateDisabled must walk the tree to bring the flags up to date.
 */
#include "tui/widgets/menu.h"

namespace {

std::vector<TMenuItem> TakeAll(std::initializer_list<MenuEntry> entries) {
  std::vector<TMenuItem> items;
  items.reserve(entries.size());
  // Elements of an initializer_list are const, so each item is fetched through Take instead of
  // being moved out directly.
  for (const MenuEntry& entry : entries)
    items.push_back(entry.Take());
  return items;
}

}  // namespace

TMenuItem MenuItem(std::string_view name,
                   Command command,
                   KeyCode key,
                   uint16_t helpCtx,
                   std::string_view param) {
  TMenuItem item;
  item.Name = name;
  item.Command = command;
  item.Disabled = !TView::CommandEnabled(command);
  item.KeyCode = key;
  item.HelpCtx = helpCtx;
  item.Param = param;
  return item;
}

TMenuItem SubMenu(std::string_view name,
                  KeyCode key,
                  std::initializer_list<MenuEntry> items,
                  uint16_t helpCtx) {
  TMenuItem item;
  item.Name = name;
  item.KeyCode = key;
  item.HelpCtx = helpCtx;
  item.SubMenu = std::make_unique<TMenu>();
  item.SubMenu->Items = TakeAll(items);
  return item;
}

TMenuItem MenuLine() {
  return TMenuItem{};
}

std::unique_ptr<TMenu> NewMenu(std::initializer_list<MenuEntry> items) {
  auto menu = std::make_unique<TMenu>();
  menu->Items = TakeAll(items);
  return menu;
}

bool UpdateDisabled(TMenu& menu) {
  bool changed = false;
  for (TMenuItem& item : menu.Items) {
    if (item.SubMenu != nullptr) {
      // The |= evaluates the call even when changed is already true; a short-circuiting || would
      // leave later submenus stale.
      changed |= UpdateDisabled(*item.SubMenu);
    } else if (item.Command != 0) {
      const bool disabled = !TView::CommandEnabled(item.Command);
      changed |= disabled != item.Disabled;
      item.Disabled = disabled;
    }
  }
  return changed;
}
