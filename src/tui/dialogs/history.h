// History lists: what the user typed into input lines before, one list per
// history number for the whole program, newest first. A THistory button
// beside an input line records the line's text and offers the earlier
// entries in a popup list.
//
//   auto* name = d->Insert(std::make_unique<TInputLine>(r, 79));
//   d->Insert(std::make_unique<THistory>(TRect(31, 3, 34, 4), name, 10));
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tui/dialogs/dialog.h"
#include "tui/dialogs/list_viewer.h"
#include "tui/widgets/window.h"

class TInputLine;

// The entries one list keeps; adding more drops the oldest.
inline constexpr int kMaxHistoryEntries = 20;

// Puts text at the front of list id, moving it there when the list has it
// already. Empty texts are not kept.
void HistoryAdd(uint8_t id, std::string_view text);
int HistoryCount(uint8_t id);
// Entry index of list id, 0 the newest; empty outside the list.
std::string HistoryStr(uint8_t id, int index);
// Empties every list.
void ClearHistory();

// The popup's list of one history's entries.
class THistoryViewer : public TListViewer {
 public:
  // Focused on the entry after the newest, which is the line's own text.
  THistoryViewer(const TRect& bounds,
                 TScrollBar* hScrollBar,
                 TScrollBar* vScrollBar,
                 uint8_t historyId);

  std::string GetText(int item, int maxLen) override;
  // Choosing (Space, a double click) ends the popup with cmOK.
  void SelectItem(int item) override;
  // Enter ends the popup with cmOK, Esc and cmCancel with cmCancel.
  void HandleEvent(TEvent& event) override;
  // 1, 2, 4, 5 the window's normal text, 3 its selected text.
  TPalette GetPalette() const override;

  // The length of the longest entry.
  int HistoryWidth() const;

  uint8_t HistoryId;
};

// The popup: a framed window with a THistoryViewer and its scroll bars.
class THistoryWindow : public TWindow {
 public:
  THistoryWindow(const TRect& bounds, uint8_t historyId);

  // A press outside the window ends it with cmCancel.
  void HandleEvent(TEvent& event) override;
  // Frame, icons and scroll bars, then the viewer's normal and selected
  // text: the dialog's input line and history colours.
  TPalette GetPalette() const override;

  // The focused entry.
  std::string GetSelection();

  THistoryViewer* Viewer;
};

class THistory : public TView {
 public:
  // link is the input line beside the button, owned by the same group.
  THistory(const TRect& bounds, TInputLine* link, uint8_t historyId);

  // The button "▐↓▌".
  void Draw() override;
  // 1 arrow, 2 sides.
  TPalette GetPalette() const override;
  // A click, or Down in the focused line, records the line's text and
  // opens the popup under the line; the entry chosen replaces the line's
  // text, all selected. The line's text is recorded when it loses the
  // focus and on cmRecordHistory (a button of the dialog was pressed).
  void HandleEvent(TEvent& event) override;

  // The popup for the given bounds, in the owner's coordinates.
  virtual std::unique_ptr<THistoryWindow> InitHistoryWindow(
      const TRect& bounds);
  virtual void RecordHistory(std::string_view text);

  TInputLine* Link;
  uint8_t HistoryId;

 private:
  void OpenPopup();
};
