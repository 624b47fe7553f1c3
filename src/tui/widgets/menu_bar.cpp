#include "tui/widgets/menu_bar.h"

#include "tui/widgets/group.h"

TMenuBar::TMenuBar(const TRect& bounds, std::unique_ptr<TMenu> menu)
    : TMenuView(bounds, nullptr, nullptr),
      ownedMenu_(menu != nullptr ? std::move(menu)
                                 : std::make_unique<TMenu>()) {
  // The base class was given a null menu because ownedMenu_ is built after it; Menu must point at
  // the tree before any other method reads it.
  Menu = ownedMenu_.get();
  GrowMode = gfGrowHiX;
  Options |= ofPreProcess;
}

void TMenuBar::Draw() {
  TDrawBuffer b;
  b.MoveChar(0, ' ', static_cast<uint8_t>(GetColor(1)), Size.x);
  for (const TMenuItem& item : Menu->Items) {
    const TRect r = GetItemRect(item);
    if (r.Empty())
      continue;
    const uint16_t colors = ItemColors(item, &item == Current);
    b.MoveChar(r.a.x, ' ', static_cast<uint8_t>(colors & 0xFF), r.Width());
    b.MoveCStr(r.a.x + 1, item.Name, colors);
  }
  WriteLine(0, 0, Size.x, 1, b);
}

TRect TMenuBar::GetItemRect(const TMenuItem& item) const {
  return RowItemRect(Menu->Items, &TMenuItem::Name, item, 1, Size.x);
}

void TMenuBar::HandleEvent(TEvent& event) {
  TMenuView::HandleEvent(event);
  switch (event.What) {
    case evMouseDown:
      Run(event);
      break;
    case evKeyDown: {
      const KeyCode key = event.KeyDown.Code;
      if (key == kbF10) {
        ClearEvent(event);
        // With the event cleared, the loop starts with a title highlighted and no box open; a
        // title's key below stays uncleared and opens its box.
        Run(event);
      } else if (TitleForKey(key) != nullptr) {
        Run(event);
      } else if (TMenuItem* item = HotKey(key);
                 item != nullptr && CommandEnabled(item->Command)) {
        event.What = evCommand;
        event.Message.Command = item->Command;
        event.Message.InfoPtr = nullptr;
      }
      break;
    }
    case evCommand:
      if (event.Message.Command == cmMenu) {
        ClearEvent(event);
        Run(event);
      }
      break;
    default:
      break;
  }
}

void TMenuBar::Run(TEvent& event) {
  if (Owner == nullptr)
    return;
  // The menu loop reads the event again: the press to follow, or the Alt
  // key that names the box to open.
  if (event.What != evNothing)
    PutEvent(event);
  ClearEvent(event);
  const Command command = Owner->ExecView(this);
  if (command != 0 && CommandEnabled(command)) {
    TEvent chosen;
    chosen.What = evCommand;
    chosen.Message.Command = command;
    PutEvent(chosen);
  }
}
