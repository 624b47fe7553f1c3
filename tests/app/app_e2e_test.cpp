// The application shell as a user meets it: the real program in a pseudo
// terminal, its start, its keys and status line, the commands that need no
// catalog window, the windows it opens and arranges, the shell and the way
// out. What the menus hold, which items are greyed and how the Information
// and About boxes are drawn is read in process (catalog_app_test.cpp).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/quirvane_session.h"
#include "support/menu_colours.h"
#include "support/shown_colours.h"

namespace {

using e2e::KeyReports;
using test::ExpectTerminalGivenBack;
using test::kMenuBarLabel;
using test::QuirvaneRun;
using test::Rows;
using test::WindowCorners;

// The palette index of the menu bar's text.
constexpr int kEnabledInk = test::menu_colours::kNormal & 0x0F;

// Two rows whose map order is the reverse of their file-name order.
const std::string kAlpha = "ALPHA    TXT B07";
const std::string kZeta = "ZETA     TXT A01";

// Waits for the screen to settle after a key.
void Settle(e2e::Session& s) {
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));
}

// The cells from column `from` up to, not including, `to`, as text.
std::string CellsText(const e2e::Session& s, int row, int from, int to) {
  std::string text;
  for (int col = from; col < to; ++col)
    text += s.CellAt(row, col).Text;
  return text;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos)
    return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The top frame line of a window with no title and the icons of the front
// window, as wide as the screen.
std::string UntitledTopLine(int cols) {
  std::string line = "╔═[■]";
  for (int i = 0; i < cols - 10; ++i)
    line += "═";
  return line + "[↕]═╗";
}

// Waits until done holds of the screen.
::testing::AssertionResult WaitUntil(e2e::Session& s,
                                     const std::function<bool()>& done) {
  for (int i = 0; i < 100; ++i) {
    if (done())
      return ::testing::AssertionSuccess();
    s.WaitQuiet(e2e::Millis(50), e2e::Millis(100));
  }
  return ::testing::AssertionFailure() << s.Dump();
}

::testing::AssertionResult WaitForWindows(e2e::Session& s, size_t count) {
  return WaitUntil(s, [&] { return WindowCorners(s).size() == count; });
}

bool OnScreen(const e2e::Session& s, const std::string& text) {
  for (int row = 0; row < s.Rows(); ++row) {
    if (s.RowText(row).find(text) != std::string::npos)
      return true;
  }
  return false;
}

// The desktop with no window on it: only its pattern between the menu bar
// and the status line.
::testing::AssertionResult EmptyDesktop(const e2e::Session& s) {
  for (int row = 1; row < s.Rows() - 1; ++row) {
    for (int col = 0; col < s.Cols(); ++col) {
      if (s.CellAt(row, col).Text != "░")
        return ::testing::AssertionFailure()
               << "line " << row << " column " << col << "\n"
               << s.Dump();
    }
  }
  return ::testing::AssertionSuccess();
}

// Waits until a file holds exactly bytes.
::testing::AssertionResult WaitForBytes(e2e::Session& s,
                                        const std::string& path,
                                        const std::string& bytes) {
  if (WaitUntil(s, [&] { return ReadBytes(path) == bytes; }))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << path << " holds " << ::testing::PrintToString(ReadBytes(path));
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

TEST(AppStart, OneEmptyUntitledWindowFillsTheDesktop) {
  for (const auto& [rows, cols] : {std::pair{25, 80}, std::pair{30, 100}}) {
    SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
    QuirvaneRun run;
    auto s = run.Start({}, rows, cols);
    EXPECT_EQ(s->RowText(1), UntitledTopLine(cols));
    for (int row = 2; row < rows - 2; ++row) {
      EXPECT_EQ(s->CellAt(row, 0).Text, "║");
      EXPECT_EQ(Trimmed(CellsText(*s, row, 1, cols - 1)), "") << row;
    }
    EXPECT_EQ(s->CellAt(rows - 2, 0).Text, "╚");
    EXPECT_EQ(s->CellAt(rows - 2, cols - 1).Text, "┘");
    EXPECT_EQ(WindowCorners(*s).size(), 1u);
    EXPECT_EQ(s->RowText(rows - 1), " F2 Save  Alt+X Exit");
    test::Quit(*s);
  }
}

TEST(AppStart, TheMenuBarEndsWithNameAndVersionOneColumnFromTheEdge) {
  for (const int cols : {80, 100}) {
    SCOPED_TRACE(cols);
    QuirvaneRun run;
    auto s = run.Start({}, 25, cols);
    const std::string bar = s->RowText(0);
    const int col = e2e::ColumnOf(bar, kMenuBarLabel);
    ASSERT_GE(col, 0) << bar;
    EXPECT_EQ(col + 12, cols - 2);
    EXPECT_EQ(s->CellAt(0, cols - 1).Text, " ");
    EXPECT_EQ(s->CellAt(0, col).Fg.Index, kEnabledInk);
    EXPECT_EQ(s->CellAt(0, col).Bg.Index,
              test::ShownColour(test::menu_colours::kNormal >> 4));
    EXPECT_EQ(bar.substr(0, 43), "  File  Edit  Search  Options  Window  Help");
    test::Quit(*s);
  }
}

// Another name of the executable file: the menu bar, the About box and the
// settings file carry that name, upper case, without extension, at most
// eight characters.
TEST(AppStart, AnotherExecutableNameNamesTheProgramAndItsSettings) {
  const std::pair<const char*, const char*> kNames[] = {
      {"catalog", "CATALOG"},
      {"catalog.bin", "CATALOG"},
      {"averylongname", "AVERYLON"},
  };
  for (const auto& [file, name] : kNames) {
    SCOPED_TRACE(file);
    QuirvaneRun run;
    const std::string program = run.Path(file);
    std::filesystem::copy_file(QUIRVANE_PATH, program);
    const std::string label = std::string(name) + " v1.6";
    e2e::Session s({.Argv = {program},
                    .Env = {{"SETTING", run.Dir()}},
                    .WorkDir = run.Dir()});
    ASSERT_TRUE(s.WaitForText(label));
    Settle(s);
    EXPECT_EQ(
        e2e::ColumnOf(s.RowText(0), label) + static_cast<int>(label.size()) - 1,
        78);
    s.Key("Alt+h");
    s.Key("a");
    ASSERT_TRUE(s.WaitForTextOnRow(8, label));
    s.Key("Enter");
    test::Quit(s);
    const std::string settings = run.Read(std::string(name) + ".SET");
    const std::string signature = label + " settings\x1a";
    ASSERT_GT(settings.size(), signature.size());
    EXPECT_EQ(settings[0], static_cast<char>(signature.size()));
    EXPECT_EQ(settings.substr(1, signature.size()), signature);
    EXPECT_FALSE(Exists(run.Path("QUIRVANE.SET")));
  }
}

// Ctrl+M and Ctrl+N switch between map order and file-name order where the
// terminal tells Ctrl+M from Enter; the menu items do the same.
TEST(AppKeys, CtrlMShowsMapOrderAndCtrlNFileNameOrder) {
  for (const KeyReports reports :
       {KeyReports::kModifyOtherKeys, KeyReports::kKitty}) {
    SCOPED_TRACE(static_cast<int>(reports));
    QuirvaneRun run;
    run.Write("ORDERS.QVN", Rows({kZeta, kAlpha}));
    auto s = run.Start({"ORDERS"});
    ASSERT_TRUE(s->WaitForTextOnRow(2, kAlpha));
    s->Key("Ctrl+m", reports);
    ASSERT_TRUE(s->WaitForTextOnRow(2, kZeta));
    EXPECT_TRUE(s->WaitForTextOnRow(3, kAlpha));
    s->Key("Ctrl+n", reports);
    ASSERT_TRUE(s->WaitForTextOnRow(2, kAlpha));
    s->Key("Alt+o");
    s->Key("m");
    ASSERT_TRUE(s->WaitForTextOnRow(2, kZeta));
    s->Key("Alt+o");
    s->Key("n");
    ASSERT_TRUE(s->WaitForTextOnRow(2, kAlpha));
    test::Quit(*s);
  }
}

// A terminal that sends Ctrl+M as a plain CR gives Enter: the focused row
// goes to the Change dialog, and the order stays.
TEST(AppKeys, CtrlMWithoutKeyReportsArrivesAsEnter) {
  QuirvaneRun run;
  run.Write("ORDERS.QVN", Rows({kZeta, kAlpha}));
  auto s = run.Start({"ORDERS"});
  ASSERT_TRUE(s->WaitForTextOnRow(2, kAlpha));
  s->Key("Ctrl+m", KeyReports::kPlain);
  ASSERT_TRUE(s->WaitForText(" Change "));
  EXPECT_TRUE(s->WaitForText("ALPHA.TXT"));
  s->Key("Esc");
  ASSERT_TRUE(s->WaitForTextGone(" Change "));
  Settle(*s);
  EXPECT_EQ(e2e::ColumnOf(s->RowText(2), kAlpha), 1);
  EXPECT_EQ(run.Read("ORDERS.QVN"), Rows({kZeta, kAlpha}));
  test::Quit(*s);
}

// The catalog commands of the Edit, Search and Help menus reach the
// focused window by their keys and their items alike.
TEST(AppKeys, EditSearchAndMapListOpenTheirDialogs) {
  QuirvaneRun run;
  run.Write("ORDERS.QVN", Rows({kZeta, kAlpha}));
  run.Write("ORDERS.MAP", "A01 First map\r\nB07 Second map\r\n");
  auto s = run.Start({"ORDERS"});
  ASSERT_TRUE(s->WaitForTextOnRow(2, kAlpha));
  // The frame of a dialog as narrow as Find file's cuts its title.
  const std::pair<std::vector<std::string>, const char*> kWays[] = {
      {{"Ins"}, " Add "},        {{"Alt+e", "a"}, " Add "},
      {{"Enter"}, " Change "},   {{"Alt+e", "c"}, " Change "},
      {{"Del"}, " Delete "},     {{"Alt+e", "d"}, " Delete "},
      {{"Ctrl+f"}, " Find fil"}, {{"Alt+s", "f"}, " Find fil"},
      {{"F4"}, " Map list "},    {{"Alt+h", "m"}, " Map list "},
  };
  for (const auto& [keys, title] : kWays) {
    SCOPED_TRACE(keys.front());
    for (const std::string& key : keys)
      s->Key(key);
    ASSERT_TRUE(s->WaitForText(title));
    s->Key("Esc");
    ASSERT_TRUE(s->WaitForTextGone(title));
  }
  Settle(*s);
  EXPECT_EQ(run.Read("ORDERS.QVN"), Rows({kZeta, kAlpha}));
  test::Quit(*s);
}

// F2 and the status line's F2 item save the focused catalog: its rows in
// file-name order, each ending in CR LF.
TEST(AppKeys, F2AndTheStatusLineSaveTheFocusedCatalog) {
  QuirvaneRun run;
  run.Write("ORDERS.QVN", Rows({kZeta, kAlpha}));
  auto s = run.Start({"ORDERS"});
  ASSERT_TRUE(s->WaitForTextOnRow(2, kAlpha));
  s->Key("F2");
  EXPECT_TRUE(WaitForBytes(*s, run.Path("ORDERS.QVN"), Rows({kAlpha, kZeta})));
  // Gone from the disk, the file is simply written again (one changed by
  // another program would make the save ask first).
  std::filesystem::remove(run.Path("ORDERS.QVN"));
  const int col = e2e::ColumnOf(s->RowText(24), "F2 Save");
  ASSERT_GE(col, 0);
  s->Click(e2e::Button::kLeft, 24, col + 4);
  EXPECT_TRUE(WaitForBytes(*s, run.Path("ORDERS.QVN"), Rows({kAlpha, kZeta})));
  Settle(*s);
  EXPECT_FALSE(OnScreen(*s, "Save File"));
  test::Quit(*s);
}

// Options/EGA lines asks the terminal for 50 lines, then 25 again; the
// screen follows the size the terminal really takes, and a terminal that
// ignores the request breaks nothing.
TEST(AppKeys, CtrlEAsksForFiftyLinesAndTheScreenFollows) {
  QuirvaneRun run;
  auto s = run.Start();
  s->Key("Ctrl+e");
  Settle(*s);
  EXPECT_NE(s->Output().find("\x1b[8;50;80t"), std::string::npos);
  s->Resize(50, 80);
  ASSERT_TRUE(s->WaitForTextOnRow(49, "F2 Save  Alt+X Exit"));
  Settle(*s);
  EXPECT_EQ(s->RowText(1), UntitledTopLine(80));
  EXPECT_EQ(s->CellAt(48, 0).Text, "╚");

  const size_t asked = s->Output().size();
  s->Key("Alt+o");
  s->Key("e");
  Settle(*s);
  EXPECT_NE(s->Output().find("\x1b[8;25;80t", asked), std::string::npos);
  s->Resize(25, 80);
  ASSERT_TRUE(s->WaitForTextOnRow(24, "F2 Save  Alt+X Exit"));
  Settle(*s);
  EXPECT_EQ(s->CellAt(23, 0).Text, "╚");

  // This time the terminal stays as it is.
  s->Key("Ctrl+e");
  Settle(*s);
  EXPECT_EQ(s->Rows(), 25);
  EXPECT_EQ(s->RowText(24), " F2 Save  Alt+X Exit");
  s->Key("F1");
  EXPECT_TRUE(s->WaitForText("Information"));
  s->Key("Enter");
  test::Quit(*s);
}

// File/New and File/Open act on the focused catalog window; with none they
// open a new one.
TEST(AppFiles, NewAndOpenWithAFocusedWindowUseIt) {
  QuirvaneRun run;
  run.Write("ORDERS.QVN", Rows({kZeta, kAlpha}));
  auto s = run.Start();
  s->Key("F3");
  ASSERT_TRUE(s->WaitForText("Open File"));
  s->Type("ORDERS");
  s->Key("Enter");
  ASSERT_TRUE(s->WaitForText(run.RealDir() + "/ORDERS.QVN"));
  ASSERT_TRUE(s->WaitForTextOnRow(2, kAlpha));
  Settle(*s);
  EXPECT_EQ(WindowCorners(*s), (std::vector<std::pair<int, int>>{{1, 0}}));

  s->Key("Alt+f");
  s->Key("n");
  ASSERT_TRUE(s->WaitForTextGone("ORDERS.QVN"));
  Settle(*s);
  EXPECT_EQ(s->RowText(1), UntitledTopLine(80));
  EXPECT_EQ(WindowCorners(*s), (std::vector<std::pair<int, int>>{{1, 0}}));
  EXPECT_EQ(s->RowText(2).find(kAlpha), std::string::npos);
  test::Quit(*s);
}

TEST(AppFiles, NewAndOpenWithoutAWindowOpenOne) {
  QuirvaneRun run;
  run.Write("ORDERS.QVN", Rows({kZeta, kAlpha}));
  auto s = run.Start();
  s->Key("Alt+F3");
  ASSERT_TRUE(s->WaitForTextGone("[■]"));

  // Open, then Cancel: the new window stays, empty.
  s->Key("F3");
  ASSERT_TRUE(s->WaitForText("Open File"));
  s->Key("Esc");
  ASSERT_TRUE(s->WaitForTextGone("Open File"));
  Settle(*s);
  EXPECT_EQ(s->RowText(1), UntitledTopLine(80));

  s->Key("Alt+F3");
  ASSERT_TRUE(s->WaitForTextGone("[■]"));
  s->Key("Alt+f");
  s->Key("o");
  ASSERT_TRUE(s->WaitForText("Open File"));
  s->Type("ORDERS");
  s->Key("Enter");
  ASSERT_TRUE(s->WaitForTextOnRow(2, kAlpha));
  Settle(*s);
  EXPECT_EQ(WindowCorners(*s), (std::vector<std::pair<int, int>>{{1, 0}}));
  EXPECT_EQ(s->CellAt(23, 0).Text, "╚");

  s->Key("Alt+F3");
  ASSERT_TRUE(s->WaitForTextGone("[■]"));
  s->Key("Alt+f");
  s->Key("n");
  ASSERT_TRUE(s->WaitForText("[■]"));
  Settle(*s);
  EXPECT_EQ(s->RowText(1), UntitledTopLine(80));
  EXPECT_EQ(s->CellAt(23, 0).Text, "╚");
  test::Quit(*s);
}

// Window/New window always adds a window, cascaded over the others.
TEST(AppWindows, NewWindowAddsOneCascaded) {
  QuirvaneRun run;
  run.Write("ORDERS.QVN", Rows({kZeta, kAlpha}));
  auto s = run.Start({"ORDERS"});
  ASSERT_TRUE(s->WaitForTextOnRow(2, kAlpha));
  for (int windows = 2; windows <= 3; ++windows) {
    s->Key("Alt+w");
    s->Key("n");
    ASSERT_TRUE(WaitForWindows(*s, static_cast<size_t>(windows)));
    Settle(*s);
    std::vector<std::pair<int, int>> corners;
    for (int i = 0; i < windows; ++i)
      corners.emplace_back(1 + i, i);
    EXPECT_EQ(WindowCorners(*s), corners) << s->Dump();
    // The new one is in front, untitled; the catalog stays behind.
    EXPECT_NE(s->RowText(1).find("ORDERS.QVN"), std::string::npos);
    EXPECT_EQ(s->RowText(windows).find("ORDERS.QVN"), std::string::npos);
    EXPECT_EQ(s->CellAt(23, windows - 1).Text, "╚");
  }
  test::Quit(*s);
}

// Tile puts the windows side by side, in columns first; Cascade stacks
// them again; Close all takes them all away.
TEST(AppWindows, TileCascadeAndCloseAll) {
  QuirvaneRun run;
  const std::vector<std::string> rows = {"AAA      TXT A01", "BBB      TXT B01",
                                         "CCC      TXT C01"};
  for (const std::string& row : rows)
    run.Write(row.substr(0, 3) + ".QVN", Rows({row}));
  auto s = run.Start({"AAA", "BBB", "CCC"});
  s->Key("Alt+w");
  s->Key("t");
  ASSERT_TRUE(s->WaitForTextOnRow(2, rows[0]));
  Settle(*s);
  // Three columns over the whole desktop, each showing its catalog.
  const std::vector<std::pair<int, int>> corners = WindowCorners(*s);
  ASSERT_EQ(corners.size(), 3u) << s->Dump();
  std::vector<int> lefts;
  for (const auto& [row, col] : corners) {
    EXPECT_EQ(row, 1);
    lefts.push_back(col);
  }
  EXPECT_EQ(lefts[0], 0);
  EXPECT_NEAR(lefts[1], 80 / 3, 1);
  EXPECT_NEAR(lefts[2], 2 * 80 / 3, 1);
  const std::string line = s->RowText(2);
  for (const std::string& row : rows) {
    const int col = e2e::ColumnOf(line, row);
    EXPECT_TRUE(col == lefts[0] + 1 || col == lefts[1] + 1 ||
                col == lefts[2] + 1)
        << row << "\n"
        << s->Dump();
  }
  for (const int left : lefts)
    EXPECT_TRUE(s->CellAt(23, left).Text == "└" ||
                s->CellAt(23, left).Text == "╚")
        << left;

  s->Key("Alt+w");
  s->Key("c");
  ASSERT_TRUE(s->WaitForTextGone(rows[0]));
  Settle(*s);
  EXPECT_EQ(WindowCorners(*s),
            (std::vector<std::pair<int, int>>{{1, 0}, {2, 1}, {3, 2}}));
  EXPECT_EQ(s->CellAt(23, 79).Text, "┘");

  s->Key("Alt+w");
  s->Key("o");
  ASSERT_TRUE(s->WaitForTextGone("[■]"));
  Settle(*s);
  EXPECT_TRUE(EmptyDesktop(*s));
  test::Quit(*s);
  // Nothing was modified: the files are as they were.
  for (const std::string& row : rows)
    EXPECT_EQ(run.Read(row.substr(0, 3) + ".QVN"), Rows({row}));
}

// Save all writes every window that has a name and rows, its rows in
// file-name order with CR LF; a window without rows is skipped, with a name
// or without, and no dialog opens for it.
TEST(AppWindows, SaveAllWritesEveryNamedCatalogWithRows) {
  QuirvaneRun run;
  run.Write("UNSORTED.QVN", Rows({kZeta, kAlpha}));
  run.Write("NOEND.QVN", kAlpha);
  auto s = run.Start({"UNSORTED", "NOEND", "NOROWS"});
  s->Key("Alt+w");
  s->Key("n");
  ASSERT_TRUE(WaitForWindows(*s, 4));
  s->Key("Alt+f");
  s->Key("l");
  EXPECT_TRUE(
      WaitForBytes(*s, run.Path("UNSORTED.QVN"), Rows({kAlpha, kZeta})));
  EXPECT_TRUE(WaitForBytes(*s, run.Path("NOEND.QVN"), Rows({kAlpha})));
  Settle(*s);
  EXPECT_FALSE(Exists(run.Path("NOROWS.QVN")));
  EXPECT_FALSE(OnScreen(*s, "Save File"));
  EXPECT_EQ(WindowCorners(*s).size(), 4u);
  test::Quit(*s);
}

// File/Change dir: the directory chosen is where File/Open looks next.
TEST(AppFiles, ChangeDirMovesWhereOpenLooks) {
  QuirvaneRun run;
  ASSERT_EQ(::mkdir(run.Path("sub").c_str(), 0755), 0);
  run.Write("sub/INNER.QVN", Rows({kZeta}));
  run.Write("TOP.QVN", Rows({kAlpha}));
  auto s = run.Start();
  s->Key("F3");
  ASSERT_TRUE(s->WaitForText("TOP.QVN"));
  s->Key("Esc");
  ASSERT_TRUE(s->WaitForTextGone("Open File"));

  s->Key("Alt+f");
  s->Key("c");
  ASSERT_TRUE(s->WaitForText("Change Directory"));
  ASSERT_TRUE(s->WaitForText(run.RealDir()));
  s->Type(run.RealDir() + "/sub");
  s->Key("Enter");
  ASSERT_TRUE(s->WaitForTextGone("Change Directory"));

  s->Key("F3");
  ASSERT_TRUE(s->WaitForText("INNER.QVN"));
  Settle(*s);
  EXPECT_FALSE(OnScreen(*s, "TOP.QVN"));
  s->Type("INNER");
  s->Key("Enter");
  ASSERT_TRUE(s->WaitForText(run.RealDir() + "/sub/INNER.QVN"));
  EXPECT_TRUE(s->WaitForTextOnRow(2, kZeta));
  test::Quit(*s);
}

TEST(AppShell, TheShellRunsAndTheScreenComesBack) {
  QuirvaneRun run;
  auto s = run.Start({}, 25, 80, {{"SHELL", "/bin/sh"}});
  s->Key("Alt+f");
  s->Key("d");
  ASSERT_TRUE(s->WaitForText("Type exit to return."));
  EXPECT_FALSE(s->Props().AltScreen);
  s->Type("echo shell-$((40+2))\r");
  ASSERT_TRUE(s->WaitForText("shell-42"));
  s->Type("exit\r");
  ASSERT_TRUE(s->WaitForText(kMenuBarLabel));
  ASSERT_TRUE(s->WaitForTextOnRow(24, "F2 Save  Alt+X Exit"));
  Settle(*s);
  EXPECT_EQ(s->RowText(1), UntitledTopLine(80));
  EXPECT_TRUE(s->Props().AltScreen);
  // Keys reach the program again.
  s->Key("F1");
  ASSERT_TRUE(s->WaitForText("Information"));
  s->Key("Enter");
  test::Quit(*s);
}

// Alt+X and File/Exit end the program with status 0 and give the terminal
// back as it was.
TEST(AppExit, ExitEndsWithStatusZeroAndGivesTheTerminalBack) {
  const std::vector<std::vector<std::string>> kWays = {{"Alt+x"},
                                                       {"Alt+f", "x"}};
  for (const std::vector<std::string>& keys : kWays) {
    SCOPED_TRACE(keys.front());
    QuirvaneRun run;
    auto s = run.Start();
    for (const std::string& key : keys)
      s->Key(key);
    EXPECT_EQ(s->WaitForExit(), e2e::ExitStatus::Exited(0));
    ExpectTerminalGivenBack(*s);
  }
}

}  // namespace
