// The catalog window as a user meets it: the real program in a pseudo
// terminal, on catalog and map list files written for each test, driven by
// keys and the mouse as a terminal sends them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/quirvane_session.h"
#include "e2e/harness.h"

namespace {

using e2e::Button;
using e2e::KeyReports;
using e2e::Millis;
using e2e::Session;
using e2e::Wheel;
using test::QuirvaneRun;
using test::Quit;
using test::Rows;
using test::Where;

// The program's one window fills the desktop: its title on line 1, its
// rows from line 2 down to the line above its bottom frame line, which
// holds the horizontal scroll bar; the vertical one is the last column.
constexpr int kTitleLine = 1;
constexpr int kFirstLine = 2;

int LastLine(const Session& s) {
  return s.Rows() - 3;
}
int BottomFrameLine(const Session& s) {
  return s.Rows() - 2;
}

// "R07", the name of row 7 of a numbered catalog.
std::string RowName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "R%02d", i);
  return name;
}

// The bytes of a catalog of rows first .. first + count - 1, in file-name
// order: "R00      QVN A01", ...
std::string NumberedRows(int count, int first = 0) {
  std::string bytes;
  for (int i = first; i < first + count; ++i)
    bytes += RowName(i) + "      QVN A01\r\n";
  return bytes;
}

// A window line between the frame's sides, trailing blanks dropped.
std::string Line(const Session& s, int line) {
  std::string text;
  for (int col = 1; col < s.Cols() - 1; ++col)
    text += s.CellAt(line, col).Text;
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

bool ScreenHas(const Session& s, const std::string& text) {
  const std::vector<std::string> rows = s.ScreenRows();
  return std::any_of(rows.begin(), rows.end(), [&](const std::string& row) {
    return row.find(text) != std::string::npos;
  });
}

struct Colours {
  std::optional<int> Fg, Bg;
  bool operator==(const Colours&) const = default;
};

Colours ColoursAt(const Session& s, int row, int col) {
  const e2e::Cell cell = s.CellAt(row, col);
  return {cell.Fg.Index, cell.Bg.Index};
}

// The line in the focused row's colours: every line of the window but the
// focused row's has the normal text's colours. -1 unless exactly one line
// stands out.
int FocusedLine(const Session& s) {
  std::vector<Colours> colours;
  for (int line = kFirstLine; line <= LastLine(s); ++line)
    colours.push_back(ColoursAt(s, line, 1));
  int found = -1;
  for (size_t i = 0; i < colours.size(); ++i) {
    if (std::count(colours.begin(), colours.end(), colours[i]) != 1)
      continue;
    if (found >= 0)
      return -1;
    found = kFirstLine + static_cast<int>(i);
  }
  return found;
}

// Lets the program answer what it was sent, then waits for the focus to
// show on line.
::testing::AssertionResult WaitForFocusOn(Session& s, int line) {
  const auto deadline = std::chrono::steady_clock::now() + e2e::kDefaultTimeout;
  static_cast<void>(s.WaitQuiet(Millis(50)));
  while (FocusedLine(s) != line) {
    if (std::chrono::steady_clock::now() > deadline) {
      return ::testing::AssertionFailure()
             << "the focus is on line " << FocusedLine(s) << ", not " << line
             << "\n"
             << s.Dump();
    }
    static_cast<void>(s.WaitQuiet(Millis(30)));
  }
  return ::testing::AssertionSuccess();
}

// A numbered catalog with row `top` on the first line and row `row` focused.
void ExpectFocus(Session& s, int row, int top) {
  ASSERT_TRUE(s.WaitForTextOnRow(kFirstLine, "║" + RowName(top) + " "));
  const int line = kFirstLine + row - top;
  ASSERT_TRUE(WaitForFocusOn(s, line));
  EXPECT_EQ(Line(s, line).substr(0, 4), RowName(row) + " ");
}

// The rows on screen from the first line on start with these texts.
void ExpectLines(Session& s, const std::vector<std::string>& starts) {
  for (size_t i = 0; i < starts.size(); ++i) {
    EXPECT_TRUE(
        s.WaitForTextOnRow(kFirstLine + static_cast<int>(i), "║" + starts[i]));
  }
}

bool VerticalBarShown(const Session& s) {
  return s.CellAt(kFirstLine, s.Cols() - 1).Text == "▲" &&
         s.CellAt(LastLine(s), s.Cols() - 1).Text == "▼";
}

bool HorizontalBarShown(const Session& s) {
  return s.CellAt(BottomFrameLine(s), 2).Text == "◄";
}

void ExpectTitle(const Session& s, const std::string& path) {
  const std::string title = s.RowText(kTitleLine);
  EXPECT_NE(title.find(" " + path + " "), std::string::npos) << s.Dump();
  EXPECT_EQ(title.find_first_of("<>"), std::string::npos) << s.Dump();
}

// Rows in file-name order ALPHA BETA DELTA GAMMA, in map order BETA GAMMA
// DELTA ALPHA.
std::string FourRows() {
  return Rows({"ALPHA    TXT C03", "BETA     TXT A01", "DELTA    TXT B02",
               "GAMMA    TXT A01"});
}

TEST(CatalogWindow, TheTitleIsTheFullPathWithoutMarks) {
  QuirvaneRun run;
  run.Write("CAT.QVN", Rows({"README   TXT B07"}));
  auto s = run.Start({"CAT"});
  ASSERT_TRUE(s->WaitForText("README"));
  ExpectTitle(*s, run.RealPath("CAT.QVN"));
  Quit(*s);
}

TEST(CatalogWindow, RowsShowTheirMapDescriptions) {
  QuirvaneRun run;
  run.Write("CAT.QVN", Rows({"NOTES    TXT Z99", "README   TXT B07"}));
  run.Write("CAT.MAP", "A01 First map\r\nB07 Second map\r\n");
  auto s = run.Start({"CAT"});
  ASSERT_TRUE(s->WaitForText("README   TXT B07 Second map"));
  EXPECT_EQ(Line(*s, kFirstLine), "NOTES    TXT Z99");
  EXPECT_EQ(Line(*s, kFirstLine + 1), "README   TXT B07 Second map");
  // The unlisted code is followed by a blank of the focused row, not of
  // the lines below it.
  const int after = 1 + 16;
  EXPECT_EQ(s->CellAt(kFirstLine, after).Text, " ");
  EXPECT_EQ(ColoursAt(*s, kFirstLine, after), ColoursAt(*s, kFirstLine, 1));
  EXPECT_NE(ColoursAt(*s, kFirstLine, after),
            ColoursAt(*s, kFirstLine + 2, after));
  Quit(*s);
}

TEST(CatalogWindow, AnUnlistedCodeLeavesExactlyOneBlankAfterTheRow) {
  // On 18 columns the window's interior is 16 wide, as wide as the row:
  // the blank after it makes the row wider than the window by one column,
  // so the horizontal bar shows and scrolls the row by one column at most.
  QuirvaneRun run;
  run.Write("CAT.QVN", Rows({"NOTES    TXT Z99"}));
  run.Write("CAT.MAP", "A01 First map\r\n");
  auto s = run.Start({"CAT"}, 25, 18);
  ASSERT_TRUE(s->WaitForTextOnRow(kFirstLine, "║NOTES    TXT Z99║"));
  EXPECT_TRUE(HorizontalBarShown(*s)) << s->Dump();
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(s->Key("Right"));
  ASSERT_TRUE(s->WaitForTextOnRow(kFirstLine, "║OTES"));
  ASSERT_TRUE(s->WaitQuiet(Millis(100)));
  EXPECT_EQ(Line(*s, kFirstLine), "OTES    TXT Z99");
  Quit(*s);
}

TEST(CatalogWindow, KeysMoveTheFocusAndTheRowsFollow) {
  // 50 rows on 21 lines: a page is 20 rows.
  struct Step {
    const char* Key;
    int Focus;
    int Top;
  };
  const Step kSteps[] = {
      {"Ctrl+End", 20, 0},   {"PgDn", 40, 20},    {"Ctrl+Home", 20, 20},
      {"Ctrl+PgDn", 49, 29}, {"PgUp", 29, 29},    {"Home", 0, 0},
      {"End", 49, 29},       {"Ctrl+PgUp", 0, 0}, {"PgDn", 20, 0},
      {"PgDn", 40, 20},      {"PgDn", 49, 29},    {"PgUp", 29, 29},
      {"PgUp", 9, 9},        {"Ctrl+End", 29, 9},
  };
  QuirvaneRun run;
  run.Write("CAT.QVN", NumberedRows(50));
  auto s = run.Start({"CAT"});
  ExpectFocus(*s, 0, 0);
  for (const Step& step : kSteps) {
    SCOPED_TRACE(std::string(step.Key) + " to row " + RowName(step.Focus));
    ASSERT_TRUE(s->Key(step.Key));
    ExpectFocus(*s, step.Focus, step.Top);
  }
  Quit(*s);
}

TEST(CatalogWindow, TheVerticalScrollBarNeedsTwoRows) {
  const struct {
    int Rows;
    bool Bar;
  } kCases[] = {{0, false}, {1, false}, {2, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.Rows) + " rows");
    QuirvaneRun run;
    run.Write("CAT.QVN", NumberedRows(c.Rows));
    auto s = run.Start({"CAT"});
    ASSERT_TRUE(s->WaitForTextOnRow(kTitleLine, run.RealPath("CAT.QVN")));
    ASSERT_TRUE(s->WaitQuiet(Millis(100)));
    EXPECT_EQ(VerticalBarShown(*s), c.Bar) << s->Dump();
    Quit(*s);
  }
}

TEST(CatalogWindow, TheHorizontalScrollBarShowsWhileAWideRowIsOnScreen) {
  // Only row 0 is wider than the window.
  QuirvaneRun run;
  run.Write("CAT.QVN", Rows({"R00      QVN B07"}) + NumberedRows(29, 1));
  run.Write("CAT.MAP", "A01 First map\r\nB07 " + std::string(90, 'x') + "\r\n");
  auto s = run.Start({"CAT"});
  ASSERT_TRUE(s->WaitForText("R00      QVN B07 xxxx"));
  EXPECT_TRUE(HorizontalBarShown(*s)) << s->Dump();
  // Right scrolls every row on screen.
  ASSERT_TRUE(s->Key("Right"));
  ASSERT_TRUE(s->WaitForTextOnRow(kFirstLine, "║00      QVN B07"));
  EXPECT_TRUE(
      s->WaitForTextOnRow(kFirstLine + 1, "║01      QVN A01 First map"));
  // End leaves row 0 above the window: the bar goes, and the rows are
  // back at their left edge from the next move on.
  ASSERT_TRUE(s->Key("End"));
  ASSERT_TRUE(WaitForFocusOn(*s, LastLine(*s)));
  EXPECT_FALSE(HorizontalBarShown(*s)) << s->Dump();
  ASSERT_TRUE(s->Key("Up"));
  ExpectFocus(*s, 28, 9);
  EXPECT_FALSE(HorizontalBarShown(*s)) << s->Dump();
  // Home brings row 0 back, and the bar with it.
  ASSERT_TRUE(s->Key("Home"));
  ExpectFocus(*s, 0, 0);
  EXPECT_TRUE(HorizontalBarShown(*s)) << s->Dump();
  Quit(*s);
}

TEST(CatalogWindow, TheOrderSwitchShowsMapOrderFromTheFirstRow) {
  struct Way {
    const char* Name;
    KeyReports Reports;
    std::vector<std::string> ToMapOrder, ToFileNameOrder;
  };
  const Way kWays[] = {
      {"the Options menu", KeyReports::kPlain, {"Alt+o", "m"}, {"Alt+o", "n"}},
      {"the keys, reported as modifyOtherKeys does",
       KeyReports::kModifyOtherKeys,
       {"Ctrl+m"},
       {"Ctrl+n"}},
      {"the keys, reported as kitty does",
       KeyReports::kKitty,
       {"Ctrl+m"},
       {"Ctrl+n"}},
  };
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.Name);
    QuirvaneRun run;
    run.Write("CAT.QVN", FourRows());
    auto s = run.Start({"CAT"});
    ASSERT_TRUE(s->WaitForText("GAMMA"));
    // Reports the program asked the terminal for.
    if (way.Reports == KeyReports::kModifyOtherKeys) {
      EXPECT_GT(s->Modes().ModifyOtherKeys(), 0);
    } else if (way.Reports == KeyReports::kKitty) {
      EXPECT_NE(s->Modes().KittyFlags() & 1, 0);
    }
    auto send = [&](const std::vector<std::string>& keys) {
      for (const std::string& key : keys)
        ASSERT_TRUE(s->Key(key, way.Reports));
    };
    ASSERT_TRUE(s->Key("Down"));
    ASSERT_TRUE(s->Key("Down"));
    ASSERT_TRUE(WaitForFocusOn(*s, kFirstLine + 2));
    // The order shown already: nothing moves.
    send(way.ToFileNameOrder);
    EXPECT_TRUE(WaitForFocusOn(*s, kFirstLine + 2));
    send(way.ToMapOrder);
    ExpectLines(*s, {"BETA", "GAMMA", "DELTA", "ALPHA"});
    EXPECT_TRUE(WaitForFocusOn(*s, kFirstLine));
    ASSERT_TRUE(s->Key("Down"));
    ASSERT_TRUE(WaitForFocusOn(*s, kFirstLine + 1));
    send(way.ToFileNameOrder);
    ExpectLines(*s, {"ALPHA", "BETA", "DELTA", "GAMMA"});
    EXPECT_TRUE(WaitForFocusOn(*s, kFirstLine));
    Quit(*s);
  }
}

TEST(CatalogWindow, ClicksAHeldButtonAndTheWheelMoveTheFocus) {
  QuirvaneRun run;
  run.Write("CAT.QVN", NumberedRows(50));
  auto s = run.Start({"CAT"});
  ExpectFocus(*s, 0, 0);
  ASSERT_TRUE(s->Click(Button::kLeft, kFirstLine + 4, 10));
  ExpectFocus(*s, 4, 0);
  // While the button is held the focus follows the mouse.
  ASSERT_TRUE(s->MousePress(Button::kLeft, kFirstLine + 1, 10));
  ExpectFocus(*s, 1, 0);
  ASSERT_TRUE(s->MouseDrag(Button::kLeft, kFirstLine + 7, 10));
  ExpectFocus(*s, 7, 0);
  ASSERT_TRUE(s->MouseRelease(Button::kLeft, kFirstLine + 7, 10));
  // The wheel moves the focus three rows a notch.
  ASSERT_TRUE(s->Scroll(Wheel::kDown, kFirstLine + 10, 10));
  ExpectFocus(*s, 10, 0);
  ASSERT_TRUE(s->Scroll(Wheel::kDown, kFirstLine + 10, 10));
  ExpectFocus(*s, 13, 0);
  ASSERT_TRUE(s->Scroll(Wheel::kUp, kFirstLine + 10, 10));
  ExpectFocus(*s, 10, 0);
  Quit(*s);
}

TEST(CatalogWindow, BelowTheLastRowAPressAndCtrlEndFocusTheLastRow) {
  QuirvaneRun run;
  run.Write("CAT.QVN", NumberedRows(3));
  auto s = run.Start({"CAT"});
  ExpectFocus(*s, 0, 0);
  ASSERT_TRUE(s->Click(Button::kLeft, kFirstLine + 12, 10));
  ExpectFocus(*s, 2, 0);
  ASSERT_TRUE(s->Key("Home"));
  ExpectFocus(*s, 0, 0);
  ASSERT_TRUE(s->Key("Ctrl+End"));
  ExpectFocus(*s, 2, 0);
  Quit(*s);
}

TEST(CatalogWindow, OpenListsTheCatalogsAndAddsTheExtension) {
  QuirvaneRun run;
  run.Write("CAT.QVN", Rows({"README   TXT B07"}));
  run.Write("other.qvn", Rows({"OTHER    TXT A01"}));
  run.Write("notes.txt", "");
  auto s = run.Start();
  ASSERT_TRUE(s->Key("Alt+f"));
  ASSERT_TRUE(s->Key("o"));
  ASSERT_TRUE(s->WaitForText("Open File"));
  ASSERT_TRUE(s->WaitForText("CAT.QVN"));
  EXPECT_TRUE(s->WaitForText("other.qvn"));
  EXPECT_FALSE(ScreenHas(*s, "notes.txt")) << s->Dump();
  ASSERT_TRUE(s->Type("CAT"));
  ASSERT_TRUE(s->Key("Enter"));
  ASSERT_TRUE(s->WaitForTextGone("Open File"));
  ASSERT_TRUE(s->WaitForTextOnRow(kFirstLine, "║README   TXT B07"));
  ExpectTitle(*s, run.RealPath("CAT.QVN"));
  Quit(*s);
}

TEST(CatalogWindow, OpenTakesPathsUpTo79Characters) {
  // A name that does not exist opens an empty catalog under its full path;
  // one character more is refused, and the dialog stays until cancelled.
  const struct {
    size_t PathLength;
    bool Taken;
  } kCases[] = {{79, true}, {80, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.PathLength) + " characters");
    QuirvaneRun run;
    run.Write("CAT.QVN", Rows({"README   TXT B07"}));
    const size_t given = run.RealPath(".QVN").size();
    ASSERT_LT(given, c.PathLength) << "the test directory's path is too long";
    const std::string name(c.PathLength - given, 'n');
    const std::string path = run.RealPath(name + ".QVN");
    ASSERT_EQ(path.size(), c.PathLength);
    // Wide enough for the whole path in the title.
    auto s = run.Start({"CAT"}, 25, 120);
    ASSERT_TRUE(s->WaitForText("README"));
    ASSERT_TRUE(s->Key("F3"));
    ASSERT_TRUE(s->WaitForText("Open File"));
    ASSERT_TRUE(s->Type(name));
    ASSERT_TRUE(s->Key("Enter"));
    if (c.Taken) {
      ASSERT_TRUE(s->WaitForTextGone("Open File"));
      ASSERT_TRUE(s->WaitForTextOnRow(kTitleLine, path));
      ExpectTitle(*s, path);
      EXPECT_EQ(Line(*s, kFirstLine), "");
      EXPECT_FALSE(ScreenHas(*s, "README")) << s->Dump();
    } else {
      ASSERT_TRUE(s->WaitForText("Path too long"));
      ASSERT_TRUE(s->Key("Enter"));
      ASSERT_TRUE(s->WaitForTextGone("Path too long"));
      ASSERT_TRUE(s->WaitQuiet(Millis(100)));
      EXPECT_TRUE(ScreenHas(*s, "Open File")) << s->Dump();
      ASSERT_TRUE(s->Key("Esc"));
      ASSERT_TRUE(s->WaitForTextGone("Open File"));
      ExpectTitle(*s, run.RealPath("CAT.QVN"));
      EXPECT_TRUE(s->WaitForTextOnRow(kFirstLine, "║README   TXT B07"));
    }
    Quit(*s);
  }
}

TEST(CatalogWindow, CancelledOpenLeavesTheWindowAsItWas) {
  QuirvaneRun run;
  run.Write("CAT.QVN", FourRows());
  run.Write("OTHER.QVN", Rows({"OTHER    TXT A01"}));
  auto s = run.Start({"CAT"});
  ASSERT_TRUE(s->WaitForText("GAMMA"));
  ASSERT_TRUE(s->Key("Down"));
  ASSERT_TRUE(WaitForFocusOn(*s, kFirstLine + 1));
  ASSERT_TRUE(s->Key("F3"));
  ASSERT_TRUE(s->WaitForText("OTHER.QVN"));
  ASSERT_TRUE(s->Type("OTHER"));
  ASSERT_TRUE(s->WaitQuiet(Millis(100)));
  int row = 0;
  while (row < s->Rows() && e2e::ColumnOf(s->RowText(row), "Cancel") < 0)
    ++row;
  ASSERT_LT(row, s->Rows()) << s->Dump();
  ASSERT_TRUE(
      s->Click(Button::kLeft, row, e2e::ColumnOf(s->RowText(row), "Cancel")));
  ASSERT_TRUE(s->WaitForTextGone("Open File"));
  ExpectTitle(*s, run.RealPath("CAT.QVN"));
  ExpectLines(*s, {"ALPHA", "BETA", "DELTA", "GAMMA"});
  EXPECT_TRUE(WaitForFocusOn(*s, kFirstLine + 1));
  Quit(*s);
}

TEST(CatalogWindow, SaveAsWritesFileNameOrderAndRetitlesTheWindow) {
  QuirvaneRun run;
  // Out of order in the file.
  const std::string original = Rows({"GAMMA    TXT A01", "ALPHA    TXT C03",
                                     "DELTA    TXT B02", "BETA     TXT A01"});
  run.Write("CAT.QVN", original);
  run.Write("CAT.MAP", "A01 First map\r\nB02 Second map\r\nC03 Third map\r\n");
  auto s = run.Start({"CAT"});
  ASSERT_TRUE(s->WaitForText("GAMMA"));
  ASSERT_TRUE(s->Key("Ctrl+m"));
  ExpectLines(*s, {"BETA", "GAMMA"});
  ASSERT_TRUE(s->Key("Alt+f"));
  ASSERT_TRUE(s->Key("a"));
  ASSERT_TRUE(s->WaitForText("Save File"));
  ASSERT_TRUE(s->Type("COPY"));
  ASSERT_TRUE(s->Key("Enter"));
  ASSERT_TRUE(s->WaitForTextOnRow(kTitleLine, run.RealPath("COPY.QVN")));
  ExpectTitle(*s, run.RealPath("COPY.QVN"));
  EXPECT_EQ(run.Read("COPY.QVN"), FourRows());
  EXPECT_EQ(run.Read("CAT.QVN"), original);
  // Back in file-name order from the first row, the descriptions still
  // those of the map list read with CAT.
  ExpectLines(*s, {"ALPHA    TXT C03 Third map", "BETA     TXT A01 First map",
                   "DELTA    TXT B02 Second map"});
  EXPECT_TRUE(WaitForFocusOn(*s, kFirstLine));
  Quit(*s);
}

TEST(CatalogWindow, AFailedSaveAsKeepsTheNameAndTheOrder) {
  // procfs lets nobody create a file, root included.
  QuirvaneRun run;
  run.Write("CAT.QVN", FourRows());
  auto s = run.Start({"CAT"});
  ASSERT_TRUE(s->WaitForText("GAMMA"));
  ASSERT_TRUE(s->Key("Ctrl+m"));
  ExpectLines(*s, {"BETA", "GAMMA"});
  ASSERT_TRUE(s->Key("Alt+f"));
  ASSERT_TRUE(s->Key("a"));
  ASSERT_TRUE(s->WaitForText("Save File"));
  ASSERT_TRUE(s->Type("/proc/nope"));
  ASSERT_TRUE(s->Key("Enter"));
  ASSERT_TRUE(s->WaitForText("Open error"));
  EXPECT_TRUE(s->WaitForText("/proc/nope.QVN"));
  ASSERT_TRUE(s->Key("Enter"));
  ASSERT_TRUE(s->WaitForTextGone("Open error"));
  ASSERT_TRUE(s->WaitQuiet(Millis(100)));
  ExpectTitle(*s, run.RealPath("CAT.QVN"));
  ExpectLines(*s, {"BETA", "GAMMA", "DELTA", "ALPHA"});
  EXPECT_EQ(run.Read("CAT.QVN"), FourRows());
  Quit(*s);
}

TEST(CatalogWindow, FileNewEmptiesTheWindow) {
  QuirvaneRun run;
  run.Write("CAT.QVN", FourRows());
  auto s = run.Start({"CAT"});
  ASSERT_TRUE(s->WaitForText("GAMMA"));
  ASSERT_TRUE(s->Key("Alt+f"));
  ASSERT_TRUE(s->Key("n"));
  ASSERT_TRUE(s->WaitForTextGone("GAMMA"));
  ASSERT_TRUE(s->WaitQuiet(Millis(100)));
  // The same one window, untitled, with no rows and no scroll bars.
  EXPECT_EQ(s->RowText(kTitleLine).find(' '), std::string::npos) << s->Dump();
  for (int line = kFirstLine; line <= LastLine(*s); ++line)
    EXPECT_EQ(Line(*s, line), "") << s->Dump();
  EXPECT_FALSE(VerticalBarShown(*s));
  EXPECT_FALSE(HorizontalBarShown(*s));
  EXPECT_EQ(run.Read("CAT.QVN"), FourRows());
  Quit(*s);
}

// A read that runs long shows its progress with the file's name; Esc stops
// it and leaves the window empty and untitled, so that nothing can be
// saved over the file. The file is 100 MiB of two short lines repeated out
// of order, each line a repeat to check and drop: a read of seconds that
// keeps two rows. (Holes of a sparse file are passed over unread, so a
// sparse file is read at once.)
TEST(CatalogWindow, ALongReadShowsItsProgressAndEscStopsIt) {
  QuirvaneRun run;
  constexpr std::uintmax_t kSize = std::uintmax_t{100} << 20;
  {
    std::string lines;
    for (int i = 0; i < (1 << 18); ++i)
      lines += "B\rA\r";
    std::ofstream out(run.Path("BIG.QVN"), std::ios::binary);
    for (std::uintmax_t written = 0; written < kSize; written += lines.size())
      out << lines;
  }
  ASSERT_EQ(std::filesystem::file_size(run.Path("BIG.QVN")), kSize);
  // Started without waiting for the screen to settle, which it does only
  // once the read is over.
  auto s = std::make_unique<e2e::Session>(
      e2e::SessionOptions{.Argv = {QUIRVANE_PATH, "BIG"},
                          .Env = {{"SETTING", run.Dir()}},
                          .WorkDir = run.Dir()});
  ASSERT_TRUE(s->WaitForText("Reading")) << s->Dump();
  EXPECT_TRUE(s->WaitForText(run.RealPath("BIG.QVN"))) << s->Dump();
  EXPECT_TRUE(s->WaitForText("%")) << s->Dump();
  EXPECT_TRUE(s->WaitForText("Esc cancels")) << s->Dump();
  ASSERT_TRUE(s->Key("Esc"));
  ASSERT_TRUE(s->WaitForTextGone("Reading", Millis(30000))) << s->Dump();
  ASSERT_TRUE(s->WaitQuiet(Millis(100)));
  EXPECT_EQ(s->RowText(kTitleLine).find(' '), std::string::npos) << s->Dump();
  for (int line = kFirstLine; line <= LastLine(*s); ++line)
    EXPECT_EQ(Line(*s, line), "") << s->Dump();
  EXPECT_EQ(Where(*s, "Error").first, -1) << "no message\n" << s->Dump();
  EXPECT_EQ(std::filesystem::file_size(run.Path("BIG.QVN")), kSize);
  Quit(*s);
}

}  // namespace
