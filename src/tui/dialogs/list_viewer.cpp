/*
 * Turns keys, mouse, wheel and scroll bar broadcasts into an item number, which FocusItemNum
 * clamps and FocusItem stores, passes to the vertical bar, scrolls to and draws. A change of that
 * bar comes back through HandleEvent into the same path. Items run down one column and then on to
 * the next, so a step sideways is Size.y items. Range starts at 0, and until SetRange raises it
 * Draw paints blank columns.
 */
#include "tui/dialogs/list_viewer.h"

#include <algorithm>

#include "tui/widgets/group.h"
#include "tui/widgets/scroll_bar.h"

namespace {

constexpr uint8_t kDividerChar = 179;
// While the button is held outside the list, the focus moves one step for
// this many evMouseAuto repeats, slow enough to stop on the item wanted.
constexpr int kAutosPerStep = 2;
// Items one wheel notch moves, in the vertical bar's arrow steps.
constexpr int kWheelSteps = 3;

}  // namespace

// NumCols is kept at 1 or more because ColumnWidth and UpdateSteps divide by it.
TListViewer::TListViewer(const TRect& bounds,
                         int16_t numCols,
                         TScrollBar* hScrollBar,
                         TScrollBar* vScrollBar)
    : TView(bounds),
      HScrollBar(hScrollBar),
      VScrollBar(vScrollBar),
      NumCols(std::max<int16_t>(numCols, 1)) {
  Options |= ofFirstClick | ofSelectable;
  EventMask |= evBroadcast | evMouseWheel;
  UpdateSteps();
}

void TListViewer::UpdateSteps() {
  // A view of no height still counts as one row, so no step becomes 0.
  const int rows = std::max(Size.y, 1);
  if (VScrollBar != nullptr) {
    // A single column pages by one row less than it shows, so one item stays in sight as a
    // landmark: 10 rows page by 9. With several columns a page is the whole view and an arrow step
    // one column.
    if (NumCols == 1)
      VScrollBar->SetStep(std::max(rows - 1, 1), 1);
    else
      VScrollBar->SetStep(rows * NumCols, rows);
  }
  if (HScrollBar != nullptr)
    HScrollBar->SetStep(std::max(Size.x / NumCols, 1), HScrollBar->ArStep);
}

bool TListViewer::IsSelected(int item) {
  return item == Focused;
}

// Does nothing while item is already in view. One column scrolls just far enough: with 10 rows and
// TopItem 0, item 25 gives TopItem 16 and lands on the bottom row. Several columns move by whole
// columns: with two of 10 rows, item 25 gives 25 - 5 - 10 = 10, so its column, starting at 20, is
// the right one.
void TListViewer::ScrollTo(int item) {
  const int rows = std::max(Size.y, 1);
  if (item < TopItem) {
    TopItem = NumCols == 1 ? item : item - item % rows;
  } else if (item >= TopItem + rows * NumCols) {
    TopItem = NumCols == 1 ? item - rows + 1
                           : item - item % rows - rows * (NumCols - 1);
  }
  TopItem = std::max(TopItem, 0);
}

// Takes item as it is, without a range check; callers with a computed number go through
// FocusItemNum.
void TListViewer::FocusItem(int item) {
  Focused = item;
  if (VScrollBar != nullptr)
    VScrollBar->SetValue(item);
  ScrollTo(item);
  DrawView();
}

void TListViewer::FocusItemNum(int item) {
  // In an empty list the upper limit is held at 0, so std::clamp keeps valid bounds and the focus
  // rests on 0.
  item = std::clamp(item, 0, std::max(Range - 1, 0));
  FocusItem(item);
}

// The broadcast carries the list and not the number, so a receiver has to read Focused. TrackMouse
// and HandleKey therefore focus the item before they call this.
void TListViewer::SelectItem(int) {
  Message(Owner, evBroadcast, cmListItemSelected, this);
}

void TListViewer::SetRange(int range) {
  Range = std::max(range, 0);
  // A shrinking list pulls the focus back: Focused 15 becomes 9 when the range drops to 10. This
  // comes before ScrollTo and SetParams, which both use the result.
  Focused = std::clamp(Focused, 0, std::max(Range - 1, 0));
  ScrollTo(Focused);
  if (VScrollBar != nullptr) {
    VScrollBar->SetParams(Focused, 0, std::max(Range - 1, 0),
                          VScrollBar->PgStep, VScrollBar->ArStep);
  }
  DrawView();
}

void TListViewer::Draw() {
  const bool active = GetState(sfSelected | sfActive);
  const auto normal = static_cast<uint8_t>(GetColor(active ? 1 : 2));
  const auto focused = static_cast<uint8_t>(GetColor(3));
  const auto selected = static_cast<uint8_t>(GetColor(4));
  const auto divider = static_cast<uint8_t>(GetColor(5));
  const int indent = HScrollBar != nullptr ? HScrollBar->Value : 0;
  const int colWidth = ColumnWidth();
  for (int row = 0; row < Size.y; ++row) {
    TDrawBuffer b;
    for (int col = 0; col < NumCols; ++col) {
      // Successive columns are Size.y items apart: with 10 rows and TopItem 0, row 3 of column 1
      // shows item 13.
      const int item = col * Size.y + row + TopItem;
      const int x = col * colWidth;
      uint8_t color = normal;
      // The Range test keeps an empty list, whose Focused is 0, from painting a focus bar on its
      // first cell.
      if (active && item == Focused && Range > 0) {
        color = focused;
        SetCursor(x + 1, row);
      } else if (item < Range && IsSelected(item)) {
        color = selected;
      }
      b.MoveChar(x, ' ', color, colWidth);
      if (item < Range) {
        // The text is requested longer by indent because that many leading characters are cut off
        // below. The size test then skips texts scrolled out entirely, for which substr could
        // throw.
        const std::string text = GetText(item, colWidth + indent);
        if (indent < static_cast<int>(text.size())) {
          b.MoveStr(x + 1,
                    std::string_view(text).substr(
                        static_cast<size_t>(indent),
                        static_cast<size_t>(std::max(colWidth - 2, 0))),
                    color);
        }
      }
      // ColumnWidth is one more than the even share, so the divider of a single column falls at
      // Size.x, just outside the cells WriteLine copies.
      b.MoveChar(x + colWidth - 1, kDividerChar, divider, 1);
    }
    WriteLine(0, row, Size.x, 1, b);
  }
}

int TListViewer::ItemAt(TPoint local) const {
  return local.y + Size.y * (local.x / ColumnWidth()) + TopItem;
}

// The result may lie outside the range, since FocusItemNum clamps it later. With several columns
// of 10 rows and Focused 13, left gives 3, right 23, above 10 and below 19: vertically the focus
// stops at the ends of its column.
int TListViewer::ItemBeyond(TPoint local) const {
  if (NumCols == 1) {
    if (local.y < 0)
      return Focused - 1;
    if (local.y >= Size.y)
      return Focused + 1;
    return Focused;
  }
  const int rows = std::max(Size.y, 1);
  if (local.x < 0)
    return Focused - rows;
  if (local.x >= Size.x)
    return Focused + rows;
  if (local.y < 0)
    return Focused - Focused % rows;
  if (local.y >= Size.y)
    return Focused - Focused % rows + rows - 1;
  return Focused;
}

// Each pass focuses the item found by the pass before, then works out the next one from the
// current event. Inside the view the item follows the mouse directly; outside, only evMouseAuto
// events count towards a step, so moving the mouse there doesn't speed it up.
void TListViewer::TrackMouse(TEvent& event) {
  int oldItem = Focused;
  int newItem = MouseInView(event.Mouse.Where)
                    ? ItemAt(MakeLocal(event.Mouse.Where))
                    : oldItem;
  int autos = 0;
  do {
    if (newItem != oldItem)
      FocusItemNum(newItem);
    oldItem = newItem;
    const TPoint local = MakeLocal(event.Mouse.Where);
    if (MouseInView(event.Mouse.Where)) {
      newItem = ItemAt(local);
    } else {
      if (event.What == evMouseAuto)
        ++autos;
      if (autos == kAutosPerStep) {
        autos = 0;
        newItem = ItemBeyond(local);
      }
    }
    if (event.Mouse.Double)
      break;
  } while (MouseEvent(event, evMouseMove | evMouseAuto));
  // The loop can end before the item found last was focused, so it is focused here.
  FocusItemNum(newItem);
  // newItem is still unclamped, so a double click on the blank area after the last item chooses
  // nothing, though it focuses the last item.
  if (event.Mouse.Double && newItem < Range)
    SelectItem(newItem);
}

// Returns false for a key it has no use for, and HandleEvent then leaves the event uncleared. Left
// and Right are such keys in a single column.
bool TListViewer::HandleKey(const TEvent& event) {
  if (event.KeyDown.CharCode() == ' ' && Focused < Range) {
    SelectItem(Focused);
    return true;
  }
  const int rows = std::max(Size.y, 1);
  int item;
  switch (event.KeyDown.Code) {
    case kbUp:
      item = Focused - 1;
      break;
    case kbDown:
      item = Focused + 1;
      break;
    case kbRight:
      if (NumCols == 1)
        return false;
      item = Focused + rows;
      break;
    case kbLeft:
      if (NumCols == 1)
        return false;
      item = Focused - rows;
      break;
    case kbPgDn:
      item = Focused + rows * NumCols;
      break;
    case kbPgUp:
      item = Focused - rows * NumCols;
      break;
    // Home and End move within the visible page; Ctrl+PgUp and Ctrl+PgDn go to the ends of the
    // list.
    case kbHome:
      item = TopItem;
      break;
    case kbEnd:
      item = TopItem + rows * NumCols - 1;
      break;
    case kbCtrlPgDn:
      item = Range - 1;
      break;
    case kbCtrlPgUp:
      item = 0;
      break;
    default:
      return false;
  }
  FocusItemNum(item);
  return true;
}

void TListViewer::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  switch (event.What) {
    case evMouseDown:
      TrackMouse(event);
      ClearEvent(event);
      break;
    case evMouseWheel:
      if (event.Mouse.Wheel == mwUp || event.Mouse.Wheel == mwDown) {
        // With several columns a notch moves three columns, so the focus keeps its row until
        // clamping stops it.
        const int step = kWheelSteps * (NumCols == 1 ? 1 : std::max(Size.y, 1));
        FocusItemNum(Focused + (event.Mouse.Wheel == mwUp ? -step : step));
        ClearEvent(event);
      }
      break;
    case evKeyDown:
      if (HandleKey(event))
        ClearEvent(event);
      break;
    case evBroadcast:
      if (!(Options & ofSelectable))
        break;
      // Either bar may be null, so a null InfoPtr has to be ruled out first or it would match a
      // missing bar.
      if (event.Message.Command == cmScrollBarClicked &&
          event.Message.InfoPtr != nullptr &&
          (event.Message.InfoPtr == HScrollBar ||
           event.Message.InfoPtr == VScrollBar)) {
        Focus();
      } else if (event.Message.Command == cmScrollBarChanged) {
        // The vertical bar's value is an item number and moves the focus; the horizontal one only
        // changes the indent that Draw reads, so a redraw is enough.
        if (event.Message.InfoPtr == VScrollBar && VScrollBar != nullptr)
          FocusItemNum(VScrollBar->Value);
        else if (event.Message.InfoPtr == HScrollBar && HScrollBar != nullptr)
          DrawView();
      }
      break;
    default:
      break;
  }
}

void TListViewer::SetState(uint16_t state, bool enable) {
  // The base class goes first because the GetState calls below must see the new state.
  TView::SetState(state, enable);
  if (!(state & (sfSelected | sfActive | sfVisible)))
    return;
  const bool shown = GetState(sfActive) && GetState(sfVisible);
  for (TScrollBar* bar : {HScrollBar, VScrollBar}) {
    if (bar == nullptr)
      continue;
    if (shown)
      bar->Show();
    else
      bar->Hide();
  }
  DrawView();
}

void TListViewer::ChangeBounds(const TRect& bounds) {
  // UpdateSteps works from Size, so the new bounds have to be in place before it runs.
  TView::ChangeBounds(bounds);
  UpdateSteps();
}

TPalette TListViewer::GetPalette() const {
  return TPalette("\x1A\x1A\x1B\x1C\x1D");
}
