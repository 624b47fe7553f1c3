// TListViewer: a list of items in one or more columns, with a focused item
// that the keys, the mouse and its scroll bars move. What the items are is
// left to descendants: they say how many there are (SetRange) and give
// each one's text (GetText).
#pragma once

#include <cstdint>
#include <string>

#include "tui/widgets/view.h"

class TScrollBar;

class TListViewer : public TView {
 public:
  // The scroll bars are owned by the same group and may be null. The
  // vertical one follows the focused item; the horizontal one scrolls the
  // text of every item sideways.
  TListViewer(const TRect& bounds,
              int16_t numCols,
              TScrollBar* hScrollBar,
              TScrollBar* vScrollBar);

  // The text of item (0 to Range - 1), at most maxLen characters.
  virtual std::string GetText(int item, int maxLen) = 0;
  // Whether item shows in the selected colour: the focused item, unless a
  // descendant marks others.
  virtual bool IsSelected(int item);
  // Makes item the focused one and scrolls it into sight.
  virtual void FocusItem(int item);
  // Tells the owner that item was chosen (Space, double click): the
  // cmListItemSelected broadcast with this list as InfoPtr.
  virtual void SelectItem(int item);
  // The number of items; the focused item stays inside it.
  virtual void SetRange(int range);
  // FocusItem for an item clamped to the range.
  void FocusItemNum(int item);

  // Columns side by side, each with a divider at its right edge.
  void Draw() override;
  // Keys, mouse, wheel, and the broadcasts of its scroll bars.
  void HandleEvent(TEvent& event) override;
  // The scroll bars show only while the list is active and visible.
  void SetState(uint16_t state, bool enable) override;
  // A new width changes the horizontal bar's page.
  void ChangeBounds(const TRect& bounds) override;
  // 1 active, 2 inactive, 3 focused, 4 selected, 5 divider.
  TPalette GetPalette() const override;

  TScrollBar* HScrollBar;
  TScrollBar* VScrollBar;
  int16_t NumCols;
  int TopItem = 0;
  int Focused = 0;
  int Range = 0;

 protected:
  // The cells of a column, its divider included.
  int ColumnWidth() const { return Size.x / NumCols + 1; }

 private:
  // The item at a local point, which may lie past the last item.
  int ItemAt(TPoint local) const;
  // The scroll bars' steps for the list's size: a page of items and an
  // item (one column of items when there are several).
  void UpdateSteps();
  // Moves TopItem so that item shows.
  void ScrollTo(int item);
  // Where the focused item goes when a held button leaves the view;
  // Focused when the mouse is beside it in no scrolling direction.
  int ItemBeyond(TPoint local) const;
  void TrackMouse(TEvent& event);
  bool HandleKey(const TEvent& event);
};
