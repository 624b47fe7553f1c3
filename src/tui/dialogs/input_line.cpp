#include "tui/dialogs/input_line.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kLeftArrow = 17;
constexpr uint8_t kRightArrow = 16;

// The length byte of the data record holds at most this.
constexpr int kMaxRecordLen = 255;

// Keys that extend the selection when pressed with Shift.
bool IsMotionKey(KeyCode code) {
  switch (code) {
    case kbLeft:
    case kbRight:
    case kbHome:
    case kbEnd:
    case kbCtrlLeft:
    case kbCtrlRight:
      return true;
    default:
      return false;
  }
}

}  // namespace

TInputLine::TInputLine(const TRect& bounds,
                       int maxLen,
                       std::unique_ptr<TValidator> validator)
    : TView(bounds),
      MaxLen(std::clamp(maxLen, 0, kMaxRecordLen)),
      validator_(std::move(validator)) {
  State |= sfCursorVis;
  Options |= ofSelectable | ofFirstClick;
  EventMask |= evPaste;
}

void TInputLine::SetValidator(std::unique_ptr<TValidator> validator) {
  validator_ = std::move(validator);
}

size_t TInputLine::DataSize() {
  if (validator_ != nullptr && (validator_->Options & voTransfer)) {
    // A result of 0 means the validator does not transfer this text, and the counted string is
    // used. GetData and SetData follow the same rule, so all three must agree on the layout.
    if (const size_t size =
            validator_->Transfer(Data, nullptr, TVTransfer::DataSize))
      return size;
  }
  return static_cast<size_t>(MaxLen) + 1;
}

void TInputLine::GetData(void* rec) {
  if (validator_ != nullptr && (validator_->Options & voTransfer) &&
      validator_->Transfer(Data, rec, TVTransfer::GetData) != 0)
    return;
  // The record needs room for MaxLen + 1 bytes. With MaxLen 5, "ab" is stored as 2, 'a', 'b', 0,
  // 0, 0.
  auto* p = static_cast<uint8_t*>(rec);
  std::memset(p, 0, static_cast<size_t>(MaxLen) + 1);
  p[0] = static_cast<uint8_t>(Len());
  std::memcpy(p + 1, Data.data(), Data.size());
}

void TInputLine::SetData(const void* rec) {
  if (validator_ == nullptr || !(validator_->Options & voTransfer) ||
      validator_->Transfer(Data, const_cast<void*>(rec), TVTransfer::SetData) ==
          0) {
    const auto* p = static_cast<const uint8_t*>(rec);
    // A length byte of 40 with MaxLen 10 reads 10 characters.
    const int len = std::min<int>(p[0], MaxLen);
    Data.assign(reinterpret_cast<const char*>(p + 1), static_cast<size_t>(len));
  }
  SelectAll(true);
}

void TInputLine::Draw() {
  const int width = Size.x - 2;
  const auto color =
      static_cast<uint8_t>(GetColor((State & sfFocused) ? 2 : 1));
  const auto arrows = static_cast<uint8_t>(GetColor(4));
  TDrawBuffer b;
  b.MoveChar(0, ' ', color, Size.x);
  if (width > 0 && FirstPos < Len())
    b.MoveStr(1,
              std::string_view(Data).substr(static_cast<size_t>(FirstPos),
                                            static_cast<size_t>(width)),
              color);
  if (CanScroll(-1))
    b.MoveChar(0, kLeftArrow, arrows, 1);
  if (CanScroll(1))
    b.MoveChar(Size.x - 1, kRightArrow, arrows, 1);
  if (State & sfFocused) {
    // Turns text offsets into visible columns. With FirstPos 5, width 10 and selection 3 to 9, l
    // is 0 and r is 4, so columns 1 to 4 are recoloured; character 0 leaves the text in place.
    const int l = std::max(SelStart - FirstPos, 0);
    const int r = std::min(SelEnd - FirstPos, width);
    if (l < r)
      b.MoveChar(l + 1, 0, static_cast<uint8_t>(GetColor(3)), r - l);
  }
  WriteLine(0, 0, Size.x, Size.y, b);
  SetCursor(CurPos - FirstPos + 1, 0);
}

TPalette TInputLine::GetPalette() const {
  return TPalette("\x13\x13\x14\x15");
}

int TInputLine::MouseDelta(const TEvent& event) const {
  const TPoint p = MakeLocal(event.Mouse.Where);
  if (p.x <= 0)
    return -1;
  if (p.x >= Size.x - 1)
    return 1;
  return 0;
}

int TInputLine::MousePos(const TEvent& event) const {
  const TPoint p = MakeLocal(event.Mouse.Where);
  // Column 1 shows the character at FirstPos: with FirstPos 5, column 3 is offset 7. A press past
  // the text lands at its end.
  return std::clamp(p.x - 1 + FirstPos, 0, Len());
}

bool TInputLine::CanScroll(int delta) const {
  if (delta < 0)
    return FirstPos > 0;
  // With 30 characters and 20 text columns, this holds at FirstPos 9 but no longer at 10.
  if (delta > 0)
    return Len() - FirstPos > Size.x - 2;
  return false;
}

void TInputLine::DeleteSelect() {
  if (SelStart < SelEnd) {
    Data.erase(static_cast<size_t>(SelStart),
               static_cast<size_t>(SelEnd - SelStart));
    // The cursor moves only when something was removed; it may have stood at either end of the
    // block.
    CurPos = SelStart;
  }
  SelStart = SelEnd = 0;
}

void TInputLine::AdjustSelectBlock(int anchor) {
  SelStart = std::min(CurPos, anchor);
  SelEnd = std::max(CurPos, anchor);
}

bool TInputLine::Type(char c) {
  DeleteSelect();
  if ((State & sfCursorIns) && CurPos < Len())
    Data.erase(static_cast<size_t>(CurPos), 1);
  if (Len() < MaxLen) {
    Data.insert(static_cast<size_t>(CurPos), 1, c);
    ++CurPos;
  }
  return CheckValid(false);
}

void TInputLine::Paste(std::string_view text) {
  for (const char c : text) {
    const bool full = Len() >= MaxLen && SelStart == SelEnd &&
                      !((State & sfCursorIns) && CurPos < Len());
    if (full)
      break;
    if (static_cast<uint8_t>(c) < ' ')
      continue;
    const std::string data = Data;
    const int curPos = CurPos;
    const int selStart = SelStart;
    const int selEnd = SelEnd;
    if (Type(c)) {
      SelStart = SelEnd = 0;
    } else {
      Data = data;
      CurPos = curPos;
      SelStart = selStart;
      SelEnd = selEnd;
    }
  }
  ScrollToCursor();
  DrawView();
}

bool TInputLine::CheckValid(bool noAutoFill) {
  if (validator_ == nullptr)
    return true;
  const int oldLen = Len();
  // The validator may change the text it is given, so it works on a copy and a refusal leaves Data
  // alone.
  std::string text = Data;
  if (!validator_->IsValidInput(text, noAutoFill))
    return false;
  if (static_cast<int>(text.size()) > MaxLen)
    text.resize(static_cast<size_t>(MaxLen));
  Data = std::move(text);
  // Characters the validator filled in at the end go before the cursor.
  if (CurPos >= oldLen && Len() > oldLen)
    CurPos = Len();
  // The validator may also have shortened the text.
  CurPos = std::min(CurPos, Len());
  return true;
}

void TInputLine::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (!(State & sfSelected))
    return;
  if (event.What == evMouseDown) {
    if (CanScroll(MouseDelta(event))) {
      // Held on an arrow, the text scrolls one step at a time.
      do {
        const int delta = MouseDelta(event);
        if (CanScroll(delta)) {
          FirstPos += delta;
          DrawView();
        }
      } while (MouseEvent(event, evMouseAuto | evMouseMove));
    } else if (event.Mouse.Double) {
      SelectAll(true);
    } else {
      const int anchor = MousePos(event);
      do {
        // Held past either end, the selection scrolls on.
        if (event.What == evMouseAuto && CanScroll(MouseDelta(event)))
          FirstPos += MouseDelta(event);
        CurPos = MousePos(event);
        AdjustSelectBlock(anchor);
        DrawView();
      } while (MouseEvent(event, evMouseMove | evMouseAuto));
    }
    ClearEvent(event);
    return;
  }
  if (event.What == evPaste) {
    Paste(event.Paste.Text);
    ClearEvent(event);
    return;
  }
  if (event.What != evKeyDown)
    return;

  const std::string savedData = Data;
  const int savedCurPos = CurPos;
  const int savedFirstPos = FirstPos;
  const int savedSelStart = SelStart;
  const int savedSelEnd = SelEnd;

  const KeyCode code = event.KeyDown.Code;
  const uint8_t shift = event.KeyDown.ShiftState;
  const bool extend = (shift & kbShift) && IsMotionKey(code);
  // Shift+motion keeps the end of the selection the cursor is not at, or
  // starts one where the cursor is.
  const int anchor = SelStart == SelEnd   ? CurPos
                     : CurPos == SelStart ? SelEnd
                                          : SelStart;
  bool accepted = true;
  switch (code) {
    case kbLeft:
      CurPos = std::max(CurPos - 1, 0);
      break;
    case kbRight:
      CurPos = std::min(CurPos + 1, Len());
      break;
    case kbHome:
      CurPos = 0;
      break;
    case kbEnd:
      CurPos = Len();
      break;
    case kbCtrlLeft:
      while (CurPos > 0 && Data[static_cast<size_t>(CurPos) - 1] == ' ')
        --CurPos;
      while (CurPos > 0 && Data[static_cast<size_t>(CurPos) - 1] != ' ')
        --CurPos;
      break;
    case kbCtrlRight:
      while (CurPos < Len() && Data[static_cast<size_t>(CurPos)] != ' ')
        ++CurPos;
      while (CurPos < Len() && Data[static_cast<size_t>(CurPos)] == ' ')
        ++CurPos;
      break;
    case kbBack:
      if (SelStart == SelEnd && CurPos > 0) {
        SelStart = CurPos - 1;
        SelEnd = CurPos;
      }
      DeleteSelect();
      accepted = CheckValid(true);
      break;
    case kbDel:
      if (SelStart == SelEnd && CurPos < Len()) {
        SelStart = CurPos;
        SelEnd = CurPos + 1;
      }
      DeleteSelect();
      accepted = CheckValid(true);
      break;
    case kbIns:
      SetState(sfCursorIns, !(State & sfCursorIns));
      break;
    case kbCtrlY:
      Data.clear();
      CurPos = 0;
      accepted = CheckValid(true);
      break;
    default: {
      const uint8_t c = event.KeyDown.CharCode();
      if (c < ' ' || (shift & (kbCtrlShift | kbAltShift)))
        return;
      accepted = Type(static_cast<char>(c));
      break;
    }
  }
  if (!accepted) {
    Data = savedData;
    CurPos = savedCurPos;
    FirstPos = savedFirstPos;
    SelStart = savedSelStart;
    SelEnd = savedSelEnd;
  } else {
    if (extend)
      AdjustSelectBlock(anchor);
    else
      SelStart = SelEnd = 0;
    ScrollToCursor();
  }
  DrawView();
  ClearEvent(event);
}

void TInputLine::SetState(uint16_t state, bool enable) {
  TView::SetState(state, enable);
  // Gaining or losing selection, or activation while selected, selects all or nothing; losing it
  // also returns the cursor and scrolling to the start.
  if (state == sfSelected || (state == sfActive && (State & sfSelected)))
    SelectAll(enable);
  else if (state & sfFocused)
    DrawView();
}

bool TInputLine::Valid(Command command) {
  // Cancelling must work even with text the validator would refuse.
  if (validator_ == nullptr || command == cmValid || command == cmCancel)
    return true;
  if (!validator_->Valid(Data)) {
    SelectAll(true);
    return false;
  }
  return true;
}

void TInputLine::SelectAll(bool enable) {
  SelStart = 0;
  SelEnd = enable ? Len() : 0;
  CurPos = SelEnd;
  ScrollToCursor();
  DrawView();
}

void TInputLine::ScrollToCursor() {
  const int width = Size.x - 2;
  // The cursor stays on the line: at the end of a text that fills the
  // field it sits in the arrow cell, so no character scrolls out.
  const int lowest = std::clamp(CurPos - width, 0, CurPos);
  // Nor is the text scrolled past what its end needs: one that got
  // shorter comes back into view, from its start when it fits.
  const int highest = std::clamp(Len() - width, lowest, CurPos);
  FirstPos = std::clamp(FirstPos, lowest, highest);
}
