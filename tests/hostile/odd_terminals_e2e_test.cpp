// The real program on terminals other than the usual 80 by 25 xterm: a
// very large screen, a storm of resizes, the Linux console's and screen's
// terminal types, and the C locale. It never crashes, draws nothing outside
// the screen, and comes out of each with the menu bar on the first line,
// the status line on the last, and the terminal given back. (A screen too
// small and TERM=dumb, which it refuses, are in tests/app's command line
// tests.)
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "app/quirvane_session.h"

namespace {

using test::QuirvaneRun;
using test::Row;
using test::Rows;

const std::string kAlpha = Row("ALPHA", "TXT", "B07");
const std::string kBravo = Row("BRAVO", "DOC", "A01");

void WriteCatalogs(const QuirvaneRun& run) {
  for (const char* name : {"ONE", "TWO", "THREE"}) {
    run.Write(std::string(name) + ".QVN", Rows({kAlpha, kBravo}));
    run.Write(std::string(name) + ".MAP", Rows({"A01 Top", "B07 Attic"}));
  }
}

// Every place output sent the cursor to lies within rows by cols.
::testing::AssertionResult MovesInside(const std::string& output,
                                       int rows,
                                       int cols) {
  static const std::regex kMove("\x1b\\[([0-9]+);([0-9]+)H");
  for (auto it = std::sregex_iterator(output.begin(), output.end(), kMove);
       it != std::sregex_iterator(); ++it) {
    const int row = std::stoi((*it)[1]);
    const int col = std::stoi((*it)[2]);
    if (row < 1 || row > rows || col < 1 || col > cols)
      return ::testing::AssertionFailure()
             << "the cursor sent to row " << row << ", column " << col << " of "
             << rows << "x" << cols;
  }
  return ::testing::AssertionSuccess();
}

// The menu bar on the first line with the program's name one column from
// the right edge, the status line on the last.
void ExpectWholeScreen(const e2e::Session& s) {
  const std::string label = test::kMenuBarLabel;
  EXPECT_EQ(e2e::ColumnOf(s.RowText(0), label),
            s.Cols() - 1 - static_cast<int>(label.size()))
      << s.Dump();
  EXPECT_NE(s.RowText(s.Rows() - 1).find("Alt+X Exit"), std::string::npos)
      << s.Dump();
  const e2e::CursorInfo cursor = s.Cursor();
  EXPECT_TRUE(cursor.Row >= 0 && cursor.Row < s.Rows() && cursor.Col >= 0 &&
              cursor.Col < s.Cols())
      << s.Dump();
}

TEST(OddTerminals, AScreenOfThreeHundredByAHundredIsUsedWhole) {
  QuirvaneRun run;
  WriteCatalogs(run);
  auto s = run.Start({"ONE", "TWO", "THREE"}, 100, 300);
  ASSERT_TRUE(s->WaitForText(kAlpha));
  ExpectWholeScreen(*s);
  // Tiled, the three windows share the whole desktop.
  ASSERT_TRUE(s->Key("Alt+w"));
  ASSERT_TRUE(s->WaitForText("Cascade"));
  ASSERT_TRUE(s->Key("t"));
  ASSERT_TRUE(s->WaitForTextGone("Cascade"));
  ASSERT_TRUE(s->WaitQuiet(e2e::Millis(100)));
  const auto corners = test::WindowCorners(*s);
  ASSERT_EQ(corners.size(), 3u) << s->Dump();
  int right = 0;
  for (int row = 1; row < 99; ++row) {
    for (int col = 0; col < 300; ++col) {
      const std::string cell = s->CellAt(row, col).Text;
      if (cell == "┐" || cell == "╗")
        right = std::max(right, col);
    }
  }
  EXPECT_EQ(right, 299) << s->Dump();
  EXPECT_TRUE(s->CellAt(98, 0).Text == "└" || s->CellAt(98, 0).Text == "╚")
      << s->Dump();
  ExpectWholeScreen(*s);
  EXPECT_TRUE(MovesInside(s->Output(), 100, 300));
  test::Quit(*s);
  test::ExpectTerminalGivenBack(*s);
}

// Two hundred sizes one after another, some too small for the program,
// faster than it can draw: it follows to the last and draws it whole.
TEST(OddTerminals, AStormOfResizesEndsInAWholeScreen) {
  QuirvaneRun run;
  WriteCatalogs(run);
  auto s = run.Start({"ONE", "TWO", "THREE"});
  ASSERT_TRUE(s->WaitForText(kAlpha));
  std::mt19937 random(5);
  for (int i = 0; i < 200; ++i) {
    const int rows = std::uniform_int_distribution<int>(3, 120)(random);
    const int cols = std::uniform_int_distribution<int>(10, 320)(random);
    s->Resize(rows, cols);
    // Now and then the program gets to read a size and draw for it; the
    // wait need not end quiet.
    if (i % 10 == 0)
      static_cast<void>(s->WaitQuiet(e2e::Millis(2), e2e::Millis(10)));
  }
  ASSERT_TRUE(s->WaitQuiet(e2e::Millis(300)));
  for (const auto& [rows, cols] :
       {std::pair{25, 80}, std::pair{7, 30}, std::pair{40, 132}}) {
    SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
    const size_t from = s->Output().size();
    s->Resize(rows, cols);
    ASSERT_TRUE(s->WaitQuiet(e2e::Millis(300)));
    ASSERT_FALSE(s->OutputEnded()) << s->Dump();
    EXPECT_TRUE(MovesInside(s->Output().substr(from), rows, cols));
    if (rows >= 25) {
      ExpectWholeScreen(*s);
      EXPECT_EQ(test::WindowCorners(*s).size(), 3u) << s->Dump();
    }
  }
  // Still at the keyboard: the Info box comes and goes.
  ASSERT_TRUE(s->Key("F1"));
  ASSERT_TRUE(s->WaitForText("<filename> <ext> <map>"));
  ASSERT_TRUE(s->Key("Esc"));
  ASSERT_TRUE(s->WaitForTextGone("<filename> <ext> <map>"));
  test::Quit(*s);
  test::ExpectTerminalGivenBack(*s);
}

TEST(OddTerminals, OtherTerminalTypesAndTheCLocaleShowTheCatalogs) {
  const struct {
    const char* What;
    std::vector<std::pair<std::string, std::optional<std::string>>> Env;
  } kCases[] = {
      {"TERM=linux", {{"TERM", "linux"}}},
      {"TERM=screen-256color", {{"TERM", "screen-256color"}}},
      {"the C locale", {{"LC_ALL", "C"}, {"LANG", "C"}}},
      {"the C locale and TERM=linux",
       {{"LC_ALL", "C"}, {"LANG", "C"}, {"TERM", "linux"}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.What);
    QuirvaneRun run;
    WriteCatalogs(run);
    auto s = run.Start({"ONE", "TWO"}, 25, 80, c.Env);
    ASSERT_TRUE(s->WaitForText(kAlpha + " Attic"));
    ExpectWholeScreen(*s);
    EXPECT_EQ(test::WindowCorners(*s).size(), 2u) << s->Dump();
    ASSERT_TRUE(s->Key("Down"));
    ASSERT_TRUE(s->Key("F1"));
    ASSERT_TRUE(s->WaitForText("<filename> <ext> <map>"));
    ASSERT_TRUE(s->Key("Esc"));
    ASSERT_TRUE(s->WaitForTextGone("<filename> <ext> <map>"));
    EXPECT_TRUE(MovesInside(s->Output(), 25, 80));
    test::Quit(*s);
    EXPECT_TRUE(s->TermiosRestored());
  }
}

}  // namespace
