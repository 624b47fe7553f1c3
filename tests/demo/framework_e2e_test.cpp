// The framework as a user meets it: the demo program in a pseudo terminal,
// driven by keys and mouse as a terminal sends them.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "e2e/harness.h"
#include "support/shown_colours.h"

namespace {

using e2e::Button;

// The window positions the demo starts with, in screen lines and columns:
// window n spans columns 3n .. 3n+35 and lines n+1 .. n+12.
int TopOf(int n) {
  return n + 1;
}
int LeftOf(int n) {
  return 3 * n;
}

class Demo : public ::testing::Test {
 protected:
  void SetUp() override { Start(25, 80); }

  void Start(int rows, int cols) {
    session_ = std::make_unique<e2e::Session>(
        e2e::SessionOptions{.Argv = {DEMO_PATH}, .Rows = rows, .Cols = cols});
    ASSERT_TRUE(session_->WaitForText("Window 3"));
    ASSERT_TRUE(session_->WaitQuiet(e2e::Millis(100)));
  }

  void ExpectRestored() {
    e2e::Session& s = *session_;
    EXPECT_TRUE(s.TermiosRestored());
    EXPECT_FALSE(s.Props().AltScreen);
    EXPECT_TRUE(s.Props().CursorVisible);
    EXPECT_EQ(s.Props().Mouse, e2e::MouseTracking::kNone);
    EXPECT_EQ(s.Modes().ModifyOtherKeys(), 0);
    EXPECT_EQ(s.Modes().KittyFlags(), 0);
    EXPECT_FALSE(s.Modes().SgrMouse());
  }

  // The line of a window's top frame that holds its title.
  int TitleRow(const std::string& title) {
    for (int r = 0; r < session_->Rows(); ++r) {
      if (session_->RowText(r).find(title) != std::string::npos)
        return r;
    }
    return -1;
  }

  // Row by row, so that a failure names the rows that differ.
  void ExpectScreen(const std::vector<std::string>& rows,
                    const std::string& what) {
    ASSERT_EQ(session_->Rows(), static_cast<int>(rows.size())) << what;
    for (int r = 0; r < session_->Rows(); ++r)
      EXPECT_EQ(session_->RowText(r), rows[r]) << what << ", row " << r;
  }

  // Waits until the screen settles, then reads where a title stands.
  int SettledTitleRow(const std::string& title) {
    EXPECT_TRUE(session_->WaitQuiet(e2e::Millis(100)));
    return TitleRow(title);
  }

  std::unique_ptr<e2e::Session> session_;
};

TEST_F(Demo, StartsWithMenuBarStatusLineAndThreeWindows) {
  e2e::Session& s = *session_;
  EXPECT_NE(e2e::ColumnOf(s.RowText(0), "File"), -1);
  EXPECT_NE(e2e::ColumnOf(s.RowText(0), "Window"), -1);
  EXPECT_NE(e2e::ColumnOf(s.RowText(24), "Alt+X Exit"), -1);
  EXPECT_EQ(s.CellAt(1, 0).Text, "░");
  // Window 3 is in front and active: a double line; the others single.
  EXPECT_EQ(s.CellAt(TopOf(3), LeftOf(3)).Text, "╔");
  EXPECT_EQ(s.CellAt(TopOf(1), LeftOf(1)).Text, "┌");
  // The classic colours: blue desktop pattern on grey, blue window.
  EXPECT_EQ(s.CellAt(1, 0).Bg.Index, test::ShownColour(7));
  EXPECT_EQ(s.CellAt(TopOf(3) + 1, LeftOf(3) + 1).Bg.Index, 4);
  ASSERT_TRUE(s.Key("Alt+x"));
  EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::Exited(0));
  ExpectRestored();
}

TEST_F(Demo, MenusOpenByF10AltLetterAndMouse) {
  e2e::Session& s = *session_;
  // F10, then Enter opens File; its items show with their keys.
  s.Key("F10");
  s.Key("Enter");
  ASSERT_TRUE(s.WaitForText("Ctrl+G"));
  s.Key("Esc");
  s.Key("Esc");
  ASSERT_TRUE(s.WaitForTextGone("Ctrl+G"));
  // Alt+F and the item's letter choose Greet: the front window's title
  // changes.
  s.Key("Alt+f");
  ASSERT_TRUE(s.WaitForText("Ctrl+G"));
  s.Key("g");
  ASSERT_TRUE(s.WaitForText("Hello"));
  EXPECT_EQ(TitleRow("Hello"), TopOf(3));
  // The mouse: press on Window, drag down to Tile, release.
  const int col = e2e::ColumnOf(s.RowText(0), "Window");
  ASSERT_TRUE(s.MousePress(Button::kLeft, 0, col));
  ASSERT_TRUE(s.WaitForText("Cascade"));
  const int tileRow = TitleRow("Tile");
  ASSERT_GT(tileRow, 0);
  s.MouseDrag(Button::kLeft, tileRow, col + 2);
  s.MouseRelease(Button::kLeft, tileRow, col + 2);
  ASSERT_TRUE(s.WaitForTextGone("Cascade"));
  // Three windows stacked over the 23 lines of the desktop.
  EXPECT_EQ(SettledTitleRow("Window 1"), 1);
  EXPECT_EQ(TitleRow("Window 2"), 8);
  EXPECT_EQ(TitleRow("Hello"), 16);
}

TEST_F(Demo, HotKeysWorkWhereverTheFocusIsAndDisabledItemsAreGrey) {
  e2e::Session& s = *session_;
  s.Key("Ctrl+g");
  ASSERT_TRUE(s.WaitForText("Hello"));
  s.Key("F3");
  ASSERT_TRUE(s.WaitForText("Window 4"));
  // Sometimes is disabled: grey in the menu and on the status line, and
  // neither its key nor its item does anything.
  const int statusCol = e2e::ColumnOf(s.RowText(24), "F4 Sometimes");
  ASSERT_NE(statusCol, -1);
  const int grey = s.CellAt(24, statusCol + 3).Fg.Index.value_or(-1);
  EXPECT_EQ(grey, test::ShownColour(8));
  s.Key("Alt+f");
  ASSERT_TRUE(s.WaitForText("Sometimes"));
  const int row = TitleRow("Sometimes");
  ASSERT_GT(row, 0);
  const int itemCol = e2e::ColumnOf(s.RowText(row), "Sometimes");
  EXPECT_EQ(s.CellAt(row, itemCol + 1).Fg.Index, test::ShownColour(8));
  s.Key("Esc");
  s.Key("Esc");
  // Ctrl+T enables it: black text again.
  s.Key("Ctrl+t");
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));
  EXPECT_EQ(s.CellAt(24, statusCol + 3).Fg.Index, 0);
  ASSERT_TRUE(s.Key("Alt+x"));
  EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::Exited(0));
}

TEST_F(Demo, WindowsMoveAndResizeByMouseAndKeyboard) {
  e2e::Session& s = *session_;
  // Drag window 3 by its top line five lines down and four columns right.
  const int top = TopOf(3);
  const int left = LeftOf(3);
  s.MousePress(Button::kLeft, top, left + 20);
  s.MouseDrag(Button::kLeft, top + 2, left + 22);
  s.MouseDrag(Button::kLeft, top + 5, left + 24);
  s.MouseRelease(Button::kLeft, top + 5, left + 24);
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));
  EXPECT_EQ(TitleRow("Window 3"), top + 5);
  EXPECT_EQ(s.CellAt(top + 5, left + 4).Text, "╔");
  // Resize by the bottom-right corner: two lines and six columns more.
  const int bottom = top + 5 + 11;
  const int right = left + 4 + 35;
  s.MousePress(Button::kLeft, bottom, right);
  s.MouseDrag(Button::kLeft, bottom + 2, right + 6);
  s.MouseRelease(Button::kLeft, bottom + 2, right + 6);
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));
  EXPECT_EQ(s.CellAt(bottom + 2, right + 6).Text, "┘");
  // Ctrl+F5, then arrows move and Shift+arrows resize; Enter ends.
  s.Key("Ctrl+F5");
  s.Key("Up");
  s.Key("Up");
  s.Key("Shift+Left");
  s.Key("Enter");
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));
  EXPECT_EQ(TitleRow("Window 3"), top + 3);
  EXPECT_EQ(s.CellAt(bottom, right + 5).Text, "┘");
}

TEST_F(Demo, ZoomCloseAndCycleWindows) {
  e2e::Session& s = *session_;
  s.Key("F5");
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));
  EXPECT_EQ(TitleRow("Window 3"), 1);
  EXPECT_EQ(s.CellAt(1, 0).Text, "╔");
  EXPECT_EQ(s.CellAt(23, 79).Text, "┘");
  s.Key("F5");
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));
  EXPECT_EQ(TitleRow("Window 3"), TopOf(3));
  // F6 brings the window at the back to the front, then the next.
  s.Key("F6");
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));
  EXPECT_EQ(s.CellAt(TopOf(1), LeftOf(1)).Text, "╔");
  s.Key("F6");
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));
  EXPECT_EQ(s.CellAt(TopOf(2), LeftOf(2)).Text, "╔");
  // Shift+F6 sends it to the back again.
  s.Key("Shift+F6");
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));
  EXPECT_EQ(s.CellAt(TopOf(1), LeftOf(1)).Text, "╔");
  // Alt+F3 closes the active window; the close icon the next one.
  s.Key("Alt+F3");
  ASSERT_TRUE(s.WaitForTextGone("Window 1"));
  const int row = SettledTitleRow("Window 3");
  ASSERT_GT(row, 0) << s.Dump();
  ASSERT_EQ(s.CellAt(row, LeftOf(3) + 3).Text, "■");
  s.Click(Button::kLeft, row, LeftOf(3) + 3);
  ASSERT_TRUE(s.WaitForTextGone("Window 3"));
  EXPECT_NE(TitleRow("Window 2"), -1);
}

TEST_F(Demo, ScrollBarTakesKeysAndTheWheel) {
  e2e::Session& s = *session_;
  s.Key("Down");
  ASSERT_TRUE(s.WaitForText("Value 1"));
  s.Key("PgDn");
  ASSERT_TRUE(s.WaitForText("Value 6"));
  s.Scroll(e2e::Wheel::kDown, TopOf(3) + 4, LeftOf(3) + 10);
  ASSERT_TRUE(s.WaitForText("Value 9"));
  s.Key("Ctrl+PgDn");
  ASSERT_TRUE(s.WaitForText("Value 20"));
}

TEST_F(Demo, DoubleClickZoomsAndAHeldButtonRepeats) {
  e2e::Session& s = *session_;
  // A double click on the top line zooms the window; so does the icon.
  s.DoubleClick(Button::kLeft, TopOf(3), LeftOf(3) + 15);
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));
  EXPECT_EQ(TitleRow("Window 3"), 1);
  ASSERT_EQ(s.CellAt(1, 76).Text, "↕");
  s.Click(Button::kLeft, 1, 76);
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));
  EXPECT_EQ(TitleRow("Window 3"), TopOf(3));
  // Holding the button on the down arrow steps the bar again and again.
  const int arrowRow = TopOf(3) + 10;
  const int arrowCol = LeftOf(3) + 35;
  ASSERT_EQ(s.CellAt(arrowRow, arrowCol).Text, "▼");
  s.MousePress(Button::kLeft, arrowRow, arrowCol);
  ASSERT_TRUE(s.WaitForText("Value 4"));
  s.MouseRelease(Button::kLeft, arrowRow, arrowCol);
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(200)));
  const std::string stopped = s.RowText(TopOf(3) + 2);
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(300)));
  EXPECT_EQ(s.RowText(TopOf(3) + 2), stopped) << "no steps after release";
}

TEST_F(Demo, FollowsATerminalResize) {
  e2e::Session& s = *session_;
  s.Resize(30, 100);
  ASSERT_TRUE(s.WaitForTextOnRow(29, "Alt+X Exit"));
  EXPECT_EQ(s.CellAt(28, 99).Text, "░");
  s.Resize(12, 40);
  ASSERT_TRUE(s.WaitForTextOnRow(11, "Alt+X Exit"));
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));
  // The active window shrank with the desktop and keeps inside it: its
  // bottom line is still on screen.
  int corners = 0;
  for (int r = 1; r < 11; ++r)
    corners += e2e::ColumnOf(s.RowText(r), "╚") != -1;
  EXPECT_EQ(corners, 1) << s.Dump();
}

// Sizes from one to another by single steps, as a corner drag sends them.
std::vector<std::pair<int, int>> Steps(int rows,
                                       int cols,
                                       int toRows,
                                       int toCols) {
  std::vector<std::pair<int, int>> sizes;
  while (rows != toRows || cols != toCols) {
    rows += (toRows > rows) - (toRows < rows);
    cols += (toCols > cols) - (toCols < cols);
    sizes.emplace_back(rows, cols);
  }
  return sizes;
}

TEST_F(Demo, ReturningToTheFirstSizeGivesTheLayoutBack) {
  std::vector<std::pair<int, int>> stepwise = Steps(25, 80, 31, 92);
  for (const auto& size : Steps(31, 92, 25, 80))
    stepwise.push_back(size);
  // Each size is shown before the next unless the sizes come as fast as
  // a drag sends them.
  const struct {
    const char* Name;
    std::vector<std::pair<int, int>> Sizes;
    bool Dragged;
  } cases[] = {
      {"smaller than a window", {{6, 20}, {25, 80}}, false},
      {"larger", {{40, 120}, {25, 80}}, false},
      {"step by step", stepwise, true},
      // Shrunk and grown back before the program reads the size: the size
      // it knows never changes, but the terminal lost what lay outside.
      {"shrunk and grown back at once", {{6, 20}, {25, 80}}, true},
  };
  for (const auto& c : cases) {
    Start(25, 80);
    e2e::Session& s = *session_;
    const std::vector<std::string> before = s.ScreenRows();
    for (const auto& [rows, cols] : c.Sizes) {
      s.Resize(rows, cols);
      if (!c.Dragged) {
        ASSERT_TRUE(s.WaitForTextOnRow(rows - 1, "Alt+X")) << c.Name;
      }
    }
    ASSERT_TRUE(s.WaitForTextOnRow(24, "Alt+X Exit")) << c.Name;
    ASSERT_TRUE(s.WaitQuiet(e2e::Millis(200))) << c.Name;
    ExpectScreen(before, c.Name);
  }
}

TEST_F(Demo, ADialogOpenThroughResizesStaysWholeAndComesBack) {
  e2e::Session& s = *session_;
  // The corners and the left and right edge of a box, line by line, and
  // what they are for a whole double frame.
  auto edges = [&](int top, int left, int bottom, int right) {
    std::string cells;
    for (int row = top; row <= bottom; ++row)
      cells += s.CellAt(row, left).Text + s.CellAt(row, right).Text;
    return cells;
  };
  auto whole = [](int lines) {
    std::string cells = "╔╗";
    for (int i = 2; i < lines; ++i)
      cells += "║║";
    return cells + "╚╝";
  };
  s.Key("F7");
  ASSERT_TRUE(s.WaitForText("Cancel"));
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));
  const std::vector<std::string> before = s.ScreenRows();
  // Centred on the desktop: columns 20..59, lines 7..16.
  ASSERT_EQ(edges(7, 20, 16, 59), whole(10)) << s.Dump();
  s.Resize(40, 120);
  ASSERT_TRUE(s.WaitForTextOnRow(39, "Alt+X Exit"));
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));
  EXPECT_EQ(edges(7, 20, 16, 59), whole(10)) << s.Dump();
  // On 30 x 8 it fills the desktop, lines 1 to 6, with its frame whole:
  // no control writes over it.
  s.Resize(8, 30);
  ASSERT_TRUE(s.WaitForTextOnRow(7, "Alt+X"));
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));
  EXPECT_EQ(edges(1, 0, 6, 29), whole(6)) << s.Dump();
  s.Resize(25, 80);
  ASSERT_TRUE(s.WaitForTextOnRow(24, "Alt+X Exit"));
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(200)));
  ExpectScreen(before, "back at 80 x 25");
  // It still works: the name typed becomes the front window's title.
  s.Type("Ada");
  s.Key("Enter");
  ASSERT_TRUE(s.WaitForTextGone("Cancel"));
  EXPECT_EQ(SettledTitleRow("Ada"), TopOf(3));
}

TEST(DemoMonochrome, NoColorDrawsWithoutColours) {
  e2e::Session s(
      e2e::SessionOptions{.Argv = {DEMO_PATH}, .Env = {{"NO_COLOR", "1"}}});
  ASSERT_TRUE(s.WaitForText("Window 3"));
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));
  const e2e::Cell desktop = s.CellAt(1, 0);
  EXPECT_TRUE(desktop.Fg.IsDefault);
  EXPECT_TRUE(desktop.Bg.IsDefault);
  EXPECT_TRUE(desktop.Reverse);
  // The active frame stands out by brightness alone.
  const e2e::Cell frame = s.CellAt(TopOf(3), LeftOf(3));
  EXPECT_TRUE(frame.Bold);
  EXPECT_TRUE(frame.Bg.IsDefault);
  s.Key("Alt+x");
  EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::Exited(0));
}

TEST(DemoShell, RunsTheShellAndTakesTheScreenBack) {
  e2e::Session s(
      e2e::SessionOptions{.Argv = {DEMO_PATH}, .Env = {{"SHELL", "/bin/sh"}}});
  ASSERT_TRUE(s.WaitForText("Window 3"));
  s.Key("Alt+f");
  ASSERT_TRUE(s.WaitForText("DOS shell"));
  s.Key("d");
  ASSERT_TRUE(s.WaitForText("Type exit to return."));
  EXPECT_FALSE(s.Props().AltScreen);
  s.Type("echo shell-$((40+2))\r");
  ASSERT_TRUE(s.WaitForText("shell-42"));
  s.Type("exit\r");
  ASSERT_TRUE(s.WaitForText("Window 3"));
  ASSERT_TRUE(s.WaitForText("Alt+X Exit"));
  // Keys reach the program again.
  s.Key("Ctrl+g");
  ASSERT_TRUE(s.WaitForText("Hello"));
  s.Key("Alt+x");
  EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::Exited(0));
}

TEST_F(Demo, GivesTheTerminalBackOnSigterm) {
  e2e::Session& s = *session_;
  ASSERT_TRUE(s.Signal(SIGTERM));
  EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::KilledBy(SIGTERM));
  ExpectRestored();
}

}  // namespace
