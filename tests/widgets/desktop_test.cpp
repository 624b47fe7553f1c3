// Tiling, cascading and cycling the desktop's windows, and the bounds they
// keep when the desktop changes size.
#include <gtest/gtest.h>

#include <vector>

#include "support/test_root.h"
#include "tui/widgets/desktop.h"
#include "tui/widgets/window.h"

namespace {

// Opens windows on a desktop inside an 80 by 25 test root and checks where they end up. The tests
// call the desktop and its windows directly, or queue commands, keys and mouse events on the root,
// which take effect when Dispatch runs. Insert takes over the unique_ptr and hands back a plain
// pointer, which the tests keep to look at the view later. Window bounds count from the desktop's
// top left corner, while screen and mouse positions count from the root's, one line higher.
struct DesktopFixture : ::testing::Test {
  test::TestRoot root{{80, 25}};
  TDesktop* desktop =
      root.Insert(std::make_unique<TDesktop>(TRect(0, 1, 80, 24)));

  // Windows in insertion order; the last is in front.
  std::vector<TWindow*> Open(int n) {
    std::vector<TWindow*> windows;
    for (int i = 0; i < n; ++i) {
      auto w = std::make_unique<TWindow>(TRect(5, 5, 30, 15), "W",
                                         static_cast<int16_t>(i + 1));
      w->Options |= ofTileable;
      windows.push_back(desktop->Insert(std::move(w)));
    }
    return windows;
  }
};

struct TileCase {
  int Windows;
  bool ColumnsFirst;
  // Bounds in insertion order (the front window, inserted last, takes
  // the last place).
  std::vector<TRect> Bounds;
};

class DesktopTile : public DesktopFixture,
                    public ::testing::WithParamInterface<TileCase> {};

TEST_P(DesktopTile, SplitsTheTileRectangle) {
  const TileCase& c = GetParam();
  desktop->TileColumnsFirst = c.ColumnsFirst;
  std::vector<TWindow*> windows = Open(c.Windows);
  desktop->Tile(desktop->GetExtent());
  for (int i = 0; i < c.Windows; ++i)
    EXPECT_EQ(windows[i]->GetBounds(), c.Bounds[i]) << "window " << i;
}

// The expected edges are whole-number shares of the 80 by 23 extent, so leftover cells fall to
// later places. Three columns start at 0, 80 / 3 = 26 and 160 / 3 = 53, which makes them 26, 27
// and 27 wide. Two rows split at 23 / 2 = 11, three rows at 7 and 15.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    DesktopTile,
    ::testing::Values(
        TileCase{1, true, {TRect(0, 0, 80, 23)}},
        TileCase{2, true, {TRect(0, 0, 40, 23), TRect(40, 0, 80, 23)}},
        TileCase{2, false, {TRect(0, 0, 80, 11), TRect(0, 11, 80, 23)}},
        TileCase{
            3,
            true,
            {TRect(0, 0, 26, 23), TRect(26, 0, 53, 23), TRect(53, 0, 80, 23)}},
        // Five in two columns: the second column takes the odd one.
        TileCase{
            5,
            true,
            {TRect(0, 0, 40, 11), TRect(0, 11, 40, 23), TRect(40, 0, 80, 7),
             TRect(40, 7, 80, 15), TRect(40, 15, 80, 23)}}));

TEST_F(DesktopFixture, CascadeStepsEachWindowDownAndRight) {
  std::vector<TWindow*> windows = Open(3);
  // Lacks the ofTileable that Open sets, so it must neither move nor use up a step, although it is
  // inserted last and lies in front.
  auto other = std::make_unique<TWindow>(TRect(1, 1, 20, 8), "fixed", 0);
  TWindow* fixed = desktop->Insert(std::move(other));
  desktop->Cascade(desktop->GetExtent());
  EXPECT_EQ(windows[0]->GetBounds(), TRect(0, 0, 80, 23));
  EXPECT_EQ(windows[1]->GetBounds(), TRect(1, 1, 80, 23));
  EXPECT_EQ(windows[2]->GetBounds(), TRect(2, 2, 80, 23));
  EXPECT_EQ(fixed->GetBounds(), TRect(1, 1, 20, 8)) << "not tileable";
}

// 80 by 23 takes 17 steps of a window at least 16 by 6: one window more
// and cascading is refused, whatever the count, and nothing moves.
struct CascadeCase {
  int Windows;
  bool Fits;
};

class CascadeCount : public DesktopFixture,
                     public ::testing::WithParamInterface<CascadeCase> {};

TEST_P(CascadeCount, CascadesWhileTheStepsFitAndElseMovesNothing) {
  struct Refusing : TDesktop {
    using TDesktop::TDesktop;
    void TileError() override { ++Errors; }
    int Errors = 0;
  };
  auto* refusing = root.Insert(std::make_unique<Refusing>(TRect(0, 1, 80, 24)));
  desktop = refusing;
  const std::vector<TWindow*> windows = Open(GetParam().Windows);
  refusing->Cascade(refusing->GetExtent());
  EXPECT_EQ(refusing->Errors, GetParam().Fits ? 0 : 1);
  const int n = GetParam().Windows;
  for (int i = 0; i < n; ++i) {
    const int step = GetParam().Fits ? i : 0;
    const TRect placed =
        GetParam().Fits ? TRect(step, step, 80, 23) : TRect(5, 5, 30, 15);
    EXPECT_EQ(windows[i]->GetBounds(), placed) << "window " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Counts,
                         CascadeCount,
                         ::testing::Values(CascadeCase{17, true},
                                           CascadeCase{18, false},
                                           CascadeCase{500, false}));

TEST_F(DesktopFixture, NextVisitsEveryWindowAndPrevSendsTheCurrentBack) {
  std::vector<TWindow*> w = Open(3);
  ASSERT_EQ(desktop->Current, w[2]);
  std::vector<TView*> visited;
  // Each cmNext brings the rearmost window to the front, so three steps show w[0], w[1] and w[2]
  // and end in the order they began with.
  for (int i = 0; i < 3; ++i) {
    root.CommandEvent(cmNext);
    root.Dispatch();
    visited.push_back(desktop->Current);
    EXPECT_EQ(desktop->Front(), desktop->Current);
  }
  EXPECT_EQ(visited, (std::vector<TView*>{w[0], w[1], w[2]}));
  // cmPrev puts w[2] behind the other two, which leaves w[2], w[0], w[1] from back to front. The
  // background holds index 0, so w[2] is found at 1.
  root.CommandEvent(cmPrev);
  root.Dispatch();
  EXPECT_EQ(desktop->Current, w[1]);
  EXPECT_EQ(desktop->IndexOf(w[2]), 1) << "just in front of the background";
}

// The bounds a window was last given stay its own while the desktop
// shrinks and grows again.
struct PlacementFixture : DesktopFixture {
  TWindow* Add(const TRect& r) {
    return desktop->Insert(std::make_unique<TWindow>(r, "W", 0));
  }
  // As the program's resize gives it: the lines between the first and
  // the last.
  void SizeTo(int cols, int rows) {
    desktop->Locate(TRect(0, 1, cols, 1 + rows));
  }
};

TEST_F(PlacementFixture, BoundsGivenWhileSmallBecomeTheWindowsOwn) {
  TWindow* located = Add(TRect(3, 1, 39, 13));
  TWindow* untouched = Add(TRect(6, 2, 42, 14));
  TWindow* dragged = Add(TRect(9, 3, 45, 15));
  SizeTo(30, 8);
  EXPECT_EQ(dragged->GetBounds(), TRect(0, 0, 30, 8));
  located->Locate(TRect(2, 1, 20, 7));
  // The command reaches the current window, the last one added. One Dispatch is enough because the
  // drag it starts reads the keys queued behind it. Two steps right turn columns 0 to 30 into 2 to
  // 32, and Enter makes that the window's own bounds, so growing does not bring back its earlier
  // 36 by 12.
  root.CommandEvent(cmResize);
  root.Key(kbRight);
  root.Key(kbRight);
  root.Key(kbEnter);
  root.Dispatch();
  SizeTo(80, 23);
  EXPECT_EQ(located->GetBounds(), TRect(2, 1, 20, 7));
  EXPECT_EQ(untouched->GetBounds(), TRect(6, 2, 42, 14));
  EXPECT_EQ(dragged->GetBounds(), TRect(2, 0, 32, 8));
}

TEST_F(PlacementFixture, ADragThatEndsWhereItBeganChangesNothing) {
  TWindow* w = Add(TRect(9, 3, 45, 15));
  SizeTo(30, 8);
  // Enter at once, Esc after a move, and a press on the title let go
  // where it was pressed.
  root.CommandEvent(cmResize);
  root.Key(kbEnter);
  root.CommandEvent(cmResize);
  root.Key(kbRight);
  root.Key(kbDown, kbShift);
  root.Key(kbEsc);
  // The desktop begins on screen row 1, so this presses the top line of the window, now squeezed
  // to the desktop's corner.
  root.MouseAt(evMouseDown, {10, 1});
  root.MouseAt(evMouseUp, {10, 1});
  root.DispatchAll();
  EXPECT_EQ(w->GetBounds(), TRect(0, 0, 30, 8));
  // Growing the desktop tells the two apart: a drag that had stored the squeezed bounds would
  // leave the window at 30 by 8.
  SizeTo(80, 23);
  EXPECT_EQ(w->GetBounds(), TRect(9, 3, 45, 15));
}

TEST_F(PlacementFixture, TiledAndCascadedBoundsComeBack) {
  const std::vector<TWindow*> windows = Open(3);
  // The second pass relies on the first having set the desktop back to 80 by 23.
  for (const bool tile : {true, false}) {
    if (tile)
      desktop->Tile(desktop->GetExtent());
    else
      desktop->Cascade(desktop->GetExtent());
    std::vector<TRect> arranged;
    for (TWindow* w : windows)
      arranged.push_back(w->GetBounds());
    SizeTo(40, 10);
    for (TWindow* w : windows) {
      EXPECT_TRUE(w->GetBounds().a.x >= 0 && w->GetBounds().b.x <= 40 &&
                  w->GetBounds().a.y >= 0 && w->GetBounds().b.y <= 10)
          << (tile ? "tiled" : "cascaded");
    }
    SizeTo(80, 23);
    for (size_t i = 0; i < windows.size(); ++i)
      EXPECT_EQ(windows[i]->GetBounds(), arranged[i])
          << (tile ? "tiled " : "cascaded ") << i;
  }
}

TEST_F(PlacementFixture, AZoomedWindowFillsEverySizeAndUnzoomsToItsBounds) {
  TWindow* w = Add(TRect(10, 5, 46, 17));
  // The width of 36 fits into 40 columns, so the window just slides left from 10 to 4. Its 12
  // lines do not fit into 10, so it starts at 0 and is cut.
  SizeTo(40, 10);
  EXPECT_EQ(w->GetBounds(), TRect(4, 0, 40, 10));
  w->Zoom();
  EXPECT_TRUE(w->IsZoomed());
  EXPECT_EQ(w->GetBounds(), TRect(0, 0, 40, 10));
  SizeTo(80, 23);
  EXPECT_EQ(w->GetBounds(), TRect(0, 0, 80, 23));
  SizeTo(20, 4);
  EXPECT_EQ(w->GetBounds(), TRect(0, 0, 20, kMinWinSize.y));
  SizeTo(80, 23);
  // Unzooming must give the bounds from before the first shrink, not the 4, 0, 40, 10 the window
  // showed when it was zoomed.
  w->Zoom();
  EXPECT_FALSE(w->IsZoomed());
  EXPECT_EQ(w->GetBounds(), TRect(10, 5, 46, 17));
}

TEST_F(DesktopFixture, BackgroundIsTheLightShade) {
  EXPECT_EQ(root.Screen.At(0, 1).Char, 176);
  EXPECT_EQ(root.Screen.At(0, 1).Attr, 0x71);
}

}  // namespace
