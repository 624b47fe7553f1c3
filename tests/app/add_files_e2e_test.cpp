// Edit/Add files as a user meets it: the real program in a pseudo
// terminal, a directory of files catalogued into a window with a map list,
// the box that counts what was added and skipped, the whole import taken
// back by one Undo, and a directory that cannot be read.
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

const std::string kZeta = Row("ZETA", "TXT", "A01");
constexpr const char* kMapFile = "A01 First map\r\nB07 Second map\r\n";

class AddFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    run_.Write("CAT.QVN", Rows({kZeta}));
    run_.Write("CAT.MAP", kMapFile);
    std::filesystem::create_directories(run_.Path("files/sub"));
    for (const char* name : {"files/readme.txt", "files/setup.exe",
                             "files/zeta.txt", "files/sub/notes.doc"})
      run_.Write(name, "");
    session_ = run_.Start({"CAT"});
    ASSERT_TRUE(s().WaitForText("CAT.QVN"));
    ASSERT_TRUE(s().WaitForTextOnRow(2, kZeta));
  }

  void OpenDialog() {
    ASSERT_TRUE(s().Key("Alt+e"));
    ASSERT_TRUE(s().WaitForText("Add files..."));
    s().Key("f");
    ASSERT_TRUE(s().WaitForText(" Add files "));
  }

  e2e::Session& s() { return *session_; }

  QuirvaneRun run_;
  std::unique_ptr<e2e::Session> session_;
};

TEST_F(AddFiles, ADirectoryBecomesRowsInOneStep) {
  OpenDialog();
  // The directory line starts with the current directory, all selected.
  EXPECT_NE(Where(s(), run_.Path("")).first, -1) << s().Dump();
  EXPECT_NE(Where(s(), "[ ] Include subdirectories").first, -1) << s().Dump();
  s().Type("files");
  s().Key("Tab");
  s().Type("b7");
  s().Key("Tab");  // the map list button
  s().Key("Tab");  // the check box
  s().Key("Space");
  ASSERT_TRUE(s().WaitForText("[X] Include subdirectories"));
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("3 rows were added"));
  EXPECT_NE(Where(s(), "1 name was already in the catalog").first, -1)
      << s().Dump();
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone("3 rows were added"));
  EXPECT_TRUE(s().WaitForTextOnRow(2, Row("NOTES", "DOC", "B07")));
  EXPECT_TRUE(s().WaitForTextOnRow(3, Row("README", "TXT", "B07")));
  EXPECT_TRUE(s().WaitForTextOnRow(4, Row("SETUP", "EXE", "B07")));
  EXPECT_TRUE(s().WaitForTextOnRow(5, kZeta));
  EXPECT_TRUE(s().WaitForText("<" + run_.Path("CAT.QVN") + ">"));
  // One Undo takes the whole import back.
  s().Key("Alt+Backspace");
  EXPECT_TRUE(s().WaitForTextOnRow(2, kZeta));
  EXPECT_TRUE(s().WaitForTextGone("README"));
  EXPECT_TRUE(s().WaitForText(" " + run_.Path("CAT.QVN") + " "));
  test::Quit(s());
}

// A map code the map list does not hold is refused as in the Add dialog,
// and a directory that is not there is told, with the dialog given back.
TEST_F(AddFiles, ABadMapCodeOrDirectoryGivesTheDialogBack) {
  OpenDialog();
  s().Type("files");
  s().Key("Tab");
  s().Type("c12");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("Invalid Map"));
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone("Invalid Map"));
  s().Key("Shift+Tab");
  s().Type(run_.Path("nowhere"));
  s().Key("Tab");
  s().Key("Ctrl+y");
  s().Type("A01");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("Cannot read the directory"));
  EXPECT_NE(Where(s(), "No such file or directory").first, -1) << s().Dump();
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText(" Add files "));
  s().Key("Esc");
  ASSERT_TRUE(s().WaitForTextGone(" Add files "));
  EXPECT_TRUE(s().WaitForText(" " + run_.Path("CAT.QVN") + " "));
  test::Quit(s());
}

}  // namespace
