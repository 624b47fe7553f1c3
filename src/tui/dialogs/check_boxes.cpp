#include "tui/dialogs/check_boxes.h"

#include <cstring>
#include <utility>

#include "tui/dialogs/dialog.h"

namespace {

// A line: a blank, the box, a blank, then the text.
constexpr char kBox[] = " [ ] ";
constexpr int kMarkColumn = 2;
constexpr int kTextColumn = 5;
constexpr uint8_t kChecked = 'X';

}  // namespace

TCheckBoxes::TCheckBoxes(const TRect& bounds, std::vector<std::string> items)
    : TView(bounds), Items(std::move(items)) {
  if (Count() > kMaxItems)
    Items.resize(kMaxItems);
  State |= sfCursorVis;
  Options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
  SetCursor(kMarkColumn, 0);
}

size_t TCheckBoxes::DataSize() {
  return sizeof Value;
}

void TCheckBoxes::GetData(void* rec) {
  std::memcpy(rec, &Value, sizeof Value);
}

void TCheckBoxes::SetData(const void* rec) {
  std::memcpy(&Value, rec, sizeof Value);
  DrawView();
}

void TCheckBoxes::Draw() {
  const uint16_t normal = GetColor(0x0301);
  const uint16_t selected = GetColor(0x0402);
  TDrawBuffer b;
  for (int y = 0; y < Size.y; ++y) {
    const uint16_t color =
        (y == Sel && (State & sfFocused)) ? selected : normal;
    b.MoveChar(0, ' ', static_cast<uint8_t>(color), Size.x);
    if (y < Count()) {
      b.MoveStr(0, kBox, static_cast<uint8_t>(color));
      if (Mark(y))
        b.PutChar(kMarkColumn, kChecked);
      b.MoveCStr(kTextColumn, Items[y], color);
    }
    WriteLine(0, y, Size.x, 1, b);
  }
}

TPalette TCheckBoxes::GetPalette() const {
  return TPalette("\x10\x11\x12\x12");
}

void TCheckBoxes::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  switch (event.What) {
    case evMouseDown: {
      const int item = ItemAt(MakeLocal(event.Mouse.Where));
      if (item >= 0) {
        MoveSel(item);
        while (MouseEvent(event, evMouseMove | evMouseAuto)) {
        }
        if (ItemAt(MakeLocal(event.Mouse.Where)) == item)
          Press(item);
      }
      ClearEvent(event);
      break;
    }
    case evKeyDown:
      if (HandleKey(event))
        ClearEvent(event);
      break;
    default:
      break;
  }
}

void TCheckBoxes::SetState(uint16_t state, bool enable) {
  TView::SetState(state, enable);
  if (state & sfFocused)
    DrawView();
}

bool TCheckBoxes::Mark(int item) const {
  return (Value >> item) & 1u;
}

void TCheckBoxes::Press(int item) {
  Value ^= static_cast<uint16_t>(1u << item);
  DrawView();
}

void TCheckBoxes::MoveSel(int item) {
  Sel = item;
  SetCursor(kMarkColumn, Sel);
  DrawView();
}

bool TCheckBoxes::HandleKey(const TEvent& event) {
  if ((State & sfFocused) && Count() > 0) {
    switch (event.KeyDown.Code) {
      case kbUp:
        MoveSel(Sel > 0 ? Sel - 1 : Count() - 1);
        return true;
      case kbDown:
        MoveSel(Sel + 1 < Count() ? Sel + 1 : 0);
        return true;
      case kbSpace:
        Press(Sel);
        return true;
      default:
        break;
    }
  }
  for (int i = 0; i < Count(); ++i) {
    if (IsHotKeyEvent(event, HotKey(Items[i]), *this)) {
      // Spent even when the focused control keeps the focus.
      if (Focus()) {
        MoveSel(i);
        Press(i);
      }
      return true;
    }
  }
  return false;
}

int TCheckBoxes::ItemAt(TPoint local) const {
  return local.y >= 0 && local.y < Count() ? local.y : -1;
}
