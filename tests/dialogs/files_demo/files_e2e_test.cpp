// The file dialogs as a user meets them: the files demo in a pseudo
// terminal, started in a fresh directory tree, driven by keys and the
// mouse. The demo's Files window shows the name chosen, with the size of
// the file it opened under that name, and the current directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "e2e/harness.h"
#include "support/temp_dir.h"

namespace {

using e2e::Button;

// The file dialog's name line, and the first line of its list, on an
// 80 x 25 screen.
constexpr int kNameLine = 6;
constexpr int kListTop = 9;

// The working directory holds
//   alpha/  beta/inner.qvn  a.qvn  B.QvN  Zeta.QVN  c.txt
class FilesDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* dir : {"alpha", "beta"})
      ASSERT_EQ(::mkdir((tmp_ / dir).c_str(), 0755), 0);
    for (const char* file :
         {"a.qvn", "B.QvN", "Zeta.QVN", "c.txt", "beta/inner.qvn"})
      WriteBytes(tmp_ / file, "");
    // The program sees the directory by its real path.
    dir_ = std::filesystem::canonical(tmp_.Path()).string();
    session_ = std::make_unique<e2e::Session>(e2e::SessionOptions{
        .Argv = {DEMO_PATH}, .Rows = 25, .Cols = 80, .WorkDir = dir_});
    ASSERT_TRUE(s().WaitForText("File: (none)"));
    ASSERT_TRUE(s().WaitForText("Directory: " + dir_));
  }

  void OpenFileDialog() {
    ASSERT_TRUE(s().Key("F3"));
    ASSERT_TRUE(s().WaitForText("Open a file"));
    ASSERT_TRUE(s().WaitForText("Zeta.QVN"));
  }

  // Where text stands on the screen from line fromRow on, as row and
  // column; -1, -1 when it is not there.
  std::pair<int, int> Find(const std::string& text, int fromRow = 0) {
    EXPECT_TRUE(s().WaitQuiet(e2e::Millis(100)));
    for (int row = fromRow; row < s().Rows(); ++row) {
      const int col = e2e::ColumnOf(s().RowText(row), text);
      if (col >= 0)
        return {row, col};
    }
    return {-1, -1};
  }

  // Double-clicks an entry of the file dialog's list.
  void DoubleClickOn(const std::string& text) {
    const auto [row, col] = Find(text, kListTop);
    ASSERT_GE(row, 0) << text << "\n" << s().Dump();
    ASSERT_TRUE(s().DoubleClick(Button::kLeft, row, col + 1));
  }

  void Quit() {
    ASSERT_TRUE(s().Key("Alt+x"));
    EXPECT_EQ(s().WaitForExit(), e2e::ExitStatus::Exited(0));
  }

  e2e::Session& s() { return *session_; }

  TempDir tmp_;
  std::string dir_;
  std::unique_ptr<e2e::Session> session_;
};

TEST_F(FilesDemo, TheKeyboardEntersADirectoryAndPicksAFile) {
  OpenFileDialog();
  // Directories first, then the files, each in byte order; "../" leads up.
  const auto [parentRow, parentCol] = Find("../", kListTop);
  EXPECT_EQ(parentRow, kListTop);
  EXPECT_EQ(Find("alpha/"), std::make_pair(parentRow + 1, parentCol));
  EXPECT_EQ(Find("beta/"), std::make_pair(parentRow + 2, parentCol));
  EXPECT_EQ(Find("B.QvN"), std::make_pair(parentRow + 3, parentCol));
  // Tab to the list, down to beta/, Enter.
  s().Key("Tab");
  s().Key("Down");
  s().Key("Down");
  ASSERT_TRUE(s().WaitForText("beta/*.QVN"));
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("inner.qvn"));
  ASSERT_TRUE(s().WaitForTextGone("Zeta.QVN"));
  // The line shows the list's focused entry, the way back up.
  ASSERT_TRUE(s().WaitForText("../*.QVN"));
  s().Key("Down");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("File: " + dir_ + "/beta/inner.qvn"));
  EXPECT_TRUE(s().WaitForTextGone("Open a file"));
  Quit();
}

TEST_F(FilesDemo, DoubleClicksMoveBetweenDirectoriesAndPickAFile) {
  OpenFileDialog();
  DoubleClickOn("alpha/");
  ASSERT_TRUE(s().WaitForTextGone("Zeta.QVN"));
  EXPECT_EQ(Find("beta/").first, -1);
  DoubleClickOn("../");
  ASSERT_TRUE(s().WaitForText("Zeta.QVN"));
  DoubleClickOn("Zeta.QVN");
  ASSERT_TRUE(s().WaitForText("File: " + dir_ + "/Zeta.QVN"));
  Quit();
}

TEST_F(FilesDemo, TypingInTheListFindsAnEntryByItsFirstLetters) {
  OpenFileDialog();
  s().Key("Tab");
  // "b" finds beta/ before B.QvN; "b." goes on to the file, whatever the
  // case; Backspace goes back to beta/.
  s().Type("b");
  ASSERT_TRUE(s().WaitForTextOnRow(kNameLine, "beta/*.QVN"));
  s().Type("B.");
  ASSERT_TRUE(s().WaitForTextOnRow(kNameLine, "B.QvN"));
  s().Key("Backspace");
  ASSERT_TRUE(s().WaitForTextOnRow(kNameLine, "beta/*.QVN"));
  // An arrow starts the search afresh: "z" alone finds Zeta.QVN, where
  // "bz" would find nothing.
  s().Key("Down");
  ASSERT_TRUE(s().WaitForTextOnRow(kNameLine, "B.QvN"));
  s().Type("z");
  ASSERT_TRUE(s().WaitForTextOnRow(kNameLine, "Zeta.QVN"));
  const auto [row, col] = Find("Zeta.QVN", kListTop);
  ASSERT_GE(row, 0) << s().Dump();
  EXPECT_EQ(s().Cursor().Row, row);
  EXPECT_EQ(s().Cursor().Col, col + 1) << "after the letter typed";
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("File: " + dir_ + "/Zeta.QVN"));
  Quit();
}

TEST_F(FilesDemo, TheWildcardFiltersIgnoringCase) {
  OpenFileDialog();
  EXPECT_NE(Find("a.qvn").first, -1);
  EXPECT_NE(Find("B.QvN").first, -1);
  EXPECT_EQ(Find("c.txt").first, -1);
  s().Type("*.TXT");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("c.txt"));
  ASSERT_TRUE(s().WaitForTextGone("Zeta.QVN"));
  EXPECT_NE(Find("alpha/").first, -1) << "directories stay";
  s().Key("Esc");
  ASSERT_TRUE(s().WaitForTextGone("Open a file"));
  EXPECT_TRUE(s().WaitForText("File: (none)"));
  Quit();
}

TEST_F(FilesDemo, ANameWithoutExtensionGetsTheWildcards) {
  OpenFileDialog();
  s().Type("fresh");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("File: " + dir_ + "/fresh.QVN"));
  Quit();
}

TEST_F(FilesDemo, BadAndTooLongPathsAreRefusedAndTheDialogStays) {
  OpenFileDialog();
  s().Type("nodir/x");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("Invalid directory"));
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone("Invalid directory"));
  EXPECT_TRUE(s().WaitForText("Open a file"));
  EXPECT_TRUE(s().WaitForText("Zeta.QVN"));
  // The line has the focus again, its text selected: typing replaces it.
  s().Type(std::string(70, 'x'));
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("Path too long"));
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone("Path too long"));
  EXPECT_TRUE(s().WaitForText("Open a file"));
  s().Key("Esc");
  ASSERT_TRUE(s().WaitForTextGone("Open a file"));
  EXPECT_TRUE(s().WaitForText("File: (none)"));
  Quit();
}

TEST_F(FilesDemo, TheChangeDirectoryDialogChangesTheDirectory) {
  ASSERT_TRUE(s().Key("F4"));
  ASSERT_TRUE(s().WaitForText("Change Directory"));
  ASSERT_TRUE(s().WaitForText("beta"));
  // Tab to the tree, down to alpha, Enter: the tree and the line show it.
  s().Key("Tab");
  s().Key("Down");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone("beta"));
  s().Key("Alt+k");
  ASSERT_TRUE(s().WaitForTextGone("Change Directory"));
  ASSERT_TRUE(s().WaitForText("Directory: " + dir_ + "/alpha"));
  // The file dialog now starts there.
  s().Key("F3");
  ASSERT_TRUE(s().WaitForText("Open a file"));
  ASSERT_TRUE(s().WaitForText("../"));
  EXPECT_EQ(Find("Zeta.QVN").first, -1);
  EXPECT_EQ(Find("beta/").first, -1);
  s().Key("Esc");
  ASSERT_TRUE(s().WaitForTextGone("Open a file"));
  Quit();
}

}  // namespace

namespace {

// File names as the system spells them, in the session's UTF-8 locale.
TEST_F(FilesDemo, AnAccentedDirectoryShowsAsSpelledAndIsEnteredByTyping) {
  ASSERT_EQ(::mkdir((tmp_ / "Données").c_str(), 0755), 0);
  WriteBytes(tmp_ / "Données/dedans.qvn", "hello");
  OpenFileDialog();
  EXPECT_EQ(Find("Données/", kListTop).first, kListTop + 1) << s().Dump();
  s().Type("Données");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("dedans.qvn"));
  ASSERT_TRUE(s().WaitForTextGone("Zeta.QVN"));
  s().Key("Down");
  s().Key("Enter");
  ASSERT_TRUE(
      s().WaitForText("File: " + dir_ + "/Données/dedans.qvn, 5 bytes"));
  // The change-directory dialog takes the typed name as well.
  s().Key("F4");
  ASSERT_TRUE(s().WaitForText("Change Directory"));
  ASSERT_TRUE(s().WaitForText("├─Données"));
  s().Type("Données");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone("Change Directory"));
  EXPECT_TRUE(s().WaitForText("Directory: " + dir_ + "/Données"));
  Quit();
}

TEST_F(FilesDemo, ANameTheCodePageLacksIsOpenedByItsOwnBytes) {
  WriteBytes(tmp_ / "日本.QVN", "12345678");
  WriteBytes(tmp_ / "bad\xFF.QVN", "123");
  OpenFileDialog();
  DoubleClickOn("■■.QVN");
  ASSERT_TRUE(s().WaitForText("File: " + dir_ + "/■■.QVN, 8 bytes"));
  OpenFileDialog();
  DoubleClickOn("bad■.QVN");
  ASSERT_TRUE(s().WaitForText("File: " + dir_ + "/bad■.QVN, 3 bytes"));
  Quit();
}

TEST_F(FilesDemo, HistoryPopupOffersEarlierNames) {
  for (const char* name : {"first.qvn", "second.qvn"}) {
    OpenFileDialog();
    s().Type(name);
    s().Key("Enter");
    ASSERT_TRUE(s().WaitForText("File: " + dir_ + "/" + name));
  }
  OpenFileDialog();
  // Down in the name line opens the list of earlier entries, below the
  // Files window; a double click takes one back into the line.
  s().Key("Down");
  const auto [row, col] = Find("first.qvn", 6);
  ASSERT_GE(row, 0) << s().Dump();
  EXPECT_GE(Find("second.qvn", 6).first, 0);
  s().DoubleClick(Button::kLeft, row, col + 1);
  ASSERT_TRUE(s().WaitQuiet(e2e::Millis(100)));
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone("Open a file"));
  EXPECT_TRUE(s().WaitForText("File: " + dir_ + "/first.qvn"));
  Quit();
}

TEST_F(FilesDemo, ListBoxChoosesBySpaceAndDoubleClick) {
  // The colours are sorted: Black, Blue, Brown, Cyan, Green, ...
  s().Key("F7");
  ASSERT_TRUE(s().WaitForText("Colours"));
  s().Key("Down");
  s().Key("Down");
  s().Key("Space");
  ASSERT_TRUE(s().WaitForText("Colour: Brown"));
  s().Key("F7");
  ASSERT_TRUE(s().WaitForText("Grey"));
  const auto [row, col] = Find("Green");
  ASSERT_GE(row, 0);
  s().DoubleClick(Button::kLeft, row, col + 1);
  ASSERT_TRUE(s().WaitForText("Colour: Green"));
  // Esc leaves the choice as it was.
  s().Key("F7");
  ASSERT_TRUE(s().WaitForText("Grey"));
  s().Key("Esc");
  ASSERT_TRUE(s().WaitForTextGone("Grey"));
  EXPECT_TRUE(s().WaitForText("Colour: Green"));
  Quit();
}

}  // namespace
