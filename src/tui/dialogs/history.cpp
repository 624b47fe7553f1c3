/*
 * Keeps 256 lists of strings for the whole process and runs the popup that puts one of their
 * entries back into an input line. THistory::OpenPopup records the line's text, runs a
 * THistoryWindow modally in its owner and, on cmOK alone, copies the focused entry into
 * Link->Data. The views hold just a history number and look entries up by position, so a
 * HistoryAdd to the same list shifts what an index means.
 */
#include "tui/dialogs/history.h"

#include <algorithm>
#include <array>
#include <deque>

#include "tui/dialogs/input_line.h"
#include "tui/widgets/group.h"
#include "tui/widgets/scroll_bar.h"

namespace {

// Built on first use, so it also works during static initialisation. A uint8_t id covers exactly
// these 256 slots, which is why callers do no range check.
std::array<std::deque<std::string>, 256>& Lists() {
  static std::array<std::deque<std::string>, 256> lists;
  return lists;
}

// The popup shows at most this many entries before it scrolls.
constexpr int kPopupRows = 6;

}  // namespace

void HistoryAdd(uint8_t id, std::string_view text) {
  if (text.empty())
    return;
  std::deque<std::string>& list = Lists()[id];
  // Removing the earlier copy keeps entries unique: adding b to a, b, c gives b, a, c.
  const auto old = std::find(list.begin(), list.end(), text);
  if (old != list.end())
    list.erase(old);
  list.emplace_front(text);
  if (static_cast<int>(list.size()) > kMaxHistoryEntries)
    list.pop_back();
}

int HistoryCount(uint8_t id) {
  return static_cast<int>(Lists()[id].size());
}

std::string HistoryStr(uint8_t id, int index) {
  const std::deque<std::string>& list = Lists()[id];
  if (index < 0 || index >= static_cast<int>(list.size()))
    return {};
  return list[static_cast<size_t>(index)];
}

void ClearHistory() {
  for (std::deque<std::string>& list : Lists())
    list.clear();
}

// --- THistoryViewer ---

THistoryViewer::THistoryViewer(const TRect& bounds,
                               TScrollBar* hScrollBar,
                               TScrollBar* vScrollBar,
                               uint8_t historyId)
    : TListViewer(bounds, 1, hScrollBar, vScrollBar), HistoryId(historyId) {
  SetRange(HistoryCount(historyId));
  if (Range > 1)
    FocusItem(1);
  // Scrolls as far as the longest entry overhangs, plus 2 columns: 30 characters in a view 20 wide
  // give 0 to 12, and 18 or fewer give 0.
  if (HScrollBar != nullptr)
    HScrollBar->SetRange(0, std::max(HistoryWidth() - Size.x + 2, 0));
}

std::string THistoryViewer::GetText(int item, int maxLen) {
  return HistoryStr(HistoryId, item)
      .substr(0, static_cast<size_t>(std::max(maxLen, 0)));
}

int THistoryViewer::HistoryWidth() const {
  int width = 0;
  for (int i = 0; i < HistoryCount(HistoryId); ++i)
    width = std::max(width, static_cast<int>(HistoryStr(HistoryId, i).size()));
  return width;
}

void THistoryViewer::SelectItem(int) {
  EndModal(cmOK);
}

void THistoryViewer::HandleEvent(TEvent& event) {
  if (event.What == evKeyDown &&
      (event.KeyDown.Code == kbEnter || event.KeyDown.Code == kbKeypadEnter)) {
    // With no entries there is nothing to choose, so Enter is swallowed and the popup stays open.
    if (Range > 0)
      EndModal(cmOK);
    ClearEvent(event);
  } else if ((event.What == evKeyDown && event.KeyDown.Code == kbEsc) ||
             (event.What == evCommand && event.Message.Command == cmCancel)) {
    EndModal(cmCancel);
    ClearEvent(event);
  } else {
    TListViewer::HandleEvent(event);
  }
}

TPalette THistoryViewer::GetPalette() const {
  return TPalette("\x06\x06\x07\x06\x06");
}

// --- THistoryWindow ---

THistoryWindow::THistoryWindow(const TRect& bounds, uint8_t historyId)
    : TWindow(bounds, "", wnNoNumber) {
  Flags = wfClose;
  TScrollBar* hbar = StandardScrollBar(sbHorizontal | sbHandleKeyboard);
  TScrollBar* vbar = StandardScrollBar(sbVertical);
  TRect r = GetExtent();
  r.Grow(-1, -1);
  Viewer = Insert(std::make_unique<THistoryViewer>(r, hbar, vbar, historyId));
}

void THistoryWindow::HandleEvent(TEvent& event) {
  if (event.What == evMouseDown && !MouseInView(event.Mouse.Where)) {
    EndModal(cmCancel);
    ClearEvent(event);
    return;
  }
  TWindow::HandleEvent(event);
}

TPalette THistoryWindow::GetPalette() const {
  return TPalette("\x13\x13\x15\x18\x19\x13\x14");
}

std::string THistoryWindow::GetSelection() {
  return Viewer->GetText(Viewer->Focused, 255);
}

// --- THistory ---

THistory::THistory(const TRect& bounds, TInputLine* link, uint8_t historyId)
    : TView(bounds), Link(link), HistoryId(historyId) {
  // The input line has the focus, so the button sees the Down key only after the line has let it
  // pass.
  Options |= ofPostProcess;
  EventMask |= evBroadcast;
}

void THistory::Draw() {
  TDrawBuffer b;
  b.MoveCStr(0, "\xDE~\x19~\xDD", GetColor(0x0102));
  WriteLine(0, 0, Size.x, Size.y, b);
}

TPalette THistory::GetPalette() const {
  return TPalette("\x16\x17");
}

std::unique_ptr<THistoryWindow> THistory::InitHistoryWindow(
    const TRect& bounds) {
  auto window = std::make_unique<THistoryWindow>(bounds, HistoryId);
  window->HelpCtx = Link->HelpCtx;
  return window;
}

void THistory::RecordHistory(std::string_view text) {
  HistoryAdd(HistoryId, text);
}

void THistory::OpenPopup() {
  // Recording first makes a non-empty line entry 0, which the viewer relies on when it focuses
  // entry 1.
  RecordHistory(Link->Data);
  // Under the line, or over it when the owner has no room below.
  const TRect line = Link->GetBounds();
  const TRect extent = Owner->GetExtent();
  // Two rows go to the frame: 0 entries give height 3, 4 give 6 and 20 give 8.
  const int height = std::clamp(HistoryCount(HistoryId), 1, kPopupRows) + 2;
  TRect r(line.a.x - 1, line.b.y, line.b.x + 1, line.b.y + height);
  r.Intersect(extent);
  // Fewer than 3 rows cannot hold the frame and one entry.
  if (r.Height() < 3) {
    r = TRect(line.a.x - 1, line.a.y - height, line.b.x + 1, line.a.y);
    r.Intersect(extent);
  }
  std::unique_ptr<THistoryWindow> window = InitHistoryWindow(r);
  if (window == nullptr)
    return;
  // The window is still owned here after the modal run, so its selection can be read.
  if (Owner->ExecView(window.get()) != cmOK)
    return;
  std::string chosen = window->GetSelection();
  // Lines of different MaxLen can share a history number, so an entry may be too long for this
  // one.
  if (static_cast<int>(chosen.size()) > Link->MaxLen)
    chosen.resize(static_cast<size_t>(Link->MaxLen));
  Link->Data = chosen;
  // Also resets the cursor and scroll offsets, which still belong to the replaced text.
  Link->SelectAll(true);
  Link->DrawView();
}

void THistory::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (Link == nullptr || Owner == nullptr)
    return;
  if (event.What == evMouseDown ||
      (event.What == evKeyDown && event.KeyDown.Code == kbDown &&
       Link->GetState(sfFocused))) {
    if (Link->Focus())
      OpenPopup();
    ClearEvent(event);
  } else if (event.What == evBroadcast) {
    // Focus broadcasts from other controls are ignored, while cmRecordHistory counts whatever its
    // sender.
    if ((event.Message.Command == cmReleasedFocus &&
         event.Message.InfoPtr == Link) ||
        event.Message.Command == cmRecordHistory)
      RecordHistory(Link->Data);
  }
}
