// Undo, Redo and Revert as a user meets them: the real program in a
// pseudo terminal, Alt+Backspace sent as terminals send it (ESC DEL, and
// as modifyOtherKeys and the kitty protocol report it), Ctrl+Y, the Edit
// and File menus, and the window read back after each step.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/quirvane_session.h"

namespace {

using test::QuirvaneRun;
using test::Row;
using test::Rows;

// The title row of the Add dialog on an 80 x 25 screen.
constexpr int kDialogTop = 7;

const std::string kZeta = Row("ZETA", "TXT", "A01");
const std::string kAlpha = Row("ALPHA", "TXT", "B07");
const std::string kMid = Row("MID", "DOC", "C12");

class Undo : public ::testing::Test {
 protected:
  void Start() {
    run_.Write("CAT.QVN", Rows({kZeta}));
    session_ = run_.Start({"CAT"});
    ASSERT_TRUE(s().WaitForText(Title(false)));
    ASSERT_TRUE(s().WaitForTextOnRow(2, kZeta));
  }

  std::string Title(bool modified) const {
    const std::string path = run_.Path("CAT.QVN");
    return modified ? " <" + path + "> " : " " + path + " ";
  }

  void Add(const std::string& file, const std::string& map) {
    ASSERT_TRUE(s().Key("Ins"));
    ASSERT_TRUE(s().WaitForTextOnRow(kDialogTop, " Add "));
    s().Type(file);
    s().Key("Tab");
    s().Type(map);
    s().Key("Enter");
    ASSERT_TRUE(s().WaitForTextGone(" Add "));
  }

  // The window shows first, then second (or nothing) on its first two
  // lines, and its title says whether it holds changes.
  ::testing::AssertionResult Shows(const std::string& first,
                                   const std::string& second,
                                   bool modified) {
    if (!s().WaitForText(Title(modified)))
      return ::testing::AssertionFailure() << "title";
    if (!s().WaitForTextOnRow(2, first))
      return ::testing::AssertionFailure() << "first row";
    if (!second.empty() && !s().WaitForTextOnRow(3, second))
      return ::testing::AssertionFailure() << "second row\n" << s().Dump();
    if (second.empty() && (!s().WaitQuiet(e2e::Millis(100)) ||
                           test::Cells(s(), 3, 1, 16) != std::string(16, ' ')))
      return ::testing::AssertionFailure() << "a second row\n" << s().Dump();
    return ::testing::AssertionSuccess();
  }

  void Menu(const char* menu, const char* item, const char* key) {
    ASSERT_TRUE(s().Key(menu));
    ASSERT_TRUE(s().WaitForText(item));
    s().Key(key);
    ASSERT_TRUE(s().WaitForTextGone(item));
  }

  e2e::Session& s() { return *session_; }

  QuirvaneRun run_;
  std::unique_ptr<e2e::Session> session_;
};

TEST_F(Undo, AltBackspaceAsEveryTerminalSendsItAndCtrlY) {
  const struct {
    const char* Name;
    const char* Bytes;
  } kAltBackspace[] = {
      {"ESC DEL", "\x1b\x7f"},
      {"modifyOtherKeys", "\x1b[27;3;127~"},
      {"kitty", "\x1b[127;3u"},
  };
  Start();
  for (const auto& key : kAltBackspace) {
    SCOPED_TRACE(key.Name);
    Add("ALPHA.TXT", "B07");
    ASSERT_TRUE(Shows(kAlpha, kZeta, true));
    ASSERT_TRUE(s().SendRaw(key.Bytes));
    EXPECT_TRUE(Shows(kZeta, "", false));
    ASSERT_TRUE(s().SendRaw("\x19"));  // Ctrl+Y
    EXPECT_TRUE(Shows(kAlpha, kZeta, true));
    ASSERT_TRUE(s().SendRaw(key.Bytes));
    EXPECT_TRUE(Shows(kZeta, "", false));
  }
  test::Quit(s());
}

// The Edit menu's items, shown with their keys, take the same steps; a
// new change after an undo leaves nothing to redo.
TEST_F(Undo, TheEditMenuUndoesAndRedoes) {
  Start();
  Add("ALPHA.TXT", "B07");
  ASSERT_TRUE(s().Key("Alt+e"));
  ASSERT_TRUE(s().WaitForText("Undo  Alt+Backspace"));
  ASSERT_TRUE(s().WaitForText("Redo         Ctrl+Y"));
  s().Key("u");
  ASSERT_TRUE(s().WaitForTextGone("Alt+Backspace"));
  EXPECT_TRUE(Shows(kZeta, "", false));
  Menu("Alt+e", "Redo", "r");
  EXPECT_TRUE(Shows(kAlpha, kZeta, true));
  Menu("Alt+e", "Undo", "u");
  Add("MID.DOC", "C12");
  EXPECT_TRUE(Shows(kMid, kZeta, true));
  ASSERT_TRUE(s().Key("Ctrl+y"));
  EXPECT_TRUE(Shows(kMid, kZeta, true)) << "nothing to redo";
  ASSERT_TRUE(s().Key("F2"));
  EXPECT_TRUE(Shows(kMid, kZeta, false));
  EXPECT_EQ(run_.Read("CAT.QVN"), Rows({kMid, kZeta}));
  // Undone past the save the window holds changes again.
  ASSERT_TRUE(s().SendRaw("\x1b\x7f"));
  EXPECT_TRUE(Shows(kZeta, "", true));
  ASSERT_TRUE(s().Key("Ctrl+y"));
  EXPECT_TRUE(Shows(kMid, kZeta, false));
  test::Quit(s());
}

// File/Revert reads what is on disk now, asking first about the changes
// it drops; Undo brings them back.
TEST_F(Undo, RevertReadsTheFileAgainAndUndoBringsTheChangesBack) {
  Start();
  Add("ALPHA.TXT", "B07");
  run_.Write("CAT.QVN", Rows({kMid, kZeta}));
  ASSERT_TRUE(s().Key("Alt+f"));
  ASSERT_TRUE(s().WaitForText("Revert"));
  s().Key("r");
  ASSERT_TRUE(s().WaitForText("Revert to the file on disk?"));
  s().Key("y");
  ASSERT_TRUE(s().WaitForTextGone("Revert to the file on disk?"));
  EXPECT_TRUE(Shows(kMid, kZeta, false));
  ASSERT_TRUE(s().SendRaw("\x1b\x7f"));
  EXPECT_TRUE(Shows(kAlpha, kZeta, true));
  ASSERT_TRUE(s().Key("Alt+x"));
  ASSERT_TRUE(s().WaitForText("Save changes?"));
  s().Key("n");
  EXPECT_EQ(s().WaitForExit(), e2e::ExitStatus::Exited(0));
  EXPECT_EQ(run_.Read("CAT.QVN"), Rows({kMid, kZeta}));
}

}  // namespace
