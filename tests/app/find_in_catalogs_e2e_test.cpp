// Search/Find in catalogs as a user meets it: the real program in a pseudo
// terminal, a pattern over the open catalog and the catalog files of a
// directory, the window of what was found, and Enter on a line bringing
// that catalog to the front at its row, opening it when no window shows
// it. The results window is not kept for the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/quirvane_session.h"

namespace {

using test::QuirvaneRun;
using test::Row;
using test::Rows;
using test::Where;

const std::string kReadme = Row("README", "TXT", "A01");
const std::string kSetup = Row("SETUP", "EXE", "B07");
const std::string kReader = Row("READER", "DOC", "C12");
const std::string kOther = Row("OTHER", "DOC", "C12");

TEST(FindInCatalogs, RowsOfOpenAndClosedCatalogsAndEnterGoesToOne) {
  QuirvaneRun run;
  run.Write("A.QVN", Rows({kReadme, kSetup}));
  run.Write("A.MAP", "A01 First map\r\nB07 Second map\r\n");
  std::filesystem::create_directories(run.Path("more"));
  run.Write("more/C.QVN", Rows({kOther, kReader}));
  auto session = run.Start({"A"});
  e2e::Session& s = *session;
  ASSERT_TRUE(s.WaitForTextOnRow(2, kReadme));

  ASSERT_TRUE(s.Key("Ctrl+g"));
  ASSERT_TRUE(s.WaitForText(" Find in catalogs "));
  s.Type("read*");
  s.Key("Tab");  // the map code: any
  s.Key("Tab");  // the check boxes
  s.Key("Space");
  ASSERT_TRUE(s.WaitForText("[X] Also the catalog files in the directory"));
  s.Key("Tab");
  s.Type(run.Path("more"));
  s.Key("Enter");
  ASSERT_TRUE(s.WaitForText(" Found: READ* "));
  ASSERT_TRUE(s.WaitForText(kReadme + " First map  " + run.Path("A.QVN")));
  ASSERT_TRUE(s.WaitForText(kReader + "            " + run.Path("more/C.QVN")));
  EXPECT_EQ(Where(s, kSetup).first, -1) << s.Dump();
  EXPECT_EQ(Where(s, kOther).first, -1) << s.Dump();

  // The second line's catalog is not open: it opens at that row.
  s.Key("Down");
  s.Key("Enter");
  ASSERT_TRUE(s.WaitForText(" " + run.Path("more/C.QVN") + " "));
  // Its window in front, cascaded over the others, READER focused.
  const auto [reader, col] = Where(s, kReader);
  const auto [other, otherCol] = Where(s, kOther);
  ASSERT_NE(reader, -1) << s.Dump();
  ASSERT_NE(other, -1) << s.Dump();
  EXPECT_NE(s.CellAt(reader, col).Bg.Index, s.CellAt(other, otherCol).Bg.Index)
      << s.Dump();
  test::Quit(s);

  // The next start brings the catalogs back, not the results.
  session = run.Start({});
  ASSERT_TRUE(session->WaitForText(run.Path("more/C.QVN")));
  EXPECT_EQ(Where(*session, "Found:").first, -1) << session->Dump();
  test::Quit(*session);
}

// A pattern that matches nothing says so, and no window opens.
TEST(FindInCatalogs, NothingFoundIsTold) {
  QuirvaneRun run;
  run.Write("A.QVN", Rows({kReadme}));
  auto session = run.Start({"A"});
  e2e::Session& s = *session;
  ASSERT_TRUE(s.WaitForTextOnRow(2, kReadme));
  ASSERT_TRUE(s.Key("Ctrl+g"));
  ASSERT_TRUE(s.WaitForText(" Find in catalogs "));
  s.Type("*.EXE");
  s.Key("Enter");
  ASSERT_TRUE(s.WaitForText("No row matches *.EXE"));
  s.Key("Enter");
  ASSERT_TRUE(s.WaitForTextGone("No row matches"));
  EXPECT_EQ(Where(s, "Found:").first, -1) << s.Dump();
  test::Quit(s);
}

}  // namespace
