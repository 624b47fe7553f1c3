// Find and Find again as a user meets them: the real program in a pseudo
// terminal, the Find file and Find map dialogs typed into, and the focused
// row of the catalog window read back after each search.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/quirvane_session.h"
#include "support/shown_colours.h"

namespace {

using e2e::Button;
using test::Cells;
using test::FocusedRow;
using test::QuirvaneRun;
using test::Row;
using test::Rows;
using test::Where;

// The Find dialogs, 24 x 8, centred on the desktop of an 80 x 25 screen;
// the row of their one input line.
constexpr int kFindTop = 8;
constexpr int kFindLeft = 28;
constexpr int kFindWidth = 24;
constexpr int kFindLineRow = kFindTop + 2;

// The top line of the Map list dialog, 40 x 15, centred.
constexpr int kMapListTop = 5;

constexpr const char* kMapFile =
    "A01 First map\r\nB07 Second map\r\nC12 Third map\r\n";

const std::string kFooTxt = Row("FOO", "TXT", "B07");
const std::string kFoobarDoc = Row("FOOBAR", "DOC", "A01");
const std::string kGooC = Row("GOO", "C", "B07");

std::string FileMessage(const std::string& text) {
  return "No files matching \"" + text + "\" found starting at current row";
}

std::string MapMessage(const std::string& text) {
  return "No files with map \"" + text + "\" found starting at current row";
}

class Search : public ::testing::Test {
 protected:
  // Starts the program on CAT.QVN holding rows, with CAT.MAP holding
  // mapFile when it is given.
  void Start(std::initializer_list<std::string> rows,
             const char* mapFile = nullptr) {
    run_.Write("CAT.QVN", Rows(rows));
    if (mapFile != nullptr)
      run_.Write("CAT.MAP", mapFile);
    session_ = run_.Start({"CAT"});
    ASSERT_TRUE(s().WaitForText("CAT.QVN"));
    ASSERT_TRUE(s().WaitForTextOnRow(2, *rows.begin()));
  }

  // Waits for the window to settle with row focused.
  ::testing::AssertionResult Focused(const std::string& row) {
    for (int tries = 0; tries < 50; ++tries) {
      if (!s().WaitQuiet(e2e::Millis(100)))
        return ::testing::AssertionFailure() << "the screen never settled";
      if (FocusedRow(s()) == row)
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "focused \"" << FocusedRow(s())
                                         << "\", wanted \"" << row << "\"\n"
                                         << s().Dump();
  }

  // Opens the Find dialog of the order shown, types text and presses
  // Enter.
  void Find(const std::string& text) {
    ASSERT_TRUE(s().Key("Ctrl+f"));
    ASSERT_TRUE(s().WaitForTextOnRow(kFindTop, "Find "));
    s().Type(text);
    s().Key("Enter");
    ASSERT_TRUE(s().WaitForTextGone(" Find "));
  }

  // Find again, expecting the message box with message; it is closed, and
  // the focus has not moved from row.
  void ExpectNoneLeft(const std::string& message, const std::string& row) {
    s().Key("Ctrl+a");
    ASSERT_TRUE(s().WaitForText(message));
    EXPECT_NE(Where(s(), " Information ").first, -1) << s().Dump();
    s().Key("Enter");
    ASSERT_TRUE(s().WaitForTextGone(message));
    EXPECT_TRUE(Focused(row));
  }

  // Find again does nothing at all: no box, no move.
  void ExpectFindAgainIgnored(const std::string& row) {
    s().Key("Ctrl+a");
    ASSERT_TRUE(s().WaitQuiet(e2e::Millis(300)));
    EXPECT_EQ(Where(s(), "No files").first, -1) << s().Dump();
    EXPECT_TRUE(Focused(row));
  }

  // The colour of the Search menu's "Find again" item: grey (8, as the
  // terminal shows it) while it is disabled, 0 (black) while it is
  // enabled.
  int FindAgainColour() {
    s().Key("Alt+s");
    EXPECT_TRUE(s().WaitForText("Find again"));
    const auto [row, col] = Where(s(), "Find again");
    const int colour = s().CellAt(row, col + 1).Fg.Index.value_or(-1);
    s().Key("Esc");
    EXPECT_TRUE(s().WaitForTextGone("Find again"));
    return colour;
  }

  void MapOrder() {
    s().Key("Ctrl+m");
    ASSERT_TRUE(s().WaitQuiet(e2e::Millis(100)));
  }

  e2e::Session& s() { return *session_; }

  QuirvaneRun run_;
  std::unique_ptr<e2e::Session> session_;
};

TEST_F(Search, FindAndFindAgainByFileName) {
  Start({kFooTxt, kFoobarDoc, kGooC});
  ASSERT_TRUE(Focused(kFooTxt));
  Find("FOO");
  EXPECT_TRUE(Focused(kFooTxt));
  s().Key("Ctrl+a");
  EXPECT_TRUE(Focused(kFoobarDoc));
  ExpectNoneLeft(FileMessage("FOO"), kFoobarDoc);
  // On the last row the message comes at once: nothing wraps to the top.
  s().Key("End");
  ASSERT_TRUE(Focused(kGooC));
  ExpectNoneLeft(FileMessage("FOO"), kGooC);
  test::Quit(s());
}

// Find lands on the row with the name, or on the one that would follow
// it in file-name order, or on the last row.
TEST_F(Search, FindLandsWhereTheNameWouldStand) {
  const std::string fooDoc = Row("FOO", "DOC", "C12");
  struct Case {
    std::string typed;
    std::string row;
    const char* from;  // the key that moves the focus away first
  };
  const std::vector<Case> cases = {
      {"FOO", fooDoc, "End"},       {"foo.txt", kFooTxt, "Home"},
      {"FOOA", kFoobarDoc, "Home"}, {"FOOBAR.DOC", kFoobarDoc, "End"},
      {"A", fooDoc, "End"},         {"GOO", kGooC, "Home"},
      {"ZZZ", kGooC, "Home"},
  };
  Start({fooDoc, kFooTxt, kFoobarDoc, kGooC});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    s().Key(c.from);
    ASSERT_TRUE(Focused(std::string(c.from) == "Home" ? fooDoc : kGooC));
    Find(c.typed);
    EXPECT_TRUE(Focused(c.row));
  }
  test::Quit(s());
}

// Find again compares the normal form of the remembered text, so that it
// finds the rows Find lands on: a name with part of its extension, or a
// map code of one digit.
TEST_F(Search, FindAgainFindsWhatFindLandsOn) {
  const std::string fooDoc = Row("FOO", "DOC", "C12");
  Start({fooDoc, kFooTxt, kFoobarDoc, kGooC});
  Find("FOO.T");
  ASSERT_TRUE(Focused(kFooTxt));
  s().Key("Home");
  ASSERT_TRUE(Focused(fooDoc));
  s().Key("Ctrl+a");
  EXPECT_TRUE(Focused(kFooTxt));
  ExpectNoneLeft(FileMessage("FOO.T"), kFooTxt);
  test::Quit(s());
}

TEST_F(Search, FindAndFindAgainByMapCode) {
  const std::string a = Row("A", "TXT", "B07");
  const std::string b = Row("B", "TXT", "A01");
  const std::string c = Row("C", "TXT", "B07");
  const std::string d = Row("D", "TXT", "B07");
  const std::string e = Row("E", "TXT", "C12");
  Start({a, b, c, d, e});
  MapOrder();
  // The map order: B (A01), A, C, D (B07), E (C12).
  ASSERT_TRUE(s().WaitForTextOnRow(2, b));
  ASSERT_TRUE(Focused(b));
  for (const std::string typed : {"B7", "B07"}) {
    SCOPED_TRACE(typed);
    s().Key("Home");
    ASSERT_TRUE(Focused(b));
    Find(typed);
    EXPECT_TRUE(Focused(a));
    s().Key("Ctrl+a");
    EXPECT_TRUE(Focused(c));
    s().Key("Ctrl+a");
    EXPECT_TRUE(Focused(d));
    ExpectNoneLeft(MapMessage(typed), d);
  }
  // A code after every row's lands on the last row.
  s().Key("Home");
  Find("Z99");
  EXPECT_TRUE(Focused(e));
  ExpectNoneLeft(MapMessage("Z99"), e);
  test::Quit(s());
}

// The Find map dialog tests the picture only: a code of the right form
// that the map list lacks is searched for, and a wrong one gets the
// picture message even though the catalog has a map list.
TEST_F(Search, FindMapChecksThePictureOnly) {
  const std::string b07 = Row("A", "TXT", "B07") + " Second map";
  const std::string c12 = Row("B", "TXT", "C12") + " Third map";
  Start({Row("A", "TXT", "B07"), Row("B", "TXT", "C12")}, kMapFile);
  MapOrder();
  for (const std::string bad : {"B", "7B", ""}) {
    SCOPED_TRACE("\"" + bad + "\"");
    s().Key("Ctrl+f");
    ASSERT_TRUE(s().WaitForTextOnRow(kFindTop, " Find map "));
    s().Type(bad);
    s().Key("Enter");
    ASSERT_TRUE(s().WaitForText("Need picture \"an[n]\""));
    EXPECT_TRUE(s().WaitForText("where a = letter, n = digit"));
    EXPECT_TRUE(s().WaitForText("Invalid Map"));
    s().Key("Enter");
    ASSERT_TRUE(s().WaitForTextGone("Invalid Map"));
    EXPECT_TRUE(s().WaitForTextOnRow(kFindTop, " Find map "));
    s().Key("Esc");
    ASSERT_TRUE(s().WaitForTextGone(" Find map "));
  }
  Find("b08");
  EXPECT_TRUE(Focused(Row("B", "TXT", "C12")));
  EXPECT_TRUE(s().WaitForText(c12));
  // The ↓ button offers the map list: Enter on its second line picks B07.
  s().Key("Ctrl+f");
  ASSERT_TRUE(s().WaitForTextOnRow(kFindTop, " Find map "));
  const auto [row, col] = Where(s(), "↓", kFindTop);
  ASSERT_EQ(row, kFindLineRow) << s().Dump();
  s().Click(Button::kLeft, row, col);
  ASSERT_TRUE(s().WaitForText(" Map list "));
  ASSERT_TRUE(s().WaitForText("C12 Third map"));
  s().Key("Down");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone(" Map list "));
  ASSERT_TRUE(s().WaitForTextOnRow(kFindTop, " Find map "));
  s().Key("Alt+k");
  ASSERT_TRUE(s().WaitForTextGone(" Find map "));
  EXPECT_TRUE(Focused(Row("A", "TXT", "B07")));
  EXPECT_TRUE(s().WaitForText(b07));
  test::Quit(s());
}

TEST_F(Search, FindFileRefusesWhatNoRowCanHold) {
  Start({kFooTxt, kFoobarDoc, kGooC});
  s().Key("End");
  ASSERT_TRUE(Focused(kGooC));
  s().Key("Ctrl+f");
  ASSERT_TRUE(s().WaitForTextOnRow(kFindLineRow, "File:"));
  for (const std::string bad : {"FOO.TEXT", ".TXT"}) {
    SCOPED_TRACE(bad);
    s().Key("Ctrl+y");
    s().Type(bad);
    s().Key("Enter");
    ASSERT_TRUE(s().WaitForText("Invalid filename"));
    EXPECT_TRUE(s().WaitForText("Need \"filename[.ext]\""));
    s().Key("Enter");
    ASSERT_TRUE(s().WaitForTextGone("Invalid filename"));
    EXPECT_TRUE(s().WaitForTextOnRow(kFindLineRow, "File:"));
    EXPECT_TRUE(s().WaitForTextOnRow(kFindLineRow, bad));
  }
  s().Key("Esc");
  ASSERT_TRUE(s().WaitForTextGone(" Find "));
  EXPECT_TRUE(Focused(kGooC));
  // Nothing was remembered: Find again is still off.
  ExpectFindAgainIgnored(kGooC);
  test::Quit(s());
}

// A click on the label of a Find dialog puts the cursor into its line.
TEST_F(Search, ClickingTheLabelFocusesTheLine) {
  Start({kFooTxt, kFoobarDoc, kGooC});
  for (const std::string label : {"File:", "Map:"}) {
    SCOPED_TRACE(label);
    if (label == "Map:")
      MapOrder();
    s().Key("Ctrl+f");
    ASSERT_TRUE(s().WaitForTextOnRow(kFindTop, "Find "));
    const auto [row, col] = Where(s(), label, kFindTop);
    ASSERT_EQ(row, kFindLineRow) << s().Dump();
    const e2e::CursorInfo inLine = s().Cursor();
    ASSERT_TRUE(inLine.Visible);
    // Tab to Cancel: the cursor leaves the line.
    s().Key("Tab");
    ASSERT_TRUE(s().WaitQuiet(e2e::Millis(100)));
    ASSERT_FALSE(s().Cursor().Visible && s().Cursor().Row == row);
    s().Click(Button::kLeft, row, col + 1);
    ASSERT_TRUE(s().WaitQuiet(e2e::Millis(100)));
    EXPECT_TRUE(s().Cursor().Visible);
    EXPECT_EQ(s().Cursor().Row, inLine.Row);
    EXPECT_EQ(s().Cursor().Col, inLine.Col);
    s().Type("g");
    EXPECT_TRUE(s().WaitForTextOnRow(row, label + "  G"));
    s().Key("Esc");
    ASSERT_TRUE(s().WaitForTextGone(" Find "));
  }
  test::Quit(s());
}

// Both dialogs as drawn, 24 x 8 and centred: the title, the label before
// the line, the ↓ button of the Find map dialog when the map list has
// lines, Cancel and OK; no framed area.
TEST_F(Search, FindDialogsLayout) {
  Start({kFooTxt, kFoobarDoc, kGooC}, kMapFile);
  const std::vector<std::string> findFile = {
      "╔═[■]═ Find file ══════╗",  //
      "║                      ║",  //
      "║ File:                ║",  //
      "║                      ║",  //
      "║                      ║",  //
      "║  Cancel  ▄   OK    ▄ ║",  //
      "║  ▀▀▀▀▀▀▀▀▀ ▀▀▀▀▀▀▀▀▀ ║",  //
      "╚══════════════════════╝",  //
  };
  const std::vector<std::string> findMap = {
      "╔═[■]══ Find map ══════╗",  //
      "║                      ║",  //
      "║ Map:       ↓  ▄      ║",  //
      "║            ▀▀▀▀      ║",  //
      "║                      ║",  //
      "║  Cancel  ▄   OK    ▄ ║",  //
      "║  ▀▀▀▀▀▀▀▀▀ ▀▀▀▀▀▀▀▀▀ ║",  //
      "╚══════════════════════╝",  //
  };
  for (const auto* picture : {&findFile, &findMap}) {
    if (picture == &findMap)
      MapOrder();
    s().Key("Ctrl+f");
    ASSERT_TRUE(s().WaitForTextOnRow(kFindTop, "Find "));
    ASSERT_TRUE(s().WaitQuiet(e2e::Millis(100)));
    for (int i = 0; i < static_cast<int>(picture->size()); ++i) {
      EXPECT_EQ(Cells(s(), kFindTop + i, kFindLeft, kFindWidth),
                (*picture)[static_cast<size_t>(i)])
          << "dialog row " << i << "\n"
          << s().Dump();
    }
    s().Key("Esc");
    ASSERT_TRUE(s().WaitForTextGone(" Find "));
  }
  test::Quit(s());
}

// Cancel keeps both the remembered text and the focus.
TEST_F(Search, CancelKeepsThePreviousSearch) {
  Start({kFooTxt, kFoobarDoc, kGooC});
  Find("FOO");
  s().Key("Ctrl+a");
  ASSERT_TRUE(Focused(kFoobarDoc));
  s().Key("Ctrl+f");
  ASSERT_TRUE(s().WaitForTextOnRow(kFindLineRow, "File:"));
  s().Type("GOO");
  s().Key("Esc");
  ASSERT_TRUE(s().WaitForTextGone(" Find "));
  EXPECT_TRUE(Focused(kFoobarDoc));
  // Still FOO: GOO.C does not begin with it.
  ExpectNoneLeft(FileMessage("FOO"), kFoobarDoc);
  test::Quit(s());
}

// Each order keeps its own text through order switches; opening a
// catalog forgets both.
TEST_F(Search, RememberedTextsOutliveOrderSwitchesButNotOpen) {
  Start({kFooTxt, kFoobarDoc, kGooC});
  Find("FOO");
  MapOrder();
  // The map order: FOOBAR.DOC (A01), FOO.TXT, GOO.C (B07).
  ASSERT_TRUE(s().WaitForTextOnRow(2, kFoobarDoc));
  Find("B07");
  ASSERT_TRUE(Focused(kFooTxt));
  s().Key("Ctrl+n");
  ASSERT_TRUE(s().WaitForTextOnRow(2, kFooTxt));
  ASSERT_TRUE(Focused(kFooTxt));
  s().Key("Ctrl+a");
  EXPECT_TRUE(Focused(kFoobarDoc));
  MapOrder();
  ASSERT_TRUE(s().WaitForTextOnRow(2, kFoobarDoc));
  ASSERT_TRUE(Focused(kFoobarDoc));
  s().Key("Ctrl+a");
  EXPECT_TRUE(Focused(kFooTxt));
  // File/Open reads the catalog again, in file-name order.
  s().Key("F3");
  ASSERT_TRUE(s().WaitForText(" Open File "));
  s().Type("CAT.QVN");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone(" Open File "));
  ASSERT_TRUE(s().WaitForTextOnRow(2, kFooTxt));
  ExpectFindAgainIgnored(kFooTxt);
  MapOrder();
  ASSERT_TRUE(s().WaitForTextOnRow(2, kFoobarDoc));
  ExpectFindAgainIgnored(kFoobarDoc);
  test::Quit(s());
}

TEST_F(Search, FindAgainIsGreyWhileTheOrderShownHasNoText) {
  Start({kFooTxt, kFoobarDoc, kGooC});
  EXPECT_EQ(FindAgainColour(), test::ShownColour(8));
  Find("FOO");
  EXPECT_EQ(FindAgainColour(), 0);
  MapOrder();
  EXPECT_EQ(FindAgainColour(), test::ShownColour(8));
  Find("B07");
  EXPECT_EQ(FindAgainColour(), 0);
  s().Key("Ctrl+n");
  EXPECT_EQ(FindAgainColour(), 0);
  test::Quit(s());
}

// A Find that lands past the text asked for says so on the status line,
// until the next key.
TEST_F(Search, AMissedFindIsToldUntilTheNextKey) {
  Start({kFooTxt, kFoobarDoc, kGooC});
  Find("FOOZ");
  EXPECT_TRUE(Focused(kGooC));
  ASSERT_TRUE(s().WaitForTextOnRow(24, "No row begins with \"FOOZ\""));
  s().Key("Up");
  EXPECT_TRUE(s().WaitForTextGone("No row begins"));
  Find("GOO");
  EXPECT_TRUE(Focused(kGooC));
  EXPECT_EQ(Where(s(), "No row begins").first, -1) << s().Dump();
  test::Quit(s());
}

// Find again and Map list belong to the window in front, also after Save
// all, which every window answers and draws itself for.
TEST_F(Search, TheFrontWindowKeepsItsCommandsThroughSaveAll) {
  run_.Write("OTHER.QVN", Rows({kGooC}));
  run_.Write("CAT.QVN", Rows({kFooTxt, kFoobarDoc, kGooC}));
  run_.Write("CAT.MAP", kMapFile);
  session_ = run_.Start({"OTHER", "CAT"});
  ASSERT_TRUE(s().WaitForText("CAT.QVN"));
  ASSERT_TRUE(s().WaitForText(kFooTxt));
  Find("FOO");
  s().Key("Alt+f");
  ASSERT_TRUE(s().WaitForText("Save all"));
  s().Key("l");
  ASSERT_TRUE(s().WaitForTextGone("Save all"));
  // FOOBAR.DOC, then nothing further: the box says so.
  s().Key("Ctrl+a");
  s().Key("Ctrl+a");
  ASSERT_TRUE(s().WaitForText(FileMessage("FOO")));
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone(FileMessage("FOO")));
  s().Key("F4");
  ASSERT_TRUE(s().WaitForText("First map"));
  EXPECT_NE(Where(s(), " Map list ").first, -1) << s().Dump();
  s().Key("Esc");
  ASSERT_TRUE(s().WaitForTextGone(" Map list "));
  test::Quit(s());
}

// Help/Map list shows every line of the map list, the first focused, and
// only lets the user read them.
TEST_F(Search, HelpMapListShowsTheListUntilClosed) {
  const std::vector<std::pair<const char*, std::function<void()>>> closers = {
      {"OK",
       [&] {
         const auto [row, col] = Where(s(), " OK ", kMapListTop);
         ASSERT_GE(row, 0) << s().Dump();
         s().Click(Button::kLeft, row, col + 2);
       }},
      {"Enter", [&] { s().Key("Enter"); }},
      {"Esc", [&] { s().Key("Esc"); }},
      {"double click",
       [&] {
         const auto [row, col] = Where(s(), "B07 Second map", kMapListTop);
         s().DoubleClick(Button::kLeft, row, col + 1);
       }},
  };
  Start({Row("A", "TXT", "B07"), Row("B", "TXT", "C12")}, kMapFile);
  s().Key("Down");
  const std::string focused = Row("B", "TXT", "C12");
  ASSERT_TRUE(Focused(focused));
  for (const auto& [what, close] : closers) {
    SCOPED_TRACE(what);
    s().Key("F4");
    ASSERT_TRUE(s().WaitForText(" Map list "));
    ASSERT_TRUE(s().WaitForText("C12 Third map"));
    const auto [first, col] = Where(s(), "A01 First map", kMapListTop);
    EXPECT_EQ(Where(s(), "B07 Second map", kMapListTop),
              std::make_pair(first + 1, col));
    EXPECT_EQ(Where(s(), "C12 Third map", kMapListTop),
              std::make_pair(first + 2, col));
    EXPECT_NE(s().CellAt(first, col).Bg.Index,
              s().CellAt(first + 1, col).Bg.Index)
        << "the first line focused\n"
        << s().Dump();
    close();
    ASSERT_TRUE(s().WaitForTextGone(" Map list "));
    EXPECT_TRUE(Focused(focused));
  }
  EXPECT_EQ(e2e::ColumnOf(s().RowText(1), "<"), -1) << "nothing changed";
  test::Quit(s());
}

}  // namespace
