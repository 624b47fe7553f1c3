// How dialogs show where the terminal gives less: no colour (NO_COLOR), so
// that attributes alone must tell the controls apart, and no Unicode (the
// C locale), so that the line-drawing set and ASCII stand in for the code
// page's glyphs. The dialog demos in a pseudo terminal.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "e2e/harness.h"
#include "support/temp_dir.h"

namespace {

using e2e::Session;

// The controls demo's test dialog on an 80 x 25 screen: its buttons are
// O~K~ (the default one), Cancel and ~H~ello, on line 15.
constexpr int kButtonRow = 15;

// What a monochrome terminal can show of a cell.
using Look = std::tuple<bool, bool, bool>;
Look LookOf(const e2e::Cell& cell) {
  return {cell.Bold, cell.Underline, cell.Reverse};
}

struct Button {
  Look Face;
  Look Hot;
};

// A button's face, at a letter of its title other than the hot one, and
// its hot letter.
Button ButtonAt(const Session& s, const std::string& title, int hot) {
  const int col = e2e::ColumnOf(s.RowText(kButtonRow), title);
  EXPECT_GE(col, 0) << title << "\n" << s.Dump();
  return {LookOf(s.CellAt(kButtonRow, col + (hot == 0 ? 1 : 0))),
          LookOf(s.CellAt(kButtonRow, col + hot))};
}

TEST(DialogLooks, MonochromeTellsTheFocusedAndTheDefaultButtonAndHotLetters) {
  Session s({.Argv = {CONTROLS_DEMO_PATH}, .Env = {{"NO_COLOR", "1"}}});
  ASSERT_TRUE(s.WaitForText("Nothing answered yet"));
  ASSERT_TRUE(s.Key("F2"));
  ASSERT_TRUE(s.WaitForTextOnRow(kButtonRow, "Hello"));
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));
  // The number line has the focus.
  const Button okDefault = ButtonAt(s, "OK", 1);
  const Button hello = ButtonAt(s, "Hello", 0);
  const Button cancel = ButtonAt(s, "Cancel", 0);
  EXPECT_NE(okDefault.Face, cancel.Face);
  EXPECT_EQ(hello.Face, cancel.Face);
  EXPECT_NE(hello.Hot, hello.Face);
  EXPECT_NE(okDefault.Hot, okDefault.Face);

  // Past the name line to OK.
  ASSERT_TRUE(s.Key("Tab"));
  ASSERT_TRUE(s.Key("Tab"));
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));
  const Button okFocused = ButtonAt(s, "OK", 1);
  EXPECT_NE(okFocused.Face, okDefault.Face);
  EXPECT_NE(okFocused.Face, cancel.Face);
  EXPECT_NE(okFocused.Hot, okFocused.Face);

  ASSERT_TRUE(s.Key("Tab"));
  ASSERT_TRUE(s.Key("Tab"));
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));
  // The focused button is the default one while it has the focus.
  const Button helloFocused = ButtonAt(s, "Hello", 0);
  EXPECT_EQ(helloFocused.Face, okFocused.Face);
  EXPECT_NE(helloFocused.Hot, helloFocused.Face);
  EXPECT_EQ(ButtonAt(s, "OK", 1).Face, cancel.Face);
}

// The file dialog shows every glyph the C locale lacks: the close icon
// (■), the history icon (▐↓▌), the scroll bar's shade and thumb (▒ ■) and
// the buttons' shadows (▄ █ ▀).
TEST(DialogLooks, OutsideUtf8ShadesAndBlocksAreLight) {
  TempDir dir;
  WriteBytes(dir / "a.QVN", "");
  Session s({.Argv = {FILES_DEMO_PATH},
             .Env = {{"LC_ALL", "C"}, {"LANG", "C"}},
             .WorkDir = dir.Path()});
  ASSERT_TRUE(s.WaitForText("File: (none)"));
  ASSERT_TRUE(s.Key("F3"));
  ASSERT_TRUE(s.WaitForText("a.QVN"));
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));

  const auto rowOf = [&](const std::string& text) {
    for (int row = 0; row < s.Rows(); ++row) {
      if (e2e::ColumnOf(s.RowText(row), text) >= 0)
        return row;
    }
    return -1;
  };
  EXPECT_GE(rowOf("┌─[◆]─"), 0) << s.Dump();
  EXPECT_GE(rowOf("<◆▒▒▒"), 0) << s.Dump();
  // The name line, its history icon and the Open button on one line; the
  // button's shadow under it.
  const int nameRow = rowOf("*.QVN");
  ASSERT_GE(nameRow, 0) << s.Dump();
  const std::string names = s.RowText(nameRow);
  EXPECT_GT(e2e::ColumnOf(names, " v "), e2e::ColumnOf(names, "*.QVN"));
  EXPECT_GT(e2e::ColumnOf(names, "Open"), e2e::ColumnOf(names, " v "));
  const std::string shadow = s.RowText(nameRow + 1);
  EXPECT_EQ(e2e::ColumnOf(shadow, "│                    "),
            e2e::ColumnOf(names, "│"))
      << s.Dump();
  for (int row = 0; row < s.Rows(); ++row)
    EXPECT_EQ(s.RowText(row).find('#'), std::string::npos) << s.Dump();
}

}  // namespace
