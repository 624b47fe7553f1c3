// The Save File dialog's name line as a user meets it in the real program:
// given the catalog's full path, longer than the line, it shows the path's
// end; a name typed over it shows from its start and is the one taken.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/quirvane_session.h"

namespace {

using test::Cells;
using test::QuirvaneRun;
using test::Row;
using test::Rows;

// The file dialog, 49 x 19, centred on the desktop of an 80 x 25 screen;
// its name line, 28 cells with an arrow cell at either end, stands on the
// dialog's fourth line from its fourth column.
constexpr int kLineRow = 3 + 3;
constexpr int kLineCol = 15 + 3;
constexpr int kLineWidth = 28;
constexpr int kTextCells = kLineWidth - 2;

TEST(SaveFileNameLine, ANameTypedOverALongPathShowsFromItsStart) {
  QuirvaneRun run;
  const std::string rows = Rows({Row("README", "TXT", "B07")});
  run.Write("ORDERS.QVN", rows);
  auto s = run.Start({"ORDERS"});
  const std::string path = run.RealPath("ORDERS.QVN");
  ASSERT_TRUE(s->WaitForTextOnRow(1, path));
  ASSERT_GT(path.size(), static_cast<size_t>(kTextCells))
      << "the path must fill the line";

  s->Key("Alt+f");
  s->Key("a");
  ASSERT_TRUE(s->WaitForText("Save File"));
  ASSERT_TRUE(s->WaitQuiet(e2e::Millis(100)));
  // The whole path selected, its end showing behind the left arrow.
  EXPECT_EQ(Cells(*s, kLineRow, kLineCol, kLineWidth),
            "◄" + path.substr(path.size() - kTextCells) + " ")
      << s->Dump();

  s->Type("NEW");
  ASSERT_TRUE(s->WaitForTextOnRow(kLineRow, "NEW"));
  ASSERT_TRUE(s->WaitQuiet(e2e::Millis(100)));
  EXPECT_EQ(Cells(*s, kLineRow, kLineCol, kLineWidth),
            " NEW" + std::string(kLineWidth - 4, ' '))
      << s->Dump();
  const e2e::CursorInfo cursor = s->Cursor();
  EXPECT_TRUE(cursor.Visible && cursor.Row == kLineRow &&
              cursor.Col == kLineCol + 4)
      << s->Dump();

  s->Key("Enter");
  ASSERT_TRUE(s->WaitForTextOnRow(1, run.RealPath("NEW.QVN")));
  EXPECT_EQ(run.Read("NEW.QVN"), rows);
  test::Quit(*s);
}

}  // namespace
