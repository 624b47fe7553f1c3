#include "views/list_window.h"

#include <algorithm>
#include <typeindex>

#include "tui/objects/counted_str.h"
#include "tui/widgets/frame.h"
#include "tui/widgets/scroll_bar.h"
#include "tui/widgets/widget_streams.h"

namespace {

// Window palette entries of the rows.
constexpr uint8_t kNormalText = 6;
constexpr uint8_t kSelectedText = 7;

std::string_view CutTitle(std::string_view title) {
  return title.substr(0, std::min(title.size(), kMaxTitleLen));
}

// The stream keeps the row numbers in 16 bits.
int16_t Narrow(int32_t value) {
  // Values outside the range stick at its ends instead of wrapping: 40000 is stored as 32767, not
  // as a negative row.
  return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

}  // namespace

ListWindow::ListWindow(const TRect& bounds,
                       std::string_view title,
                       int16_t number)
    : TWindow(bounds, CutTitle(title), number) {
  // Mouse-auto events let a held button go on moving the focus; broadcasts bring the changes of
  // the scroll bars.
  EventMask |= evMouseAuto | evBroadcast;
  HScrollBar = StandardScrollBar(sbHorizontal | sbHandleKeyboard);
  VScrollBar = StandardScrollBar(sbVertical | sbHandleKeyboard);
  UpdateScrollBars();
}

void ListWindow::Draw() {
  TWindow::Draw();
  MaxLen = -1;
  if (LastRow >= 0) {
    const bool heightChanged = Size.y - 3 != BottomLine;
    BottomLine = Size.y - 3;
    RightCol = Size.x - 3;
    AdjustTopRow(heightChanged);
    DrawRows();
  }
  const int32_t shownFrom = LeftCol;
  UpdateScrollBars();
  // When the rows on screen all fit again, the bar goes and the rows come
  // back to the left edge: show them from there at once.
  if (LeftCol != shownFrom && LastRow >= 0)
    DrawRows();
}

void ListWindow::DrawRows() {
  for (int32_t line = 0; line <= BottomLine; ++line)
    DrawRow(static_cast<int64_t>(TopRow) + line);
}

void ListWindow::DrawRow(int64_t i) {
  const int width = std::max(RightCol + 1, 0);
  const std::string text =
      i > LastRow ? std::string() : GetText(static_cast<int32_t>(i));
  MaxLen = std::max(MaxLen, static_cast<int32_t>(text.size()));
  std::string_view shown;
  if (static_cast<size_t>(LeftCol) < text.size())
    shown = std::string_view(text).substr(LeftCol, width);
  TDrawBuffer b;
  const uint8_t color =
      GetColor(i == CurRow ? kSelectedText : kNormalText) & 0xFF;
  b.MoveChar(0, ' ', color, width);
  b.MoveStr(0, shown, color);
  WriteLine(1, static_cast<int>(i - TopRow) + 1, width, 1, b);
}

void ListWindow::AdjustTopRow(bool fill) {
  if (LastRow < 1) {
    TopRow = 0;
  } else if (TopRow > CurRow) {
    TopRow = CurRow;
  } else if (CurRow - BottomLine > TopRow) {
    TopRow = CurRow - BottomLine;
  }
  // A window grown taller (zoomed, or its terminal shrunk and grown back)
  // shows rows above rather than blank lines below the last one.
  if (fill)
    TopRow = std::min(TopRow, LastRow - BottomLine);
  if (TopRow < 0)
    TopRow = 0;
}

void ListWindow::UpdateScrollBars() {
  if (HScrollBar != nullptr) {
    // The rows have RightCol + 1 columns. With RightCol 37, a MaxLen of 38 still fits and hides
    // the bar; 39 shows it with the range 0 to 1.
    if (LastRow < 0 || MaxLen - RightCol < 2) {
      LeftCol = 0;
      if (HScrollBar->GetState(sfVisible))
        HScrollBar->Hide();
    } else {
      HScrollBar->SetParams(LeftCol, 0, MaxLen - (RightCol + 1), RightCol, 1);
      if (!HScrollBar->GetState(sfVisible))
        HScrollBar->Show();
    }
  }
  if (VScrollBar != nullptr) {
    if (LastRow < 1) {
      if (VScrollBar->GetState(sfVisible))
        VScrollBar->Hide();
    } else {
      // The bar's value is the focused row, not the top row. A page step of BottomLine is one less
      // than the visible rows, so one row stays in view across a page.
      VScrollBar->SetParams(CurRow, 0, LastRow, BottomLine, 1);
      if (!VScrollBar->GetState(sfVisible))
        VScrollBar->Show();
    }
  }
}

void ListWindow::HandleEvent(TEvent& event) {
  // The base class comes first; an event it has cleared matches no case below.
  TWindow::HandleEvent(event);
  switch (event.What) {
    case evKeyDown:
      switch (event.KeyDown.Code) {
        case kbEnter:
        case kbKeypadEnter:
          SelectItem(CurRow);
          break;
        case kbCtrlHome:
          FocusItem(TopRow);
          break;
        case kbCtrlEnd:
          // On a short list this number can lie past the last row; FocusItem brings it back.
          FocusItem(TopRow + BottomLine);
          break;
        default:
          // Other keys leave without ClearEvent, so they stay available to whoever handles the
          // event next.
          return;
      }
      ClearEvent(event);
      break;
    case evMouseDown:
    case evMouseAuto: {
      if (event.Mouse.Buttons != mbLeftButton)
        return;
      const int32_t row = RowAtLine(MakeLocal(event.Mouse.Where).y);
      if (row >= 0) {
        FocusItem(row);
        if (event.What == evMouseDown && event.Mouse.Double)
          SelectItem(row);
      }
      ClearEvent(event);
      break;
    }
    case evBroadcast:
      if (event.Message.Command != cmScrollBarChanged)
        return;
      // Bars are told apart by address; a broadcast from a bar that is not this window's is left
      // uncleared.
      if (HScrollBar != nullptr && event.Message.InfoPtr == HScrollBar) {
        SetLeftCol(HScrollBar->Value);
      } else if (VScrollBar != nullptr && event.Message.InfoPtr == VScrollBar) {
        FocusItem(VScrollBar->Value);
      } else {
        return;
      }
      ClearEvent(event);
      break;
    default:
      break;
  }
}

int32_t ListWindow::RowAtLine(int y) const {
  if (LastRow < 0)
    return -1;
  const int32_t line = std::clamp<int32_t>(y - 1, 0, std::max(BottomLine, 0));
  return static_cast<int32_t>(
      std::min<int64_t>(static_cast<int64_t>(TopRow) + line, LastRow));
}

void ListWindow::Zoom() {
  const TPoint before = Size;
  TWindow::Zoom();
  // When the base zoom leaves the size unchanged, the window is redrawn here.
  if (Size == before)
    DrawView();
}

void ListWindow::SetTitle(std::string_view title) {
  Title = std::string(CutTitle(title));
  if (Frame != nullptr)
    Frame->DrawView();
}

std::string ListWindow::GetText(int32_t) {
  return {};
}

void ListWindow::SelectItem(int32_t) {}

void ListWindow::FocusItem(int32_t index) {
  index = std::max(std::min(index, LastRow), 0);
  if (index == CurRow)
    return;
  const int32_t was = CurRow;
  const int32_t top = TopRow;
  CurRow = index;
  // The frame stays as it was drawn: only the rows are drawn again (just
  // the two whose focus changed, when the window does not scroll) and the
  // scroll bars, unless the window changed size since it was drawn.
  if (!Exposed() || LastRow < 0 || BottomLine != Size.y - 3 ||
      RightCol != Size.x - 3) {
    DrawView();
    return;
  }
  AdjustTopRow(false);
  if (TopRow == top) {
    DrawRow(was);
    DrawRow(CurRow);
  } else {
    MaxLen = -1;
    DrawRows();
  }
  const int32_t shownFrom = LeftCol;
  UpdateScrollBars();
  if (LeftCol != shownFrom)
    DrawRows();
}

void ListWindow::SetLastRow(int32_t last) {
  last = std::max(last, -1);
  if (last == LastRow)
    return;
  LastRow = last;
  // For an empty list this makes the focus -1.
  if (CurRow > LastRow)
    CurRow = LastRow;
  DrawView();
}

void ListWindow::SetLeftCol(int32_t col) {
  // The widest row may end left of the right edge: then the first column.
  col = std::max(std::min(col, MaxLen - RightCol), 0);
  if (col != LeftCol) {
    LeftCol = col;
    DrawView();
  }
}

CollectionListWindow::CollectionListWindow(const TRect& bounds,
                                           std::string_view title,
                                           int16_t number,
                                           std::unique_ptr<RowCollection> list)
    : ListWindow(bounds, title, number) {
  NewList(std::move(list));
}

std::string CollectionListWindow::GetText(int32_t index) {
  if (List == nullptr || index < 0 || index >= List->Count())
    return {};
  return std::string(StrOf(List->At(index)));
}

void CollectionListWindow::NewList(std::unique_ptr<RowCollection> list) {
  List = std::move(list);
  RowsReplaced(List == nullptr ? 0 : List->Count());
}

void ListWindow::RowsReplaced(int32_t count) {
  SetLastRow(count - 1);
  TopRow = 0;
  CurRow = 0;
  LeftCol = 0;
  MaxLen = -1;
  UpdateScrollBars();
}

bool ListWindow::StoredWithoutRows() const {
  return false;
}

uint16_t ListWindow::StoredState(const TView& view) const {
  const bool bar = &view == HScrollBar || &view == VScrollBar;
  return bar && StoredWithoutRows() ? view.State & ~sfVisible : view.State;
}

void StoreListWindow(TStream& s, const ListWindow& window) {
  StoreWindow(s, window);
  PutSubViewRef(s, window, window.HScrollBar);
  PutSubViewRef(s, window, window.VScrollBar);
  const bool rows = !window.StoredWithoutRows();
  s.WriteInt16(rows ? Narrow(window.TopRow) : 0);
  s.WriteInt16(rows ? Narrow(window.CurRow) : 0);
  s.WriteInt16(rows ? Narrow(window.LastRow) : -1);
  s.WriteInt16(rows ? Narrow(window.LeftCol) : 0);
}

void LoadListWindowInto(TStream& s, ListWindow& window) {
  // The bars made by the constructor are replaced during the load, so their pointers are dropped
  // before LoadWindowInto.
  window.HScrollBar = nullptr;
  window.VScrollBar = nullptr;
  LoadWindowInto(s, window);
  TScrollBar* hBar = GetSubViewRefAs<TScrollBar>(s, window);
  TScrollBar* vBar = GetSubViewRefAs<TScrollBar>(s, window);
  const int16_t topRow = s.ReadInt16();
  const int16_t curRow = s.ReadInt16();
  const int16_t lastRow = s.ReadInt16();
  const int16_t leftCol = s.ReadInt16();
  // One bar cannot show both the column and the row.
  if (hBar != nullptr && hBar == vBar)
    s.Error(stFormatError);
  // The values are held in locals up to here, so a failed read leaves the window without bars and
  // its row numbers untouched.
  if (!s.Ok())
    return;
  window.HScrollBar = hBar;
  window.VScrollBar = vBar;
  window.TopRow = topRow;
  window.CurRow = curRow;
  window.LastRow = std::max<int32_t>(lastRow, -1);
  window.LeftCol = std::max<int32_t>(leftCol, 0);
  // Nothing has been measured yet; the next Draw with rows finds the interior's size.
  window.MaxLen = -1;
  window.BottomLine = 0;
  window.RightCol = 0;
  window.UpdateScrollBars();
}

void StoreCollectionListWindow(TStream& s, const CollectionListWindow& window) {
  StoreListWindow(s, window);
  // A null list also casts to null, so the test below asks for both: no list is stored as an empty
  // object, while a list that cannot be streamed is an error.
  const auto* list = dynamic_cast<const TStreamable*>(window.List.get());
  if (window.List != nullptr && list == nullptr) {
    // No collection class of the program has a stored form.
    s.Error(stPutError);
    return;
  }
  s.Put(list);
}

void LoadCollectionListWindowInto(TStream& s, CollectionListWindow& window) {
  LoadListWindowInto(s, window);
  std::unique_ptr<TStreamable> object = s.Get();
  if (!s.Ok())
    return;
  std::unique_ptr<RowCollection> list;
  if (object != nullptr) {
    auto* rows = dynamic_cast<RowCollection*>(object.get());
    // An object of another class stays owned by the local pointer and is destroyed on return.
    if (rows == nullptr) {
      s.Error(stGetError);
      return;
    }
    // Ownership moves from the stream's pointer type to the collection's: release gives up the
    // object, and reset takes the same one through rows.
    static_cast<void>(object.release());
    list.reset(rows);
  }
  window.List = nullptr;
  // NewList counts the rows of the collection itself and starts at the first one, overriding the
  // row numbers read above.
  window.NewList(std::move(list));
}

namespace {

std::unique_ptr<TStreamable> LoadListWindow(TStream& s) {
  // An empty window serves as the target of the load. It is returned even after a failed read; the
  // stream's state tells the caller.
  auto window = std::make_unique<ListWindow>(TRect(), "", wnNoNumber);
  LoadListWindowInto(s, *window);
  return window;
}

std::unique_ptr<TStreamable> LoadCollectionListWindow(TStream& s) {
  auto window =
      std::make_unique<CollectionListWindow>(TRect(), "", wnNoNumber, nullptr);
  LoadCollectionListWindowInto(s, *window);
  return window;
}

void PutListWindow(TStream& s, const TStreamable& object) {
  // The cast relies on the stream calling this function only for the class it is registered with
  // below.
  StoreListWindow(s, static_cast<const ListWindow&>(object));
}

void PutCollectionListWindow(TStream& s, const TStreamable& object) {
  StoreCollectionListWindow(s,
                            static_cast<const CollectionListWindow&>(object));
}

}  // namespace

void RegisterListWindows() {
  RegisterType(TStreamRec{kListWindowStreamType,
                          std::type_index(typeid(ListWindow)), LoadListWindow,
                          PutListWindow});
  RegisterType(TStreamRec{kCollectionListWindowStreamType,
                          std::type_index(typeid(CollectionListWindow)),
                          LoadCollectionListWindow, PutCollectionListWindow});
}
