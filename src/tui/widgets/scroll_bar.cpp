/*
 * Keeps an integer between two limits, draws it as an indicator on a strip of cells, and changes
 * it by mouse, wheel and keys. IndicatorPos and ValueAt convert between value and cell, and PartAt
 * turns a point into a part code whose bits ScrollStep reads as a signed step. Whatever the input,
 * the new value goes through SetParams, which clamps it, stores it, redraws and then tells the
 * owner through ScrollDraw. A press stays inside TrackIndicator or RepeatPart until the button is
 * released.
 */
#include "tui/widgets/scroll_bar.h"

#include <algorithm>
#include <cstdint>

#include "tui/widgets/group.h"

namespace {

constexpr uint8_t kUpArrowChar = 30;
constexpr uint8_t kDownArrowChar = 31;
constexpr uint8_t kLeftArrowChar = 17;
constexpr uint8_t kRightArrowChar = 16;
constexpr uint8_t kPageChar = 177;
constexpr uint8_t kIndicatorChar = 254;

}  // namespace

TScrollBar::TScrollBar(const TRect& bounds) : TView(bounds) {
  // Across the bar both edges follow the owner, so it moves without getting thicker; along the bar
  // only the far edge does, so it gets longer.
  GrowMode = Vertical() ? gfGrowLoX | gfGrowHiX | gfGrowHiY
                        : gfGrowLoY | gfGrowHiX | gfGrowHiY;
  EventMask |= evMouseAuto | evMouseWheel;
}

int TScrollBar::Length() const {
  return Vertical() ? Size.y : Size.x;
}

// Rounds to the nearest of the cells between the arrows. With length 12, range 0 to 100 and Value
// 50, this is 1 + (50 * 9 + 50) / 100 = 6. The sums use 64 bits because both the range and the
// product can exceed an int. Without a cell between the arrows the result is -1.
int TScrollBar::IndicatorPos() const {
  const int pages = Length() - 2;
  if (pages < 1)
    return -1;
  const int64_t range = static_cast<int64_t>(MaxVal) - MinVal;
  if (range <= 0)
    return 1;
  const int64_t offset = static_cast<int64_t>(Value) - MinVal;
  return 1 + static_cast<int>((offset * (pages - 1) + range / 2) / range);
}

// The rounded inverse of IndicatorPos: with length 12 and range 0 to 100, cell 6 gives (5 * 100 +
// 4) / 9 = 56. A single page cell would mean dividing by zero, so it stands for MinVal.
int TScrollBar::ValueAt(int pos) const {
  const int pages = Length() - 2;
  if (pages <= 1)
    return MinVal;
  pos = std::clamp(pos, 1, pages);
  const int64_t range = static_cast<int64_t>(MaxVal) - MinVal;
  return static_cast<int>(MinVal +
                          ((pos - 1) * range + (pages - 1) / 2) / (pages - 1));
}

int TScrollBar::PartAt(TPoint local) const {
  if (!GetExtent().Contains(local))
    return -1;
  const int c = Vertical() ? local.y : local.x;
  const int base = Vertical() ? sbUpArrow : sbLeftArrow;
  if (c == 0)
    return base;
  if (c == Length() - 1)
    return base + 1;
  const int pos = IndicatorPos();
  if (pos < 0)
    return -1;
  if (c == pos)
    return sbIndicator;
  // Relies on the enum's layout: base + 2 is the page part before the indicator, base + 3 the one
  // after it.
  return base + (c < pos ? 2 : 3);
}

void TScrollBar::Draw() {
  const int len = std::min(Length(), kMaxViewWidth);
  if (len <= 0)
    return;
  const bool vertical = Vertical();
  const auto page = static_cast<uint8_t>(GetColor(1));
  const auto arrow = static_cast<uint8_t>(GetColor(2));
  const auto indicator = static_cast<uint8_t>(GetColor(3));
  TDrawBuffer b;
  b.MoveChar(0, kPageChar, page, len);
  b.MoveChar(0, vertical ? kUpArrowChar : kLeftArrowChar, arrow, 1);
  if (len > 1)
    b.MoveChar(len - 1, vertical ? kDownArrowChar : kRightArrowChar, arrow, 1);
  if (const int pos = IndicatorPos(); pos >= 0 && pos < len)
    b.MoveChar(pos, kIndicatorChar, indicator, 1);
  // A vertical bar writes the same buffer as a block one cell wide, so each cell lands on a row of
  // its own.
  if (vertical)
    WriteBuf(0, 0, 1, len, b.Data());
  else
    WriteLine(0, 0, len, Size.y, b);
}

TPalette TScrollBar::GetPalette() const {
  return TPalette("\x04\x05\x05");
}

void TScrollBar::ScrollDraw() {
  Message(Owner, evBroadcast, cmScrollBarChanged, this);
}

int TScrollBar::ScrollStep(int part) {
  // For sbPageUp (6, binary 110) bit 1 picks PgStep and the clear bit 0 makes it negative.
  const int step = (part & 2) ? PgStep : ArStep;
  return (part & 1) ? step : -step;
}

void TScrollBar::SetParams(int value,
                           int min,
                           int max,
                           int pgStep,
                           int arStep) {
  // Raised first because std::clamp needs its lower limit not above its upper one.
  max = std::max(max, min);
  value = std::clamp(value, min, max);
  const bool moved = value != Value;
  const bool redraw = moved || min != MinVal || max != MaxVal;
  // All fields are stored before anything is drawn or sent, so a receiver that reads the bar, or
  // sets it again, finds the new state.
  Value = value;
  MinVal = min;
  MaxVal = max;
  PgStep = pgStep;
  ArStep = arStep;
  // The steps do not show; only a change of the picture is redrawn.
  if (redraw)
    DrawView();
  if (moved)
    ScrollDraw();
}

void TScrollBar::SetRange(int min, int max) {
  SetParams(Value, min, max, PgStep, ArStep);
}

void TScrollBar::SetStep(int pgStep, int arStep) {
  SetParams(Value, MinVal, MaxVal, pgStep, arStep);
}

void TScrollBar::SetValue(int value) {
  SetParams(value, MinVal, MaxVal, PgStep, ArStep);
}

void TScrollBar::ScrollBy(int delta) {
  // Added in 64 bits and clamped before narrowing, so a large step stops at the limit instead of
  // wrapping.
  const int64_t target = static_cast<int64_t>(Value) + delta;
  SetValue(static_cast<int>(std::clamp<int64_t>(target, MinVal, MaxVal)));
}

// Called only for a press on the indicator, so at least one page cell exists and the clamp's
// limits are in order.
void TScrollBar::TrackIndicator(TEvent& event) {
  // Only a move to another cell changes the value: the press itself must
  // not round it to the value of the indicator's cell.
  auto follow = [&] {
    const TPoint p = MakeLocal(event.Mouse.Where);
    const int pos = std::clamp(Vertical() ? p.y : p.x, 1, Length() - 2);
    if (pos != IndicatorPos())
      SetValue(ValueAt(pos));
  };
  while (MouseEvent(event, evMouseMove))
    follow();
  // The release that ended the loop carries a position too, which may differ from the last move.
  follow();
}

void TScrollBar::RepeatPart(TEvent& event, int part) {
  ScrollBy(ScrollStep(part));
  // Holding the button repeats while the mouse stays over the same part; a
  // page part ends where the indicator reaches the mouse.
  while (MouseEvent(event, evMouseAuto | evMouseMove)) {
    if (event.What == evMouseAuto &&
        PartAt(MakeLocal(event.Mouse.Where)) == part)
      ScrollBy(ScrollStep(part));
  }
}

// Vertical and horizontal bars take different keys, so one of each can serve the same view. False
// leaves the key for others.
bool TScrollBar::HandleKey(KeyCode code) {
  int part;
  if (Vertical()) {
    switch (code) {
      case kbUp:
        part = sbUpArrow;
        break;
      case kbDown:
        part = sbDownArrow;
        break;
      case kbPgUp:
        part = sbPageUp;
        break;
      case kbPgDn:
        part = sbPageDown;
        break;
      case kbCtrlPgUp:
        SetValue(MinVal);
        return true;
      case kbCtrlPgDn:
        SetValue(MaxVal);
        return true;
      default:
        return false;
    }
  } else {
    switch (code) {
      case kbLeft:
        part = sbLeftArrow;
        break;
      case kbRight:
        part = sbRightArrow;
        break;
      case kbCtrlLeft:
        part = sbPageLeft;
        break;
      case kbCtrlRight:
        part = sbPageRight;
        break;
      case kbHome:
        SetValue(MinVal);
        return true;
      case kbEnd:
        SetValue(MaxVal);
        return true;
      default:
        return false;
    }
  }
  ScrollBy(ScrollStep(part));
  return true;
}

void TScrollBar::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  switch (event.What) {
    case evMouseDown: {
      // Lets a list or scroller that owns the bar take the focus first.
      Message(Owner, evBroadcast, cmScrollBarClicked, this);
      const int part = PartAt(MakeLocal(event.Mouse.Where));
      if (part == sbIndicator)
        TrackIndicator(event);
      else if (part >= 0)
        RepeatPart(event, part);
      // By now event holds the release that ended the tracking, and it is used up here with the
      // press.
      ClearEvent(event);
      break;
    }
    case evMouseWheel:
      if (Vertical() &&
          (event.Mouse.Wheel == mwUp || event.Mouse.Wheel == mwDown)) {
        ScrollBy((event.Mouse.Wheel == mwUp ? -3 : 3) * ArStep);
        ClearEvent(event);
      }
      break;
    case evKeyDown:
      if ((State & sfVisible) && (Options & ofPostProcess) &&
          HandleKey(event.KeyDown.Code))
        ClearEvent(event);
      break;
    default:
      break;
  }
}
