#include "tui/widgets/status_line.h"

#include <algorithm>

#include "tui/widgets/group.h"

namespace {

constexpr char kStatusPalette[] = "\x02\x03\x04\x05\x06\x07";

}  // namespace

TStatusDef& TStatusDef::Add(const std::vector<TStatusItem>& more) {
  Items.insert(Items.end(), more.begin(), more.end());
  return *this;
}

TStatusItem StatusKey(std::string_view text, KeyCode key, Command command) {
  return TStatusItem{std::string(text), key, command};
}

TStatusDef StatusDef(uint16_t min,
                     uint16_t max,
                     std::vector<TStatusItem> items) {
  return TStatusDef{min, max, std::move(items)};
}

std::vector<TStatusItem> StdStatusKeys() {
  return {
      StatusKey("", kbAltX, cmQuit),     StatusKey("", kbF10, cmMenu),
      StatusKey("", kbAltF3, cmClose),   StatusKey("", kbF5, cmZoom),
      StatusKey("", kbCtrlF5, cmResize), StatusKey("", kbF6, cmNext),
      StatusKey("", kbShiftF6, cmPrev),
  };
}

TStatusLine::TStatusLine(const TRect& bounds, std::vector<TStatusDef> defs)
    : TView(bounds), defs_(std::move(defs)) {
  GrowMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
  Options |= ofPreProcess;
  EventMask |= evBroadcast;
  // Needs defs_ already filled, and leaves def_ null when no range holds hcNoContext.
  def_ = FindDef(hcNoContext);
}

TPalette TStatusLine::GetPalette() const {
  return TPalette(std::string_view(kStatusPalette, sizeof kStatusPalette - 1));
}

void TStatusLine::Draw() {
  TDrawBuffer b;
  b.MoveChar(0, ' ', static_cast<uint8_t>(GetColor(1)), Size.x);
  int end = 0;
  if (def_ != nullptr) {
    for (const TStatusItem& item : def_->Items) {
      const TRect r = ItemRect(item);
      if (r.Empty())
        continue;
      const bool selected = &item == pressed_;
      uint16_t colors;
      if (!CommandEnabled(item.Command))
        colors = GetColor(selected ? 0x0505 : 0x0202);
      else
        colors = GetColor(selected ? 0x0604 : 0x0301);
      b.MoveChar(r.a.x, ' ', static_cast<uint8_t>(colors & 0xFF), r.Width());
      b.MoveCStr(r.a.x + 1, item.Text, colors);
      end = std::max(end, r.b.x);
    }
  }
  // The note after the items, at the right end of the line, as much of
  // its start as fits.
  if (!note_.empty()) {
    const int room = Size.x - end - 2;
    if (room > 0) {
      const std::string_view shown = std::string_view(note_).substr(
          0, static_cast<std::size_t>(room));
      b.MoveStr(Size.x - 1 - static_cast<int>(shown.size()), shown,
                static_cast<uint8_t>(GetColor(1)));
    }
  }
  WriteLine(0, 0, Size.x, 1, b);
}

void TStatusLine::SetNote(std::string_view note) {
  note_ = note;
  DrawView();
}

void TStatusLine::ClearNote() {
  if (note_.empty())
    return;
  note_.clear();
  DrawView();
}

void TStatusLine::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  switch (event.What) {
    case evMouseDown: {
      // Follows the mouse while the button is held, and acts on the item
      // it is let go over.
      bool held = true;
      while (held) {
        const TStatusItem* under = ItemAt(MakeLocal(event.Mouse.Where));
        if (under != pressed_) {
          pressed_ = under;
          DrawView();
        }
        held = MouseEvent(event, evMouseMove);
      }
      // Looked up again at the release position; letting go away from the items chooses nothing.
      const TStatusItem* chosen = ItemAt(MakeLocal(event.Mouse.Where));
      if (pressed_ != nullptr) {
        pressed_ = nullptr;
        DrawView();
      }
      if (chosen != nullptr && CommandEnabled(chosen->Command)) {
        TEvent command;
        command.What = evCommand;
        command.Message.Command = chosen->Command;
        PutEvent(command);
      }
      ClearEvent(event);
      break;
    }
    case evKeyDown:
      if (def_ == nullptr)
        break;
      for (const TStatusItem& item : def_->Items) {
        // The first enabled match wins; a disabled item is passed over, so a later one with the
        // same key can still act. The event is not cleared, so it travels on as a command.
        if (item.KeyCode == event.KeyDown.Code &&
            CommandEnabled(item.Command)) {
          event.What = evCommand;
          event.Message.Command = item.Command;
          event.Message.InfoPtr = nullptr;
          break;
        }
      }
      break;
    case evBroadcast:
      if (event.Message.Command == cmCommandSetChanged)
        DrawView();
      break;
    default:
      break;
  }
}

void TStatusLine::Update() {
  TView* top = TopView();
  uint16_t helpCtx = hcNoContext;
  if (top != nullptr)
    helpCtx = top->GetHelpCtx();
  else if (Owner != nullptr)
    helpCtx = Owner->GetHelpCtx();
  const TStatusDef* def = FindDef(helpCtx);
  if (def != def_) {
    def_ = def;
    DrawView();
  }
}

// The first match wins, so a narrow range such as 1000 to 1999 must stand before 0 to 0xFFFF.
const TStatusDef* TStatusLine::FindDef(uint16_t helpCtx) const {
  for (const TStatusDef& def : defs_) {
    if (helpCtx >= def.Min && helpCtx <= def.Max)
      return &def;
  }
  return nullptr;
}

TRect TStatusLine::ItemRect(const TStatusItem& item) const {
  if (def_ == nullptr)
    return TRect();
  return RowItemRect(def_->Items, &TStatusItem::Text, item, 0, Size.x);
}

const TStatusItem* TStatusLine::ItemAt(TPoint local) const {
  if (def_ == nullptr)
    return nullptr;
  for (const TStatusItem& item : def_->Items) {
    if (ItemRect(item).Contains(local))
      return &item;
  }
  return nullptr;
}
