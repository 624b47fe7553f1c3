// Scroll bars: the range and its broadcasts, the indicator's place, the
// mouse on arrows, page areas and the indicator, keys and the wheel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/screen_text.h"
#include "support/test_root.h"
#include "tui/widgets/scroll_bar.h"
#include "tui/widgets/window.h"

namespace {

// An owner that notes the scroll bar broadcasts it receives, with the
// value of the bar at that moment.
class Recorder : public TGroup {
 public:
  using TGroup::TGroup;
  // Notes a broadcast first and then passes it to TGroup, so the recorder still behaves as an
  // ordinary owner.
  void HandleEvent(TEvent& event) override {
    if (event.What == evBroadcast &&
        (event.Message.Command == cmScrollBarChanged ||
         event.Message.Command == cmScrollBarClicked)) {
      // The bar sends itself as the broadcast's payload. The cast is made only after the command
      // is checked, since other broadcasts may carry something else in InfoPtr.
      auto* bar = static_cast<TScrollBar*>(event.Message.InfoPtr);
      // The value is read now and not at the end of the test. That is how the log can show a click
      // arriving with the old value and a change with the new one.
      Log.emplace_back(event.Message.Command, bar->Value);
      Senders.push_back(bar);
    }
    TGroup::HandleEvent(event);
  }
  std::vector<std::pair<Command, int>> Log;
  std::vector<TScrollBar*> Senders;
};

// The root owns the recorder and the recorder owns both bars, so the pointers here are borrowed.
// The root is declared first because the initialisers below it insert into it.
struct ScrollBarFixture : ::testing::Test {
  test::TestRoot root{{30, 20}};
  Recorder* owner =
      root.Insert(std::make_unique<Recorder>(TRect(0, 0, 30, 20)));
  // Twelve cells: arrows at 0 and 11, the indicator moves over 1..10.
  TScrollBar* vbar =
      owner->Insert(std::make_unique<TScrollBar>(TRect(0, 0, 1, 12)));
  TScrollBar* hbar =
      owner->Insert(std::make_unique<TScrollBar>(TRect(2, 15, 14, 16)));

  // Reads the twelve rows the vertical bar covers, top to bottom, as one string of glyphs.
  std::string Column(int x) const {
    std::string s;
    for (int y = 0; y < 12; ++y)
      s += test::GlyphOf(root.Screen.At(x, y).Char);
    return s;
  }
  // Columns 2 to 13 of row 15 are the cells of the horizontal bar, both arrows included.
  std::string HRow() const {
    std::string s;
    for (int x = 2; x < 14; ++x)
      s += test::GlyphOf(root.Screen.At(x, 15).Char);
    return s;
  }
};

constexpr std::pair<Command, int> Changed(int value) {
  return {cmScrollBarChanged, value};
}
constexpr std::pair<Command, int> Clicked(int value) {
  return {cmScrollBarClicked, value};
}
using Log = std::vector<std::pair<Command, int>>;

TEST_F(ScrollBarFixture, SetParamsClampsAndBroadcastsOnlyValueChanges) {
  vbar->SetParams(50, 0, 100, 10, 1);
  vbar->SetParams(50, 0, 100, 20, 2);
  EXPECT_EQ(vbar->PgStep, 20);
  EXPECT_EQ(vbar->ArStep, 2);
  // The shorter range pulls the value from 50 down to 30, which counts as a change and is
  // broadcast.
  vbar->SetRange(0, 30);
  EXPECT_EQ(vbar->Value, 30);
  // Clamped from -5 to 0, so the log gets 0. The next two calls leave the value at 0 and add
  // nothing.
  vbar->SetValue(-5);
  vbar->SetValue(0);
  vbar->SetRange(0, 60);
  EXPECT_EQ(owner->Log, (Log{Changed(50), Changed(30), Changed(0)}));
  // The broadcast names the bar that sent it, which an owner with several bars needs to tell them
  // apart.
  EXPECT_EQ(owner->Senders.front(), vbar);
  // A maximum below the minimum becomes the minimum.
  vbar->SetParams(5, 10, 3, 1, 1);
  EXPECT_EQ(vbar->MinVal, 10);
  EXPECT_EQ(vbar->MaxVal, 10);
  EXPECT_EQ(vbar->Value, 10);
  // The bar is redrawn with the new range even when the value stays.
  vbar->SetParams(10, 10, 100, 1, 1);
  EXPECT_EQ(Column(0), "▲■▒▒▒▒▒▒▒▒▒▼");
  vbar->SetRange(0, 10);
  EXPECT_EQ(Column(0), "▲▒▒▒▒▒▒▒▒▒■▼");
}

// One range and value, with the row the horizontal bar must show for it. The ten cells between the
// arrows are offsets 0 to 9.
struct IndicatorCase {
  int Min, Max, Value;
  const char* Row;
};

class ScrollBarIndicator : public ScrollBarFixture,
                           public ::testing::WithParamInterface<IndicatorCase> {
};

// The offset is the value's share of the range times nine, rounded. 45 in 0..90 gives 4.5 and
// lands on offset 5; 101 in 100..109 gives exactly 1. A range of one value has no share to compute
// and puts the indicator on the first cell.
TEST_P(ScrollBarIndicator, SitsWhereTheValueLiesInTheRange) {
  const IndicatorCase& c = GetParam();
  hbar->SetParams(c.Value, c.Min, c.Max, 1, 1);
  hbar->DrawView();
  EXPECT_EQ(HRow(), c.Row);
}

INSTANTIATE_TEST_SUITE_P(
    ScrollBar,
    ScrollBarIndicator,
    ::testing::Values(IndicatorCase{0, 100, 0, "◄■▒▒▒▒▒▒▒▒▒►"},
                      IndicatorCase{0, 100, 100, "◄▒▒▒▒▒▒▒▒▒■►"},
                      IndicatorCase{0, 0, 0, "◄■▒▒▒▒▒▒▒▒▒►"},
                      IndicatorCase{0, 90, 45, "◄▒▒▒▒▒■▒▒▒▒►"},
                      IndicatorCase{-10, 10, 0, "◄▒▒▒▒▒■▒▒▒▒►"},
                      IndicatorCase{100, 109, 101, "◄▒■▒▒▒▒▒▒▒▒►"}));

TEST(ScrollBarColours, PageArrowsAndIndicatorUseTheWindowPalette) {
  test::TestRoot root({30, 12});
  auto* window =
      root.Insert(std::make_unique<TWindow>(TRect(0, 0, 20, 10), "", 0));
  // Set before the draw below, since the colours are looked up through the window's palette when
  // the bar is drawn.
  window->Palette = wpCyanWindow;
  TScrollBar* bar = window->StandardScrollBar(sbVertical);
  bar->SetParams(0, 0, 10, 1, 1);
  window->DrawView();
  // The bar stands on the window's right edge, column 19, and starts one row below the corner.
  // With the value at the minimum the indicator is right under the arrow, and row 3 is page area.
  EXPECT_EQ(root.Screen.At(19, 1).Char, 30);
  EXPECT_EQ(root.Screen.At(19, 1).Attr, 0x13);
  EXPECT_EQ(root.Screen.At(19, 2).Char, 254);
  EXPECT_EQ(root.Screen.At(19, 2).Attr, 0x13);
  EXPECT_EQ(root.Screen.At(19, 3).Attr, 0x13);
}

TEST_F(ScrollBarFixture, ArrowAndPageClicksStepAfterTellingTheOwner) {
  vbar->SetParams(50, 0, 100, 10, 1);
  ASSERT_EQ(Column(0), "▲▒▒▒▒▒■▒▒▒▒▼");
  // Drops the change to 50 that SetParams broadcast, so the log holds just what the clicks cause.
  owner->Log.clear();
  // Up arrow, down arrow, the page area above the indicator and the one below it. The indicator
  // starts on row 6, and paging up to 40 moves it to row 5, so row 10 is still below it.
  for (TPoint p : {TPoint{0, 0}, TPoint{0, 11}, TPoint{0, 2}, TPoint{0, 10}}) {
    root.MouseAt(evMouseDown, p);
    root.MouseAt(evMouseUp, p);
  }
  root.DispatchAll();
  // A click is reported before the step, with the value still unchanged, and the change follows
  // it.
  EXPECT_EQ(owner->Log,
            (Log{Clicked(50), Changed(49), Clicked(49), Changed(50),
                 Clicked(50), Changed(40), Clicked(40), Changed(50)}));
  // The right arrow takes 5 to 6, which puts the indicator at column 8. Column 3 is then page area
  // to its left, and a page of 3 gives 3.
  hbar->SetParams(5, 0, 10, 3, 1);
  root.MouseAt(evMouseDown, {13, 15});
  root.MouseAt(evMouseUp, {13, 15});
  root.MouseAt(evMouseDown, {3, 15});
  root.MouseAt(evMouseUp, {3, 15});
  root.DispatchAll();
  EXPECT_EQ(hbar->Value, 3);
}

TEST_F(ScrollBarFixture, HoldingRepeatsWhileOverTheSamePart) {
  vbar->SetParams(50, 0, 100, 10, 1);
  // The press itself makes the first step, 50 to 51, before any repeat tick arrives.
  root.MouseAt(evMouseDown, {0, 11});
  // Only the repeat ticks step, not the mouse shaking on the arrow.
  root.MouseAt(evMouseMove, {0, 11});
  for (int i = 0; i < 3; ++i)
    root.MouseAt(evMouseAuto, {0, 11});
  // Off the bar the repeat pauses; back on it, it goes on.
  root.MouseAt(evMouseMove, {5, 5});
  // A tick away from the arrow steps nothing, but it does not end the hold either.
  root.MouseAt(evMouseAuto, {5, 5});
  root.MouseAt(evMouseAuto, {0, 11});
  root.MouseAt(evMouseUp, {0, 11});
  // One Dispatch is enough: the bar handles the press and reads the queued events itself up to the
  // release. That is why the queue is empty afterwards.
  root.Dispatch();
  EXPECT_TRUE(root.Events.empty());
  // One step for the press, three for the ticks on the arrow and one for the tick after coming
  // back: 50 + 5.
  EXPECT_EQ(vbar->Value, 55);
  // Paging stops when the indicator reaches the mouse.
  vbar->SetValue(0);
  root.MouseAt(evMouseDown, {0, 4});
  for (int i = 0; i < 10; ++i)
    root.MouseAt(evMouseAuto, {0, 4});
  root.MouseAt(evMouseUp, {0, 4});
  root.Dispatch();
  // The press and the ticks page by 10. At 10, 20 and 30 the indicator is on rows 2, 3 and 4, so
  // it meets the mouse at 30 and the remaining ticks find no page area under them.
  EXPECT_EQ(vbar->Value, 30);
  EXPECT_EQ(Column(0), "▲▒▒▒■▒▒▒▒▒▒▼");
}

TEST_F(ScrollBarFixture, IndicatorFollowsTheMouseUntilRelease) {
  // Ten cells of indicator travel over 0..90: ten per cell.
  vbar->SetParams(0, 0, 90, 10, 1);
  // The press below must be the first entry, so whatever SetParams broadcast is dropped.
  owner->Log.clear();
  root.MouseAt(evMouseDown, {0, 1});
  root.MouseAt(evMouseMove, {0, 5});
  // Column 3 is off the bar, yet the drag goes on: only the row counts. Row 7 is offset 6, so the
  // value is 60.
  root.MouseAt(evMouseMove, {3, 7});
  // The place of the release counts as well: row 8 gives 70.
  root.MouseAt(evMouseUp, {3, 8});
  root.Dispatch();
  EXPECT_EQ(owner->Log,
            (Log{Clicked(0), Changed(40), Changed(60), Changed(70)}));
  // Past the ends it stops at the range's limits.
  root.MouseAt(evMouseDown, {0, 8});
  root.MouseAt(evMouseMove, {0, 19});
  root.MouseAt(evMouseUp, {0, 19});
  root.Dispatch();
  EXPECT_EQ(vbar->Value, 90);
  // A press and release on the indicator leaves a value between two cells
  // alone.
  vbar->SetParams(5, 0, 100, 10, 1);
  owner->Log.clear();
  // The value 5 shows on the first cell, which stands for 0. Working the value out from the cell
  // on a press would turn 5 into 0.
  root.MouseAt(evMouseDown, {0, 1});
  root.MouseAt(evMouseUp, {0, 1});
  root.Dispatch();
  EXPECT_EQ(vbar->Value, 5);
  EXPECT_EQ(owner->Log, (Log{Clicked(5)}));
}

struct KeyCase {
  bool Vertical;
  KeyCode Key;
  int Value;  // after the key, from 50 in 0..100; -1 when not handled
};

class ScrollBarKeys : public ScrollBarFixture,
                      public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ScrollBarKeys, MoveByOrientation) {
  const KeyCase& c = GetParam();
  TScrollBar* bar = c.Vertical ? vbar : hbar;
  // Without this option the bar ignores keys, whatever its orientation.
  bar->Options |= ofPostProcess;
  bar->SetParams(50, 0, 100, 10, 1);
  TEvent e;
  e.What = evKeyDown;
  e.KeyDown.Code = c.Key;
  // Called directly and not through the owner, so the result is the bar's own decision.
  bar->HandleEvent(e);
  if (c.Value < 0) {
    // A key the bar has no use for must stay a key event, so that another view can still take it.
    EXPECT_EQ(e.What, evKeyDown);
    EXPECT_EQ(bar->Value, 50);
  } else {
    EXPECT_EQ(e.What, evNothing);
    EXPECT_EQ(bar->Value, c.Value);
  }
}

// Arrows along the bar step by 1 and page keys by 10. Ctrl+PgUp and Ctrl+PgDn go to the ends of a
// vertical bar, Home and End to those of a horizontal one. Keys of the other orientation are left
// alone.
INSTANTIATE_TEST_SUITE_P(ScrollBar,
                         ScrollBarKeys,
                         ::testing::Values(KeyCase{true, kbUp, 49},
                                           KeyCase{true, kbDown, 51},
                                           KeyCase{true, kbPgUp, 40},
                                           KeyCase{true, kbPgDn, 60},
                                           KeyCase{true, kbCtrlPgUp, 0},
                                           KeyCase{true, kbCtrlPgDn, 100},
                                           KeyCase{true, kbLeft, -1},
                                           KeyCase{true, kbHome, -1},
                                           KeyCase{true, kbEnter, -1},
                                           KeyCase{false, kbLeft, 49},
                                           KeyCase{false, kbRight, 51},
                                           KeyCase{false, kbCtrlLeft, 40},
                                           KeyCase{false, kbCtrlRight, 60},
                                           KeyCase{false, kbHome, 0},
                                           KeyCase{false, kbEnd, 100},
                                           KeyCase{false, kbUp, -1},
                                           KeyCase{false, kbPgDn, -1}));

TEST_F(ScrollBarFixture, KeysOnlyWithPostProcessAndWhileVisible) {
  vbar->SetParams(100, 0, 100, 10, 1);
  TEvent e;
  e.What = evKeyDown;
  e.KeyDown.Code = kbDown;
  vbar->HandleEvent(e);
  EXPECT_EQ(e.What, evKeyDown) << "without ofPostProcess";
  vbar->Options |= ofPostProcess;
  vbar->HandleEvent(e);
  EXPECT_EQ(e.What, evNothing) << "taken even at the end of the range";
  EXPECT_EQ(vbar->Value, 100);
  vbar->Hide();
  // The event was cleared when the bar took it, so it has to be filled in again.
  e.What = evKeyDown;
  e.KeyDown.Code = kbUp;
  vbar->HandleEvent(e);
  EXPECT_EQ(e.What, evKeyDown);
  EXPECT_EQ(vbar->Value, 100);
  // Through the owner's focus chain: the bar takes the keys after the
  // focused view.
  vbar->Show();
  root.Key(kbUp);
  root.Dispatch();
  EXPECT_EQ(vbar->Value, 99);
}

TEST_F(ScrollBarFixture, WheelScrollsThreeArrowStepsOnAVerticalBar) {
  // The arrow step is 2, so one wheel notch moves 6: two down and one up take 50 to 56.
  vbar->SetParams(50, 0, 100, 10, 2);
  hbar->SetParams(50, 0, 100, 10, 2);
  auto wheel = [](TPoint where, uint8_t direction) {
    TEvent e;
    e.What = evMouseWheel;
    e.Mouse.Where = where;
    e.Mouse.Wheel = direction;
    return e;
  };
  root.Events.push_back(wheel({0, 5}, mwDown));
  root.Events.push_back(wheel({0, 5}, mwDown));
  root.Events.push_back(wheel({0, 5}, mwUp));
  root.Events.push_back(wheel({5, 15}, mwDown));
  root.DispatchAll();
  EXPECT_EQ(vbar->Value, 56);
  EXPECT_EQ(hbar->Value, 50);
  // A window hands the wheel to its vertical bar wherever it points.
  auto* window =
      root.Insert(std::make_unique<TWindow>(TRect(10, 0, 30, 10), "", 0));
  TScrollBar* bar = window->StandardScrollBar(sbVertical);
  bar->SetParams(0, 0, 20, 5, 1);
  // The pointer is inside the window and not on its bar. The arrow step is 1, so the notch moves
  // the bar by 3.
  root.Events.push_back(wheel({15, 5}, mwDown));
  root.DispatchAll();
  EXPECT_EQ(bar->Value, 3);
}

}  // namespace
