#include "tui/widgets/menu_view.h"

#include <memory>
#include <string_view>

#include "text/short_string.h"
#include "tui/widgets/group.h"
#include "tui/widgets/menu_box.h"

namespace {

constexpr char kMenuPalette[] = "\x02\x03\x04\x05\x06\x07";

TMenuItem* FindHotKey(TMenu& menu, KeyCode key) {
  for (TMenuItem& item : menu.Items) {
    if (item.Disabled)
      continue;
    if (item.SubMenu != nullptr) {
      if (TMenuItem* found = FindHotKey(*item.SubMenu, key))
        return found;
    } else if (item.Command != 0 && item.KeyCode == key) {
      return &item;
    }
  }
  return nullptr;
}

}  // namespace

TMenuView::TMenuView(const TRect& bounds, TMenu* menu, TMenuView* parent)
    : TView(bounds), Menu(menu), ParentMenu(parent) {
  EventMask |= evBroadcast;
}

void TMenuView::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (event.What == evBroadcast &&
      event.Message.Command == cmCommandSetChanged && UpdateDisabled(*Menu))
    DrawView();
}

uint16_t TMenuView::GetHelpCtx() {
  for (const TMenuView* v = this; v != nullptr; v = v->ParentMenu) {
    if (v->Current != nullptr && v->Current->HelpCtx != hcNoContext)
      return v->Current->HelpCtx;
  }
  return TView::GetHelpCtx();
}

TPalette TMenuView::GetPalette() const {
  return TPalette(std::string_view(kMenuPalette, sizeof kMenuPalette - 1));
}

TMenuItem* TMenuView::FindItem(char ch) {
  const char wanted = UpCase(ch);
  if (wanted == 0)
    return nullptr;
  for (TMenuItem& item : Menu->Items) {
    if (!item.IsSeparator() && !item.Disabled && ::HotKey(item.Name) == wanted)
      return &item;
  }
  return nullptr;
}

TMenuItem* TMenuView::HotKey(KeyCode key) {
  return key == kbNoKey ? nullptr : FindHotKey(*Menu, key);
}

TMenuItem* TMenuView::TitleForKey(KeyCode key) {
  if (const char letter = AltCharOf(key); letter != 0) {
    if (TMenuItem* item = FindItem(letter))
      return item;
  }
  for (TMenuItem& item : Menu->Items) {
    if (item.SubMenu != nullptr && !item.Disabled && item.KeyCode == key &&
        key != kbNoKey)
      return &item;
  }
  return nullptr;
}

uint16_t TMenuView::ItemColors(const TMenuItem& item, bool selected) const {
  if (item.Disabled)
    return GetColor(selected ? 0x0505 : 0x0202);
  return GetColor(selected ? 0x0604 : 0x0301);
}

Command TMenuView::Execute() {
  autoOpen_ = false;
  escaped_ = false;
  Current = Menu->Default != nullptr ? Menu->Default : FirstItem(false);
  DrawView();
  Command result = 0;
  TEvent event;
  Step step = Step::Stay;
  do {
    TMenuItem* const shown = Current;
    GetEvent(event);
    switch (event.What) {
      case evMouseDown:
      case evMouseUp:
      case evMouseMove:
      case evMouseAuto:
        step = MouseStep(event);
        break;
      case evKeyDown:
        step = KeyStep(event, result);
        break;
      case evCommand:
        step = CommandStep(event);
        break;
      default:
        step = Step::Stay;
        break;
    }
    if (Current != shown)
      DrawView();
    const bool open = step == Step::Choose || (step == Step::Stay && autoOpen_);
    if (open && Current != nullptr && !Current->Disabled) {
      if (Current->SubMenu != nullptr) {
        bool escaped = false;
        result = OpenSubMenu(*Current, escaped);
        // Esc in a box goes back to the bar, which waits with its title
        // highlighted until the user opens a box again.
        if (escaped)
          autoOpen_ = false;
      } else if (step == Step::Choose) {
        result = Current->Command;
      }
    }
    if (result != 0 && CommandEnabled(result)) {
      ClearEvent(event);
      step = Step::Leave;
    } else {
      result = 0;
    }
  } while (step != Step::Leave);

  // What ended a box without being used is for the menus behind it; what
  // ends the whole menu is a press or a command meant for the program.
  if (event.What != evNothing &&
      (ParentMenu != nullptr || (event.What & (evMouseDown | evCommand))))
    PutEvent(event);
  if (Current != nullptr)
    Menu->Default = Current;
  Current = nullptr;
  DrawView();
  return result;
}

TMenuView::Step TMenuView::MouseStep(TEvent& event) {
  const TPoint where = event.Mouse.Where;
  const bool released = event.What == evMouseUp;
  if (!released && event.What != evMouseDown && event.Mouse.Buttons == 0)
    return Step::Stay;
  if (MouseInView(where)) {
    Current = ItemAt(MakeLocal(where));
    if (!released) {
      if (IsBar())
        autoOpen_ = true;
      return Step::Stay;
    }
    if (Current != nullptr)
      return Step::Choose;
    // Letting go on a border or a separator keeps a box open for the
    // keyboard; on the empty part of the bar it closes the menu.
    return IsBar() ? Step::Leave : Step::Stay;
  }
  if (OverOpeningItem(where))
    return Step::Stay;
  // The menus behind take the event back and follow it themselves.
  if (OverParentMenus(where))
    return Step::Leave;
  return event.What == evMouseDown || released ? Step::Leave : Step::Stay;
}

TMenuView::Step TMenuView::KeyStep(TEvent& event, Command& result) {
  const KeyCode key = event.KeyDown.Code;
  switch (key) {
    case kbUp:
    case kbDown:
      if (!IsBar())
        MoveCurrent(key == kbDown);
      else if (key == kbDown)
        autoOpen_ = true;
      return Step::Stay;
    case kbLeft:
    case kbRight:
      if (IsBar()) {
        MoveCurrent(key == kbRight);
        return Step::Stay;
      }
      if (ParentMenu == nullptr)
        return Step::Stay;
      // Left in a box opened from a box goes back to that box; otherwise
      // the key goes back to the bar, which moves to the neighbouring title.
      if (key == kbLeft && !ParentMenu->IsBar())
        ClearEvent(event);
      return Step::Leave;
    case kbHome:
    case kbEnd:
      Current = FirstItem(key == kbEnd);
      return Step::Stay;
    case kbEnter:
    case kbKeypadEnter:
      if (IsBar())
        autoOpen_ = true;
      return Step::Choose;
    case kbEsc:
      escaped_ = true;
      ClearEvent(event);
      return Step::Leave;
    default:
      break;
  }
  TMenuView* top = TopMenu();
  if (TMenuItem* title = top->TitleForKey(key)) {
    if (top == this)
      return Pick(title);
    // Another title's key closes the boxes down to the bar, which opens
    // that title's box.
    return top->Current == title ? Step::Stay : Step::Leave;
  }
  if (AltCharOf(key) == 0) {
    if (TMenuItem* item = FindItem(static_cast<char>(event.KeyDown.CharCode())))
      return Pick(item);
  }
  if (TMenuItem* item = top->HotKey(key);
      item != nullptr && CommandEnabled(item->Command)) {
    result = item->Command;
    return Step::Leave;
  }
  return Step::Stay;
}

TMenuView::Step TMenuView::CommandStep(TEvent& event) {
  if (event.Message.Command != cmMenu)
    return Step::Leave;
  // F10 while boxes are open folds them up to the bar.
  if (ParentMenu != nullptr)
    return Step::Leave;
  autoOpen_ = false;
  ClearEvent(event);
  return Step::Stay;
}

TMenuView::Step TMenuView::Pick(TMenuItem* item) {
  Current = item;
  if (IsBar())
    autoOpen_ = true;
  return Step::Choose;
}

TMenuItem* TMenuView::ItemAt(TPoint local) {
  for (TMenuItem& item : Menu->Items) {
    if (!item.IsSeparator() && GetItemRect(item).Contains(local))
      return &item;
  }
  return nullptr;
}

bool TMenuView::OverOpeningItem(TPoint global) const {
  const TMenuView* p = ParentMenu;
  return p != nullptr && p->Current != nullptr &&
         p->GetItemRect(*p->Current).Contains(p->MakeLocal(global));
}

bool TMenuView::OverParentMenus(TPoint global) const {
  for (const TMenuView* p = ParentMenu; p != nullptr; p = p->ParentMenu) {
    if (p->MouseInView(global))
      return true;
  }
  return false;
}

TMenuView* TMenuView::TopMenu() {
  TMenuView* top = this;
  while (top->ParentMenu != nullptr)
    top = top->ParentMenu;
  return top;
}

void TMenuView::MoveCurrent(bool forwards) {
  std::vector<TMenuItem>& items = Menu->Items;
  const int n = static_cast<int>(items.size());
  if (n == 0)
    return;
  int i = Current != nullptr ? static_cast<int>(Current - items.data())
                             : (forwards ? n - 1 : 0);
  for (int k = 0; k < n; ++k) {
    i = (i + (forwards ? 1 : n - 1)) % n;
    if (!items[i].IsSeparator()) {
      Current = &items[i];
      return;
    }
  }
}

TMenuItem* TMenuView::FirstItem(bool fromEnd) {
  std::vector<TMenuItem>& items = Menu->Items;
  const int n = static_cast<int>(items.size());
  for (int k = 0; k < n; ++k) {
    TMenuItem& item = items[fromEnd ? n - 1 - k : k];
    if (!item.IsSeparator())
      return &item;
  }
  return nullptr;
}

Command TMenuView::OpenSubMenu(TMenuItem& item, bool& escaped) {
  if (Owner == nullptr)
    return 0;
  // Boxes open under a bar title, with their text under the title's text,
  // or beside the box item, with their first item on its line.
  const TRect r = GetItemRect(item);
  const TPoint at = IsBar() ? TPoint{Origin.x + r.a.x - 1, Origin.y + r.b.y}
                            : TPoint{Origin.x + Size.x, Origin.y + r.a.y - 1};
  auto box = std::make_unique<TMenuBox>(
      TMenuBox::BoundsFor(*item.SubMenu, at, Owner->GetExtent()),
      item.SubMenu.get(), this);
  const Command result = Owner->ExecView(box.get());
  escaped = box->escaped_;
  return result;
}
