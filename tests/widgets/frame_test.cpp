// Window frames: the active and passive looks, title and icons, outlines
// of framed sub-views, and the mouse on the frame closing, zooming, moving
// and resizing the window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/screen_text.h"
#include "support/test_root.h"
#include "tui/widgets/frame.h"
#include "tui/widgets/window.h"

namespace {

// The lines of the screen inside r as text; the double-line tees that the
// shared glyph table leaves out are shown too.
std::vector<std::string> Picture(const TScreenBuffer& screen, const TRect& r) {
  // Cells hold code page 437 bytes and the rows are UTF-8, so a row can have more bytes than cells
  // and is compared as a whole. A code with no glyph here becomes '?', which makes an unexpected
  // character show up in the failed comparison.
  std::vector<std::string> rows;
  for (int y = r.a.y; y < r.b.y; ++y) {
    std::string row;
    for (int x = r.a.x; x < r.b.x; ++x) {
      const uint8_t c = screen.At(x, y).Char;
      if (c == 207)
        row += "╧";
      else if (c == 209)
        row += "╤";
      else if (!test::GlyphOf(c).empty())
        row += test::GlyphOf(c);
      else
        row += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

std::string TopLine(const TScreenBuffer& screen, const TRect& r) {
  return Picture(screen, TRect(r.a.x, r.a.y, r.b.x, r.a.y + 1))[0];
}

// The window sits at 0, 0, so screen positions are also positions in the window until a test moves
// it. The root is larger than the window, as one that fills its owner would show as zoomed.
struct FrameFixture : ::testing::Test {
  test::TestRoot root{{64, 20}};
  TWindow* window =
      root.Insert(std::make_unique<TWindow>(TRect(0, 0, 30, 8), "Title", 1));

  // Inserting the second window takes the active state from the first. The two stand side by side,
  // so both frames stay fully in sight.
  TWindow* OpenOther() {
    return root.Insert(
        std::make_unique<TWindow>(TRect(32, 0, 62, 8), "Other", 2));
  }
};

TEST_F(FrameFixture, ActiveWindowHasDoubleLineIconsAndResizeCorner) {
  EXPECT_EQ(Picture(root.Screen, window->GetBounds()),
            (std::vector<std::string>{
                "╔═[■]══════ Title ═════1═[↑]═╗",
                "║                            ║",
                "║                            ║",
                "║                            ║",
                "║                            ║",
                "║                            ║",
                "║                            ║",
                "╚═══════════════════════════─┘",
            }));
  // Blue window: active frame and title 0x1F, icons 0x1A with the
  // brackets in the frame colour.
  EXPECT_EQ(root.Screen.At(0, 0).Attr, 0x1F);
  // Column 12 is the first letter of the title: (30 - 5) / 2 = 12. Column 2 is the bracket of the
  // close icon and column 3 the icon itself.
  EXPECT_EQ(root.Screen.At(12, 0).Attr, 0x1F);
  EXPECT_EQ(root.Screen.At(2, 0).Attr, 0x1F);
  EXPECT_EQ(root.Screen.At(3, 0).Attr, 0x1A);
  EXPECT_EQ(root.Screen.At(26, 0).Attr, 0x1A);
  EXPECT_EQ(root.Screen.At(29, 7).Attr, 0x1A);
  EXPECT_EQ(root.Screen.At(0, 7).Attr, 0x1F);
}

TEST_F(FrameFixture, PassiveWindowHasSingleLineAndNoIcons) {
  OpenOther();
  ASSERT_FALSE(window->GetState(sfActive));
  EXPECT_EQ(Picture(root.Screen, window->GetBounds()),
            (std::vector<std::string>{
                "┌────────── Title ─────1─────┐",
                "│                            │",
                "│                            │",
                "│                            │",
                "│                            │",
                "│                            │",
                "│                            │",
                "└────────────────────────────┘",
            }));
  EXPECT_EQ(root.Screen.At(0, 0).Attr, 0x17);
  EXPECT_EQ(root.Screen.At(12, 0).Attr, 0x17);
}

TEST_F(FrameFixture, DraggedWindowShowsSingleLineInIconColour) {
  // A change of state must redraw the frame by itself, since the test asks for no drawing. Unlike
  // a passive frame, a dragged one keeps its icons.
  window->SetState(sfDragging, true);
  EXPECT_EQ(TopLine(root.Screen, window->GetBounds()),
            "┌─[■]────── Title ─────1─[↑]─┐");
  EXPECT_EQ(root.Screen.At(0, 0).Attr, 0x1A);
  EXPECT_EQ(root.Screen.At(0, 7).Attr, 0x1A);
  window->SetState(sfDragging, false);
  EXPECT_EQ(root.Screen.At(0, 0).Char, 201);
  EXPECT_EQ(root.Screen.At(0, 0).Attr, 0x1F);
}

TEST_F(FrameFixture, ZoomedWindowOffersToRestore) {
  window->Zoom();
  ASSERT_EQ(window->GetBounds(), root.GetExtent());
  // The zoom icon stands four columns from the right end, at 64 - 4 = 60 when zoomed and 30 - 4 =
  // 26 otherwise. In code page 437, 18 is the up-and-down arrow and 24 the up arrow.
  EXPECT_EQ(root.Screen.At(60, 0).Char, 18);
  window->Zoom();
  EXPECT_EQ(root.Screen.At(26, 0).Char, 24);
}

struct TitleCase {
  int Width;
  uint8_t Flags;
  int16_t Number;
  const char* Title;
  const char* TopLine;
};

class FrameTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(FrameTitle, IsCentredAndCutToFitBetweenTheIcons) {
  const TitleCase& c = GetParam();
  test::TestRoot root({40, 10});
  auto w =
      std::make_unique<TWindow>(TRect(0, 0, c.Width, 6), c.Title, c.Number);
  // Replaces the flags the window was built with, so the case alone decides which icons take room
  // from the title.
  w->Flags = c.Flags;
  TWindow* window = root.Insert(std::move(w));
  window->DrawView();
  EXPECT_EQ(TopLine(root.Screen, window->GetBounds()), c.TopLine);
}

// The title starts at (width - length) / 2, with a blank on either side: "odd" in 21 columns
// starts at 9. In 20 columns it may have 14 characters without icons or number, 8 beside the close
// icon, and 4 with both icons and a number. The number 0 and the two-digit 12 are not drawn, and
// an empty title leaves no blanks in the line.
INSTANTIATE_TEST_SUITE_P(
    Frame,
    FrameTitle,
    ::testing::Values(
        TitleCase{20, wfClose | wfZoom, 3, "A long title",
                  "╔═[■]══ A lo 3═[↑]═╗"},
        TitleCase{20, wfClose, 0, "Notes", "╔═[■]═ Notes ══════╗"},
        TitleCase{20, wfClose, 0, "Notes too", "╔═[■] Notes to ════╗"},
        TitleCase{20, 0, 0, "A long title here", "╔═ A long title h ═╗"},
        TitleCase{20, 0, 0, "", "╔══════════════════╗"},
        TitleCase{21, 0, 0, "odd", "╔═══════ odd ═══════╗"},
        TitleCase{20, wfZoom, 12, "Notes", "╔═════ Notes ══[↑]═╗"}));

TEST(FrameOutline, FramedSubViewsAreOutlinedAndJoinedToTheFrame) {
  test::TestRoot root({24, 12});
  auto w = std::make_unique<TWindow>(TRect(0, 0, 20, 10), "", 0);
  w->Flags = 0;
  // An outline runs one cell outside its pane. The first pane covers columns 1 to 9 and rows 1 to
  // 6, so its right edge is column 10 and its lower edge row 7, while its other two edges fall on
  // the window's frame; tees appear at 10, 0 and 0, 7. The second touches no side of the frame,
  // and the third meets the right side at rows 5 and 8.
  for (const TRect& r :
       {TRect(1, 1, 10, 7), TRect(12, 2, 17, 4), TRect(12, 6, 19, 8)}) {
    auto pane = std::make_unique<TView>(r);
    pane->Options |= ofFramed;
    w->Insert(std::move(pane));
  }
  // Framed but not visible, so it must add no outline; one would show around columns 2 to 6 of the
  // last three rows.
  auto hidden = std::make_unique<TView>(TRect(3, 8, 6, 9));
  hidden->Options |= ofFramed;
  hidden->State &= ~sfVisible;
  w->Insert(std::move(hidden));
  TWindow* window = root.Insert(std::move(w));
  EXPECT_EQ(Picture(root.Screen, window->GetBounds()),
            (std::vector<std::string>{
                "╔═════════╤════════╗",
                "║         │┌─────┐ ║",
                "║         ││     │ ║",
                "║         ││     │ ║",
                "║         │└─────┘ ║",
                "║         │┌───────╢",
                "║         ││       ║",
                "╟─────────┘│       ║",
                "║          └───────╢",
                "╚══════════════════╝",
            }));
  // A passive frame joins with single-line tees.
  window->SetState(sfActive, false);
  EXPECT_EQ(Picture(root.Screen, window->GetBounds())[0],
            "┌─────────┬────────┐");
  EXPECT_EQ(Picture(root.Screen, window->GetBounds())[5],
            "│         │┌───────┤");
  EXPECT_EQ(Picture(root.Screen, window->GetBounds())[7],
            "├─────────┘│       │");
}

// A window of 20 by 10 whose framed panes run into every side of its
// frame, so that each edge has tees to show.
std::unique_ptr<TWindow> OutlinedWindow(TPoint origin) {
  auto w = std::make_unique<TWindow>(
      TRect(origin.x, origin.y, origin.x + 20, origin.y + 10), "Panes", 4);
  for (const TRect& r :
       {TRect(1, 1, 10, 7), TRect(12, 2, 17, 4), TRect(12, 6, 19, 8)}) {
    auto pane = std::make_unique<TView>(r);
    pane->Options |= ofFramed;
    w->Insert(std::move(pane));
  }
  return w;
}

// Screen is the size of the root and Origin the window's place in it. A negative origin pushes the
// window's left or top part out of sight.
struct CutCase {
  const char* Name;
  TPoint Screen;
  TPoint Origin;
};

class FrameCut : public ::testing::TestWithParam<CutCase> {};

// The frame composes only the part inside its owners; that part must look
// as it does when the whole window shows.
TEST_P(FrameCut, ShowsWhatTheWholeFrameShowsThere) {
  const CutCase& c = GetParam();
  // Larger than the window, which would show as zoomed otherwise.
  test::TestRoot whole({22, 12});
  // Placed at 1, 1, the 20 by 10 window leaves a margin of one cell on each side of the root, so
  // its whole frame is there to compare with.
  const TWindow* shown = whole.Insert(OutlinedWindow({1, 1}));
  test::TestRoot cut(c.Screen);
  cut.Insert(OutlinedWindow(c.Origin));
  for (int y = 0; y < c.Screen.y; ++y) {
    for (int x = 0; x < c.Screen.x; ++x) {
      // Turns a screen position into one within the window. With the origin at -7, -3, screen cell
      // 0, 0 is frame cell 7, 3, which the whole picture holds at 8, 4. Positions beside the
      // window are skipped, as there is no frame there to compare.
      const TPoint in{x - c.Origin.x, y - c.Origin.y};
      if (!shown->GetExtent().Contains(in))
        continue;
      EXPECT_EQ(cut.Screen.At(x, y), whole.Screen.At(in.x + 1, in.y + 1))
          << c.Name << " at " << in.x << ',' << in.y << " of the frame";
    }
  }
}

// The narrow screens each start or end the drawing at an awkward place. With the origin at -9,
// three columns show frame columns 9 to 11, around the tee at column 10; with -4, three rows show
// rows 4 to 6, with the tee of row 5 on the right side.
INSTANTIATE_TEST_SUITE_P(
    Frame,
    FrameCut,
    ::testing::Values(CutCase{"top left cut off", {12, 6}, {-7, -3}},
                      CutCase{"bottom right cut off", {12, 6}, {3, 1}},
                      CutCase{"only middle rows", {24, 3}, {2, -4}},
                      CutCase{"only the top line", {24, 1}, {2, 0}},
                      CutCase{"only the bottom line", {24, 1}, {2, -9}},
                      CutCase{"only the left column", {1, 12}, {0, 1}},
                      CutCase{"only the right column", {1, 12}, {-19, 1}},
                      CutCase{"only the tee column", {3, 12}, {-9, 1}}));

TEST_F(FrameFixture, CloseIconPostsCloseWhenReleasedOnIt) {
  root.MouseAt(evMouseDown, {3, 0});
  // Column 4 is the icon's closing bracket, so the brackets count as part of the icon. The first
  // Dispatch handles the press and takes the release with it, which leaves just the posted command
  // in the queue; the second Dispatch carries that out.
  root.MouseAt(evMouseUp, {4, 0});
  root.Dispatch();
  ASSERT_EQ(root.Events.size(), 1u);
  // Refers to the event inside the queue, so it has to be read before the next Dispatch takes that
  // event out.
  const TEvent& e = root.Events.front();
  EXPECT_EQ(e.What, evCommand);
  EXPECT_EQ(e.Message.Command, cmClose);
  EXPECT_EQ(e.Message.InfoPtr, window);
  root.Dispatch();
  EXPECT_EQ(root.IndexOf(window), -1);
  CollectDestroyed();
}

TEST_F(FrameFixture, IconPressTakenBackBySlidingOff) {
  root.MouseAt(evMouseDown, {3, 0});
  root.MouseAt(evMouseMove, {8, 0});
  root.MouseAt(evMouseUp, {8, 0});
  // Running the queue dry matters here: a close command posted by mistake would be carried out
  // too, and the window would be gone from the root.
  root.DispatchAll();
  EXPECT_EQ(root.IndexOf(window), 0);
  EXPECT_EQ(window->GetBounds(), TRect(0, 0, 30, 8)) << "nor is it dragged";
}

TEST_F(FrameFixture, ZoomIconAndDoubleClickOnTopLineZoom) {
  root.MouseAt(evMouseDown, {26, 0});
  root.MouseAt(evMouseUp, {26, 0});
  root.Dispatch();
  ASSERT_EQ(root.Events.size(), 1u);
  EXPECT_EQ(root.Events.front().Message.Command, cmZoom);
  EXPECT_EQ(root.Events.front().Message.InfoPtr, window);
  root.Dispatch();
  EXPECT_EQ(window->GetBounds(), root.GetExtent());
  // The last argument marks a double click. Column 40 lies clear of the icons and the title of the
  // 64 columns wide window, so the plain line itself must answer, by undoing the zoom.
  root.MouseAt(evMouseDown, {40, 0}, mbLeftButton, true);
  root.MouseAt(evMouseUp, {40, 0});
  root.DispatchAll();
  EXPECT_EQ(window->GetBounds(), TRect(0, 0, 30, 8));
}

TEST_F(FrameFixture, TopLineDragMovesTheWindow) {
  window->MoveTo(5, 2);
  root.MouseAt(evMouseDown, {15, 2});
  // The window keeps the grip it was taken by, here 10 columns from its left edge. The last move
  // to 20, 6 is 5 right and 4 down of the press, which takes the origin from 5, 2 to 10, 6. One
  // Dispatch covers the whole drag and must leave nothing queued.
  root.MouseAt(evMouseMove, {18, 3});
  root.MouseAt(evMouseMove, {20, 6});
  root.MouseAt(evMouseUp, {20, 6});
  root.Dispatch();
  EXPECT_TRUE(root.Events.empty());
  EXPECT_EQ(window->GetBounds(), TRect(10, 6, 40, 14));
  EXPECT_FALSE(window->GetState(sfDragging));
  EXPECT_EQ(TopLine(root.Screen, window->GetBounds()),
            "╔═[■]══════ Title ═════1═[↑]═╗");
  // Without wfMove the top line stays put.
  window->Flags &= ~wfMove;
  root.MouseAt(evMouseDown, {15, 6});
  root.MouseAt(evMouseMove, {18, 8});
  root.MouseAt(evMouseUp, {18, 8});
  root.DispatchAll();
  EXPECT_EQ(window->GetBounds(), TRect(10, 6, 40, 14));
}

TEST_F(FrameFixture, CornerDragResizesWithinTheMinimumSize) {
  window->MoveTo(5, 2);
  root.MouseAt(evMouseDown, {34, 9});
  // The corner cell is 34, 9, so this drag adds 6 columns and 3 rows: 30 by 8 becomes 36 by 11
  // with the origin unchanged.
  root.MouseAt(evMouseMove, {40, 12});
  root.MouseAt(evMouseUp, {40, 12});
  root.Dispatch();
  EXPECT_EQ(window->GetBounds(), TRect(5, 2, 41, 13));
  EXPECT_EQ(Picture(root.Screen, window->GetBounds()).back(),
            "╚═════════════════════════════════─┘");
  // The cell left of the corner grips as well.
  root.MouseAt(evMouseDown, {39, 12});
  // Far above and left of the window's origin, so the size must stop at the minimum instead of
  // turning negative or pulling the origin along.
  root.MouseAt(evMouseMove, {0, 0});
  root.MouseAt(evMouseUp, {0, 0});
  root.Dispatch();
  EXPECT_EQ(window->Origin, (TPoint{5, 2}));
  EXPECT_EQ(window->Size, kMinWinSize);
}

TEST_F(FrameFixture, PressOnPassiveWindowOnlySelectsIt) {
  TWindow* other = OpenOther();
  // On the place of the close icon, which a passive frame does not show.
  root.MouseAt(evMouseDown, {3, 0});
  root.MouseAt(evMouseUp, {3, 0});
  root.DispatchAll();
  EXPECT_EQ(root.Current, window);
  EXPECT_EQ(root.IndexOf(window), 1) << "brought to the front";
  EXPECT_TRUE(window->GetState(sfActive));
  EXPECT_FALSE(other->GetState(sfActive));
  EXPECT_EQ(TopLine(root.Screen, window->GetBounds()),
            "╔═[■]══════ Title ═════1═[↑]═╗");
  EXPECT_EQ(TopLine(root.Screen, other->GetBounds()),
            "┌────────── Other ─────2─────┐");
}

}  // namespace
