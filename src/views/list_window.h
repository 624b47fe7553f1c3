// ListWindow: a window that shows a vertical list of text rows inside its
// frame, with one focused row, both standard scroll bars, keyboard and
// mouse navigation and a settable title. It stores no rows: it asks
// GetText for the rows on screen only, so a redraw costs what the window's
// height is, whatever the length of the list.
//
// CollectionListWindow: a ListWindow whose rows are the counted strings of
// a collection that it owns.
//
// Stored form, after the window's: the two scroll bars as sub-view
// references, then TopRow, CurRow, LastRow and LeftCol as 16-bit signed
// numbers; a CollectionListWindow adds its collection as an object (a
// single 16-bit zero for none). In memory the row numbers are 32-bit, so
// that lists of millions of rows scroll and focus correctly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tui/objects/collection.h"
#include "tui/objects/stream.h"
#include "tui/widgets/window.h"

class TScrollBar;

inline constexpr uint16_t kListWindowStreamType = 1001;
inline constexpr uint16_t kCollectionListWindowStreamType = 1002;
// The longest title a list window shows.
inline constexpr size_t kMaxTitleLen = 80;

// The rows of a CollectionListWindow: item i points to the counted string
// of row i.
using RowCollection = TCollection<char>;

class ListWindow : public TWindow {
 public:
  ListWindow(const TRect& bounds, std::string_view title, int16_t number);

  void Draw() override;
  void HandleEvent(TEvent& event) override;
  void Zoom() override;

  // Cuts title to 80 characters and shows it at once.
  virtual void SetTitle(std::string_view title);
  // The text of row index, 0 <= index <= LastRow. A plain list window has
  // no rows of its own and gives the empty text; descendants override it.
  virtual std::string GetText(int32_t index);
  // Acts on a row: Enter (with CurRow) and a double click (with the row
  // clicked) call it. Does nothing here.
  virtual void SelectItem(int32_t index);
  // Focuses index, kept between 0 and LastRow, and redraws when it moved.
  virtual void FocusItem(int32_t index);
  // The number of the last row (the row count minus one, -1 for none);
  // the focus moves back onto the list when it fell off its end.
  virtual void SetLastRow(int32_t last);
  // Scrolls the rows sideways, between 0 and MaxLen - RightCol.
  virtual void SetLeftCol(int32_t col);

  // Whether the window goes into a stream without its rows, which come
  // back from elsewhere once it is loaded: then it is stored as a window
  // of no rows at its first row, its scroll bars hidden, as it is between
  // its load and its rows. False here.
  virtual bool StoredWithoutRows() const;
  uint16_t StoredState(const TView& view) const override;

  // The row on window line y (0 is the top frame line); -1 for an empty
  // list. A line below the last row gives the last row.
  int32_t RowAtLine(int y) const;

  TScrollBar* HScrollBar = nullptr;
  TScrollBar* VScrollBar = nullptr;
  int32_t TopRow = 0;
  int32_t CurRow = 0;
  int32_t LastRow = -1;
  int32_t LeftCol = 0;
  // The longest row text the last Draw met; -1 when none.
  int32_t MaxLen = -1;
  // The interior's height and width, less one, as the last Draw found
  // them.
  int32_t BottomLine = 0;
  int32_t RightCol = 0;

 protected:
  // The rows were replaced by count others: the first row is focused, at
  // the left edge.
  void RowsReplaced(int32_t count);
  // Keeps the focused row on screen (Draw only); fill, after a change of
  // height, also leaves no blank lines below the last row while rows above
  // are hidden.
  void AdjustTopRow(bool fill);
  // The rows from TopRow on, one per interior line, measuring MaxLen.
  void DrawRows();
  // Row i on its interior line, i from TopRow to TopRow + BottomLine.
  void DrawRow(int64_t i);
  // Shows, hides and sets the scroll bars after the rows.
  void UpdateScrollBars();

  friend void LoadListWindowInto(TStream& s, ListWindow& window);
};

class CollectionListWindow : public ListWindow {
 public:
  CollectionListWindow(const TRect& bounds,
                       std::string_view title,
                       int16_t number,
                       std::unique_ptr<RowCollection> list);

  std::string GetText(int32_t index) override;
  // Replaces the rows (disposing of the old ones) and starts again at the
  // first row, at the left edge.
  void NewList(std::unique_ptr<RowCollection> list);

  std::unique_ptr<RowCollection> List;
};

// The stored forms, for the classes built on these two. Loading goes into a
// window just constructed: the sub-views it made give way to those read.
void StoreListWindow(TStream& s, const ListWindow& window);
void LoadListWindowInto(TStream& s, ListWindow& window);
void StoreCollectionListWindow(TStream& s, const CollectionListWindow& window);
void LoadCollectionListWindowInto(TStream& s, CollectionListWindow& window);

// Registers both classes with the object streams; the framework's view
// types must be registered first.
void RegisterListWindows();
