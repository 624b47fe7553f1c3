// The Add, Change and Delete dialogs and the Map list dialog as a user
// meets them: the real program in a pseudo terminal, rows typed into the
// dialogs, and the catalog window read back after each one closes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/quirvane_session.h"

namespace {

using e2e::Button;
using test::Cells;
using test::FocusedRow;
using test::QuirvaneRun;
using test::Row;
using test::Rows;
using test::Where;

// An entry dialog, 24 x 11, centred on the desktop of an 80 x 25 screen
// (lines 1 to 23).
constexpr int kDialogTop = 7;
constexpr int kDialogLeft = 28;
constexpr int kDialogWidth = 24;
constexpr int kDialogHeight = 11;
constexpr int kFileRow = kDialogTop + 2;
constexpr int kMapRow = kDialogTop + 4;
// The first text column of both input lines, after the left arrow cell.
constexpr int kLineText = kDialogLeft + 9;
// The OK button of the entry dialogs.
constexpr int kOkRow = kDialogTop + 8;
constexpr int kOkCol = kDialogLeft + 16;
// The Map list dialog, 40 x 15, centred; its first line.
constexpr int kMapListFirstLine = 6;
constexpr int kMapListText = 23;

constexpr const char* kMapFile =
    "A01 First map\r\nB07 Second map\r\nC12 Third map\r\n";

::testing::AssertionResult CursorAt(const e2e::Session& s, int row, int col) {
  const e2e::CursorInfo c = s.Cursor();
  if (c.Visible && c.Row == row && c.Col == col)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "cursor wanted at row " << row << " column " << col << "\n"
         << s.Dump();
}

class EntryDialogs : public ::testing::Test {
 protected:
  // Starts the program on CAT.QVN holding rows, with CAT.MAP holding
  // mapFile when it is given.
  void Start(std::initializer_list<std::string> rows,
             const char* mapFile = nullptr) {
    run_.Write("CAT.QVN", Rows(rows));
    if (mapFile != nullptr)
      run_.Write("CAT.MAP", mapFile);
    session_ = run_.Start({"CAT"});
    ASSERT_TRUE(s().WaitForTextOnRow(1, Title(false)));
  }

  // The window title: the catalog's full path, between "<" and ">" while
  // modified.
  std::string Title(bool modified) const {
    const std::string path =
        std::filesystem::canonical(run_.Dir()).string() + "/CAT.QVN";
    return modified ? " <" + path + "> " : " " + path + " ";
  }

  void OpenAdd() {
    ASSERT_TRUE(s().Key("Ins"));
    ASSERT_TRUE(s().WaitForTextOnRow(kDialogTop, " Add "));
  }

  // Types a file name and a map code into the Add dialog's lines and
  // presses Enter.
  void AddTyped(const std::string& file, const std::string& map) {
    OpenAdd();
    s().Type(file);
    s().Key("Tab");
    s().Type(map);
    s().Key("Enter");
  }

  // Waits for an error box holding lines, closes it with Enter and
  // expects the dialog back with the cursor in the line at row.
  void ExpectRefused(const std::vector<std::string>& lines, int row) {
    for (const std::string& line : lines)
      ASSERT_TRUE(s().WaitForText(line));
    EXPECT_NE(Where(s(), " Error ").first, -1) << s().Dump();
    s().Key("Enter");
    ASSERT_TRUE(s().WaitForTextGone(lines.front()));
    ASSERT_TRUE(s().WaitQuiet(e2e::Millis(100)));
    EXPECT_EQ(Where(s(), " Add ").first, kDialogTop) << s().Dump();
    EXPECT_TRUE(s().Cursor().Visible && s().Cursor().Row == row)
        << "the cursor wanted on row " << row << "\n"
        << s().Dump();
  }

  void CloseDialog(const std::string& title) {
    ASSERT_TRUE(s().WaitForTextOnRow(kDialogTop, title));
    ASSERT_TRUE(s().WaitQuiet(e2e::Millis(100)));
    s().Key("Esc");
    ASSERT_TRUE(s().WaitForTextGone(title));
  }

  // Ends the program, giving up the changes made.
  void QuitDiscarding() {
    ASSERT_TRUE(s().Key("Alt+x"));
    ASSERT_TRUE(s().WaitForText("Save changes?"));
    s().Key("n");
    EXPECT_EQ(s().WaitForExit(), e2e::ExitStatus::Exited(0));
  }

  e2e::Session& s() { return *session_; }

  QuirvaneRun run_;
  std::unique_ptr<e2e::Session> session_;
};

// The dialog as drawn: its frame and title, the labels, the rule that the
// framed field area draws across row 6, Cancel and OK with their shadows,
// and the ↓ button only when the map list has lines.
TEST_F(EntryDialogs, AddDialogLayoutWithAndWithoutTheMapListButton) {
  const std::vector<std::string> common = {
      "╔═[■]════ Add ═════════╗",  //
      "║                      ║",  //
      "║ File:                ║",  //
      "║                      ║",  //
      "",                          // the map line, below
      "",                          //
      "╟──────────────────────╢",  //
      "║                      ║",  //
      "║  Cancel  ▄   OK    ▄ ║",  //
      "║  ▀▀▀▀▀▀▀▀▀ ▀▀▀▀▀▀▀▀▀ ║",  //
      "╚══════════════════════╝",  //
  };
  const std::pair<std::string, std::string> plainMapRows = {
      "║ Map :                ║", "║                      ║"};
  const std::pair<std::string, std::string> buttonMapRows = {
      "║ Map :       ↓  ▄     ║", "║             ▀▀▀▀     ║"};
  struct Case {
    const char* what;
    const char* mapFile;  // null: no map list file
    std::pair<std::string, std::string> mapRows;
  };
  const std::vector<Case> cases = {
      {"no map list", nullptr, plainMapRows},
      {"an empty map list", "", plainMapRows},
      {"a map list with lines", kMapFile, buttonMapRows},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QuirvaneRun run;
    run.Write("CAT.QVN", Rows({Row("README", "TXT", "B07")}));
    if (c.mapFile != nullptr)
      run.Write("CAT.MAP", c.mapFile);
    auto s = run.Start({"CAT"});
    ASSERT_TRUE(s->Key("Ins"));
    ASSERT_TRUE(s->WaitForTextOnRow(kDialogTop, " Add "));
    ASSERT_TRUE(s->WaitQuiet(e2e::Millis(100)));
    std::vector<std::string> expected = common;
    expected[4] = c.mapRows.first;
    expected[5] = c.mapRows.second;
    for (int i = 0; i < kDialogHeight; ++i) {
      EXPECT_EQ(Cells(*s, kDialogTop + i, kDialogLeft, kDialogWidth),
                expected[static_cast<size_t>(i)])
          << "dialog row " << i << "\n"
          << s->Dump();
    }
    // The file name line has the focus.
    EXPECT_TRUE(CursorAt(*s, kFileRow, kLineText));
    s->Key("Esc");
    ASSERT_TRUE(s->WaitForTextGone(" Add "));
    test::Quit(*s);
  }
}

TEST_F(EntryDialogs, TypedFileNamesAreUpperCasedAndForbiddenKeysIgnored) {
  Start({Row("NOTES", "TXT", "Z99")});
  OpenAdd();
  s().Type("readme.txt");
  ASSERT_TRUE(s().WaitForTextOnRow(kFileRow, "README.TXT"));
  EXPECT_EQ(Cells(s(), kFileRow, kLineText, 12), "README.TXT  ");
  s().Key("Ctrl+y");
  ASSERT_TRUE(s().WaitForTextGone("README.TXT"));
  // A space, *, ?, a comma, a backslash and é (a byte above 127 in the
  // code page) between letters: only the letters arrive.
  s().Type("a b*c?d,e\\fég");
  ASSERT_TRUE(s().WaitForTextOnRow(kFileRow, "ABCDEFG"));
  ASSERT_TRUE(s().WaitQuiet(e2e::Millis(100)));
  EXPECT_EQ(Cells(s(), kFileRow, kLineText, 12), "ABCDEFG     ");
  EXPECT_TRUE(CursorAt(s(), kFileRow, kLineText + 7));
  CloseDialog(" Add ");
  test::Quit(s());
}

TEST_F(EntryDialogs, FileNamesAreCheckedWhenOkIsPressed) {
  struct Case {
    std::string typed;
    std::string row;  // empty: refused
  };
  const std::vector<Case> cases = {
      {"README.", Row("README", "", "B07")},
      {"ABCDEFGH.TXT", Row("ABCDEFGH", "TXT", "B07")},
      {".TXT", ""},
      {"A.B.C", ""},
      {"ABCDEFGHI", ""},
  };
  Start({Row("NOTES", "TXT", "Z99")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    AddTyped(c.typed, "B07");
    if (c.row.empty()) {
      ExpectRefused({"Invalid filename", "Need \"filename[.ext]\""}, kFileRow);
      EXPECT_NE(e2e::ColumnOf(s().RowText(kFileRow), c.typed), -1)
          << "the text stays as typed\n"
          << s().Dump();
      CloseDialog(" Add ");
    } else {
      ASSERT_TRUE(s().WaitForTextGone(" Add "));
      ASSERT_TRUE(s().WaitForText(c.row));
      EXPECT_EQ(FocusedRow(s()), c.row);
    }
  }
  // Two rows added, no more.
  EXPECT_EQ(Cells(s(), 2, 1, 16), Row("ABCDEFGH", "TXT", "B07"));
  EXPECT_EQ(Cells(s(), 3, 1, 16), Row("NOTES", "TXT", "Z99"));
  EXPECT_EQ(Cells(s(), 4, 1, 16), Row("README", "", "B07"));
  EXPECT_EQ(Cells(s(), 5, 1, 16), std::string(16, ' '));
  QuitDiscarding();
}

// Map codes typed with no map list must fit the picture once normalised;
// with a map list they must be listed.
TEST_F(EntryDialogs, MapCodesAreCheckedWhenOkIsPressed) {
  struct Case {
    std::string typed;
    std::string code;  // as the row holds it; empty: refused
  };
  struct Setting {
    const char* what;
    const char* mapFile;
    std::vector<std::string> message;
    std::vector<Case> cases;
  };
  const std::vector<Setting> settings = {
      {"no map list",
       nullptr,
       {"Invalid Map", "Need picture \"an[n]\"", "where a = letter, n = digit"},
       {{"b7", "B07"},
        {"B07", "B07"},
        {" b7", "B07"},  // the blank is trimmed before the test
        {"B", ""},
        {"7B", ""},
        {"BB7", ""},
        {"", ""}}},
      {"a map list",
       kMapFile,
       {"Invalid Map", "Click \"↓\" button for list"},
       {{"b7", "B07 Second map"},
        {"c12", "C12 Third map"},
        {"Q12", ""},  // well formed but not listed
        {"B", ""}}},
  };
  for (const Setting& setting : settings) {
    SCOPED_TRACE(setting.what);
    QuirvaneRun run;
    run.Write("CAT.QVN", Rows({Row("NOTES", "TXT", "Z99")}));
    if (setting.mapFile != nullptr)
      run.Write("CAT.MAP", setting.mapFile);
    session_ = run.Start({"CAT"});
    int n = 0;
    for (const Case& c : setting.cases) {
      SCOPED_TRACE("\"" + c.typed + "\"");
      const std::string name = "M" + std::to_string(++n);
      AddTyped(name, c.typed);
      if (c.code.empty()) {
        ExpectRefused(setting.message, kMapRow);
        CloseDialog(" Add ");
      } else {
        ASSERT_TRUE(s().WaitForTextGone(" Add "));
        ASSERT_TRUE(s().WaitForText(Row(name, "", c.code)));
      }
    }
    QuitDiscarding();
  }
}

// The map line is validated before the file name line: both empty give
// the map message first.
TEST_F(EntryDialogs, OkWithBothLinesEmptyComplainsAboutTheMapFirst) {
  Start({Row("NOTES", "TXT", "Z99")});
  OpenAdd();
  s().Key("Enter");
  ExpectRefused({"Invalid Map", "Need picture \"an[n]\""}, kMapRow);
  EXPECT_TRUE(CursorAt(s(), kMapRow, kLineText));
  s().Type("b7");
  s().Key("Enter");
  ExpectRefused({"Invalid filename"}, kFileRow);
  EXPECT_TRUE(CursorAt(s(), kFileRow, kLineText));
  CloseDialog(" Add ");
  EXPECT_TRUE(s().WaitForTextOnRow(1, Title(false)));
  test::Quit(s());
}

TEST_F(EntryDialogs, AddOnAnEmptyCatalogMarksTheNamelessTitle) {
  session_ = run_.Start();
  ASSERT_TRUE(s().WaitQuiet(e2e::Millis(100)));
  EXPECT_EQ(e2e::ColumnOf(s().RowText(1), "<>"), -1);
  OpenAdd();
  ASSERT_TRUE(s().WaitQuiet(e2e::Millis(100)));
  EXPECT_EQ(Cells(s(), kFileRow, kLineText, 12), std::string(12, ' '));
  EXPECT_EQ(Cells(s(), kMapRow, kLineText, 3), "   ");
  s().Type("readme.txt");
  s().Key("Tab");
  s().Type("b7");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone(" Add "));
  ASSERT_TRUE(s().WaitForTextOnRow(2, Row("README", "TXT", "B07")));
  EXPECT_TRUE(s().WaitForTextOnRow(1, " <> "));
  EXPECT_EQ(FocusedRow(s()), Row("README", "TXT", "B07"));
  QuitDiscarding();
}

// A row without extension opens as "README." and, left as it is, changes
// nothing, however the Change dialog was opened.
TEST_F(EntryDialogs, ChangeLeftAsItIsMarksNothing) {
  const std::string readme = Row("README", "", "B07");
  Start({Row("NOTES", "TXT", "Z99"), readme});
  ASSERT_TRUE(s().WaitForTextOnRow(3, readme));
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"Enter", [&] { s().Key("Enter"); }},
      {"double click", [&] { s().DoubleClick(Button::kLeft, 3, 4); }},
      {"Edit/Change",
       [&] {
         s().Key("Alt+e");
         ASSERT_TRUE(s().WaitForText("Enter"));
         s().Key("c");
       }},
  };
  s().Key("Down");
  for (const auto& [what, open] : ways) {
    SCOPED_TRACE(what);
    open();
    ASSERT_TRUE(s().WaitForTextOnRow(kDialogTop, " Change "));
    ASSERT_TRUE(s().WaitForTextOnRow(kFileRow, "README."));
    EXPECT_EQ(Cells(s(), kFileRow, kLineText, 12), "README.     ");
    s().Key("Enter");
    ASSERT_TRUE(s().WaitForTextGone(" Change "));
    ASSERT_TRUE(s().WaitQuiet(e2e::Millis(100)));
    EXPECT_TRUE(s().WaitForTextOnRow(1, Title(false)));
    EXPECT_EQ(FocusedRow(s()), readme);
  }
  test::Quit(s());
}

// The row rebuilt from a row in lower case differs from it, so OK alone
// changes the catalog.
TEST_F(EntryDialogs, ChangeOfARowReadInLowerCaseMarksTheCatalog) {
  Start({"readme   txt b07"});
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextOnRow(kDialogTop, " Change "));
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone(" Change "));
  ASSERT_TRUE(s().WaitForTextOnRow(2, Row("README", "TXT", "B07")));
  EXPECT_TRUE(s().WaitForTextOnRow(1, Title(true)));
  QuitDiscarding();
}

// A name another row has is refused, and the entry comes back as typed,
// to be put right; Esc there leaves the rows as they were.
TEST_F(EntryDialogs, ARepeatedNameGivesTheEntryBackToPutRight) {
  const std::string notes = Row("NOTES", "TXT", "Z99");
  const std::string readme = Row("README", "TXT", "B07");
  Start({notes, readme});
  const auto refused = [&](const std::string& row, const char* dialog,
                           const std::string& typed) {
    ASSERT_TRUE(s().WaitForText("Cannot add \"" + row + "\","));
    EXPECT_TRUE(s().WaitForText("duplicate filename."));
    EXPECT_NE(Where(s(), " Information ").first, -1) << s().Dump();
    s().Key("Enter");
    ASSERT_TRUE(s().WaitForTextGone("duplicate filename."));
    ASSERT_TRUE(s().WaitForTextOnRow(kDialogTop, dialog));
    ASSERT_TRUE(s().WaitQuiet(e2e::Millis(100)));
    EXPECT_EQ(Cells(s(), kFileRow, kLineText, typed.size()), typed)
        << s().Dump();
  };

  // Change: Esc after the entry came back.
  s().Key("Down");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextOnRow(kDialogTop, " Change "));
  s().Key("Ctrl+y");
  s().Type("notes.txt");
  s().Key("Enter");
  refused(Row("NOTES", "TXT", "B07"), " Change ", "NOTES.TXT");
  s().Key("Esc");
  ASSERT_TRUE(s().WaitForTextGone(" Change "));
  ASSERT_TRUE(s().WaitQuiet(e2e::Millis(100)));
  EXPECT_EQ(Cells(s(), 2, 1, 16), notes);
  EXPECT_EQ(Cells(s(), 3, 1, 16), readme);
  EXPECT_EQ(FocusedRow(s()), readme);
  EXPECT_TRUE(s().WaitForTextOnRow(1, Title(false)));

  // Change: the name put right.
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextOnRow(kDialogTop, " Change "));
  s().Key("Ctrl+y");
  s().Type("notes.txt");
  s().Key("Enter");
  refused(Row("NOTES", "TXT", "B07"), " Change ", "NOTES.TXT");
  s().Key("Ctrl+y");
  s().Type("other.txt");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone(" Change "));
  EXPECT_TRUE(s().WaitForTextOnRow(3, Row("OTHER", "TXT", "B07")));
  EXPECT_TRUE(s().WaitForTextOnRow(1, Title(true)));

  // Add: the map code typed stays too.
  AddTyped("notes.txt", "c12");
  refused(Row("NOTES", "TXT", "C12"), " Add ", "NOTES.TXT");
  EXPECT_EQ(Cells(s(), kMapRow, kLineText, 3), "C12") << s().Dump();
  s().Key("Ctrl+y");
  s().Type("new.txt");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone(" Add "));
  EXPECT_TRUE(s().WaitForText(Row("NEW", "TXT", "C12")));
  EXPECT_TRUE(s().WaitForText(notes));
  QuitDiscarding();
}

TEST_F(EntryDialogs, DeleteOfTheLastRowAndOfTheOnlyRow) {
  const std::string a = Row("A", "TXT", "A01");
  const std::string b = Row("B", "TXT", "B07");
  const std::string c = Row("C", "TXT", "C12");
  Start({a, b, c});
  // The Delete dialog shows the row; Esc keeps it.
  s().Key("End");
  s().Key("Del");
  ASSERT_TRUE(s().WaitForTextOnRow(kDialogTop, " Delete "));
  ASSERT_TRUE(s().WaitForTextOnRow(kFileRow, "File: C.TXT"));
  EXPECT_TRUE(s().WaitForTextOnRow(kMapRow, "Map : C12"));
  s().Key("Esc");
  ASSERT_TRUE(s().WaitForTextGone(" Delete "));
  EXPECT_TRUE(s().WaitForTextOnRow(4, c));
  // OK, focused, deletes it: the new last row takes the focus.
  s().Key("Del");
  ASSERT_TRUE(s().WaitForTextOnRow(kDialogTop, " Delete "));
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone(c));
  ASSERT_TRUE(s().WaitForTextOnRow(1, Title(true)));
  EXPECT_EQ(FocusedRow(s()), b);
  // B is the last row again; then A is the only one.
  for (const std::string& row : {b, a}) {
    s().Key("Del");
    ASSERT_TRUE(s().WaitForTextOnRow(kDialogTop, " Delete "));
    s().Key("Enter");
    ASSERT_TRUE(s().WaitForTextGone(row));
  }
  EXPECT_EQ(FocusedRow(s()), "");
  // With no row left Change, Delete and Find open nothing.
  for (const char* key : {"Enter", "Del", "Ctrl+f"}) {
    SCOPED_TRACE(key);
    s().Key(key);
    ASSERT_TRUE(s().WaitQuiet(e2e::Millis(200)));
    EXPECT_EQ(Where(s(), "╔═[■]", 2).first, -1) << s().Dump();
  }
  QuitDiscarding();
}

// A line chosen in the Map list dialog, however it is chosen, puts its
// code into the map line in place of the one typed; Esc leaves the line as
// it was.
TEST_F(EntryDialogs, TheMapListButtonPicksACode) {
  struct Case {
    const char* how;
    std::function<void(e2e::Session&)> choose;
    std::string code;
  };
  const std::vector<Case> cases = {
      {"OK",
       [](e2e::Session& s) {
         s.Key("Down");
         const auto [row, col] = Where(s, " OK ", kMapListFirstLine);
         ASSERT_GE(row, 0) << s.Dump();
         s.Click(Button::kLeft, row, col + 2);
       },
       "B07"},
      {"Enter",
       [](e2e::Session& s) {
         s.Key("Down");
         s.Key("Enter");
       },
       "B07"},
      {"keypad Enter",
       [](e2e::Session& s) {
         // Keypad Enter is a key of its own only in application keypad
         // mode.
         ASSERT_TRUE(s.Modes().AppKeypad());
         s.Key("Down");
         s.Key("KPEnter");
       },
       "B07"},
      {"double click",
       [](e2e::Session& s) {
         s.DoubleClick(Button::kLeft, kMapListFirstLine + 1, kMapListText + 2);
       },
       "B07"},
      {"Space",
       [](e2e::Session& s) {
         s.Key("Down");
         s.Key("Space");
       },
       "B07"},
      {"Esc",
       [](e2e::Session& s) {
         s.Key("Down");
         s.Key("Esc");
       },
       "C12"},
  };
  Start({Row("NOTES", "TXT", "Z99")}, kMapFile);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const std::string name = "P" + std::to_string(++n);
    OpenAdd();
    s().Type(name);
    s().Key("Tab");
    s().Type("c12");
    const auto [row, col] = Where(s(), "↓", kDialogTop);
    ASSERT_EQ(row, kMapRow) << s().Dump();
    s().Click(Button::kLeft, row, col);
    ASSERT_TRUE(s().WaitForText(" Map list "));
    // Every line of the list, the first one focused.
    ASSERT_TRUE(s().WaitForTextOnRow(kMapListFirstLine + 2, "C12 Third map"));
    EXPECT_EQ(e2e::ColumnOf(s().RowText(kMapListFirstLine), "A01 First map"),
              kMapListText);
    EXPECT_EQ(
        e2e::ColumnOf(s().RowText(kMapListFirstLine + 1), "B07 Second map"),
        kMapListText);
    EXPECT_NE(s().CellAt(kMapListFirstLine, kMapListText).Bg.Index,
              s().CellAt(kMapListFirstLine + 1, kMapListText).Bg.Index);
    c.choose(s());
    ASSERT_TRUE(s().WaitForTextGone(" Map list "));
    ASSERT_TRUE(s().WaitForTextOnRow(kDialogTop, " Add "));
    s().Click(Button::kLeft, kOkRow, kOkCol);
    ASSERT_TRUE(s().WaitForTextGone(" Add "));
    const std::string description =
        c.code == "B07" ? " Second map" : " Third map";
    EXPECT_TRUE(s().WaitForText(Row(name, "", c.code) + description));
  }
  QuitDiscarding();
}

// A code of three characters fits the three cells of the map line: the
// line shows it whole, whether the Change dialog brings it or the Map list
// dialog puts it there.
TEST_F(EntryDialogs, TheMapLineShowsAWholeCode) {
  Start({Row("README", "TXT", "B07")}, kMapFile);
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextOnRow(kDialogTop, " Change "));
  ASSERT_TRUE(s().WaitForTextOnRow(kFileRow, "README.TXT"));
  ASSERT_TRUE(s().WaitQuiet(e2e::Millis(100)));
  EXPECT_EQ(Cells(s(), kMapRow, kLineText - 1, 5), " B07 ") << s().Dump();
  const auto [row, col] = Where(s(), "↓", kDialogTop);
  ASSERT_EQ(row, kMapRow) << s().Dump();
  s().Click(Button::kLeft, row, col);
  ASSERT_TRUE(s().WaitForText(" Map list "));
  s().Key("Down");
  s().Key("Down");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone(" Map list "));
  ASSERT_TRUE(s().WaitQuiet(e2e::Millis(100)));
  EXPECT_EQ(Cells(s(), kMapRow, kLineText - 1, 5), " C12 ") << s().Dump();
  CloseDialog(" Change ");
  test::Quit(s());
}

}  // namespace
