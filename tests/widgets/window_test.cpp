// Windows: zoom, close, the commands a selected window enables, moving and
// resizing from the keyboard, scroll bars on the frame.
#include <gtest/gtest.h>

#include "support/test_root.h"
#include "tui/widgets/desktop.h"
#include "tui/widgets/scroll_bar.h"
#include "tui/widgets/window.h"

namespace {

// These tests drive a real desktop and its windows through the event path and check the resulting
// bounds, command states and selection. The fixture builds a root, a desktop in it and a window
// numbered 1 for each test. Input is given with CommandEvent or Key, and the expectations come
// after Dispatch; other tests call the window directly. This subclass vetoes cmClose while Refuse
// is set and accepts other commands.
class RefusingWindow : public TWindow {
 public:
  using TWindow::TWindow;
  bool Valid(Command command) override { return command != cmClose || !Refuse; }
  bool Refuse = true;
};

struct WindowFixture : ::testing::Test {
  // Members initialize in declaration order, so root must precede desktop, and desktop must
  // precede window.
  test::TestRoot root{{80, 25}};
  TDesktop* desktop =
      root.Insert(std::make_unique<TDesktop>(TRect(0, 1, 80, 24)));
  TWindow* window = desktop->Insert(
      std::make_unique<TWindow>(TRect(10, 5, 40, 15), "Title", 1));
};

TEST_F(WindowFixture, ZoomFillsTheDesktopAndComesBack) {
  window->Zoom();
  EXPECT_EQ(window->GetBounds(), desktop->GetExtent());
  window->Zoom();
  EXPECT_EQ(window->GetBounds(), TRect(10, 5, 40, 15));
  root.CommandEvent(cmZoom);
  root.Dispatch();
  EXPECT_EQ(window->GetBounds(), desktop->GetExtent());
}

TEST_F(WindowFixture, SelectionEnablesTheWindowCommands) {
  for (Command c : {cmClose, cmZoom, cmResize, cmNext, cmPrev})
    EXPECT_TRUE(TView::CommandEnabled(c)) << c;
  auto w = std::make_unique<TWindow>(TRect(0, 0, 20, 8), "fixed", 0);
  // Set before Insert, since inserting selects the window and its flags then decide which commands
  // are enabled.
  w->Flags = wfMove;
  desktop->Insert(std::move(w));
  EXPECT_FALSE(TView::CommandEnabled(cmClose));
  EXPECT_FALSE(TView::CommandEnabled(cmZoom));
  EXPECT_TRUE(TView::CommandEnabled(cmResize));
  EXPECT_FALSE(window->GetState(sfActive));
}

TEST_F(WindowFixture, CloseDestroysUnlessValidRefuses) {
  auto r = std::make_unique<RefusingWindow>(TRect(0, 0, 20, 8), "R", 2);
  RefusingWindow* refusing = desktop->Insert(std::move(r));
  root.CommandEvent(cmClose);
  root.Dispatch();
  EXPECT_EQ(desktop->IndexOf(refusing), 2) << "still there";
  // The pointer is still good here because the refused close left the window in place; after the
  // next close it only serves for comparison.
  refusing->Refuse = false;
  root.CommandEvent(cmClose);
  root.Dispatch();
  EXPECT_EQ(desktop->IndexOf(refusing), -1);
  CollectDestroyed();
  EXPECT_EQ(desktop->Current, window) << "the window behind takes over";
  EXPECT_TRUE(window->GetState(sfActive));
}

TEST_F(WindowFixture, KeyboardMovesWithArrowsAndResizesWithShift) {
  root.CommandEvent(cmResize);
  root.Key(kbRight);
  root.Key(kbRight);
  root.Key(kbDown);
  root.Key(kbRight, kbShift);
  root.Key(kbDown, kbShift);
  root.Key(kbEnter);
  root.Dispatch();
  // Two rights and one down move the window to (12, 6, 42, 16); the shifted keys then push only
  // the far corner to (43, 17).
  EXPECT_EQ(window->GetBounds(), TRect(12, 6, 43, 17));
  // Esc puts the window back where it was.
  root.CommandEvent(cmResize);
  root.Key(kbLeft);
  root.Key(kbEsc);
  root.Dispatch();
  EXPECT_EQ(window->GetBounds(), TRect(12, 6, 43, 17));
  // It never shrinks below the minimum size.
  root.CommandEvent(cmResize);
  for (int i = 0; i < 40; ++i)
    root.Key(kbLeft, kbShift);
  root.Key(kbEnter);
  root.Dispatch();
  // Forty steps exceed the width of 31, so the minimum must stop them; the height stays 17 - 6 =
  // 11.
  EXPECT_EQ(window->Size, (TPoint{kMinWinSize.x, 11}));
}

TEST_F(WindowFixture, StandardScrollBarsSitOnTheFrameAndFollowResizes) {
  TScrollBar* v = window->StandardScrollBar(sbVertical);
  TScrollBar* h = window->StandardScrollBar(sbHorizontal | sbHandleKeyboard);
  // Bar coordinates are relative to the 30 by 10 window: column 29 is its right edge, row 9 its
  // bottom.
  EXPECT_EQ(v->GetBounds(), TRect(29, 1, 30, 9));
  EXPECT_EQ(h->GetBounds(), TRect(2, 9, 28, 10));
  EXPECT_FALSE(v->Options & ofPostProcess);
  EXPECT_TRUE(h->Options & ofPostProcess);
  window->Locate(TRect(10, 5, 50, 20));
  EXPECT_EQ(v->GetBounds(), TRect(39, 1, 40, 14));
  EXPECT_EQ(h->GetBounds(), TRect(2, 14, 38, 15));
}

TEST_F(WindowFixture, SelectWindowNumberBroadcastSelectsIt) {
  desktop->Insert(std::make_unique<TWindow>(TRect(0, 0, 20, 8), "two", 2));
  // Without this the broadcast could pass by doing nothing.
  ASSERT_NE(desktop->Current, window);
  Message(desktop, evBroadcast, cmSelectWindowNum,
          reinterpret_cast<void*>(static_cast<intptr_t>(1)));
  EXPECT_EQ(desktop->Current, window);
}

}  // namespace
