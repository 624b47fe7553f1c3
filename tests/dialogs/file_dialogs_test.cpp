// The file dialog and the change-directory dialog over a temporary
// directory tree: what the lists show, how typed names become paths, moving
// between directories, searching the list by typing, the refusals and their
// error boxes, a directory that cannot be read, changing the process's
// directory or failing to, and names the code page cannot spell as the
// system does.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_paths.h"
#include "support/faulty_files.h"
#include "support/memory_terminal.h"
#include "support/scoped_locale.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"
#include "support/test_root.h"
#include "tui/dialogs/button.h"
#include "tui/dialogs/chdir_dialog.h"
#include "tui/dialogs/file_dialog.h"
#include "tui/dialogs/history.h"
#include "tui/dialogs/input_line.h"
#include "tui/objects/counted_str.h"
#include "tui/screen/name_encoding.h"
#include "tui/widgets/application.h"
#include "tui/widgets/desktop.h"

namespace {

using Action = TerminalInput::MouseAction;
using Texts = std::vector<std::string>;

// Fails ListDirectory for one directory.
class UnreadableDir : public FileSystem {
 public:
  bool ListDirectory(const std::string& path,
                     std::vector<std::string>& names) override {
    if (path == Unreadable) {
      errno = EACCES;
      return false;
    }
    return FileSystem::ListDirectory(path, names);
  }
  std::string Unreadable;
};

// A tree of directories and files in a fresh directory:
//   alpha/  beta/inner.qvn  .hidden/  a.qvn (5 bytes)  B.QvN  Zeta.QVN
//   c.txt  .secret.qvn
struct Tree : ::testing::Test {
  Tree() {
    for (const char* dir : {"alpha", "beta", ".hidden"})
      ::mkdir((tmp / dir).c_str(), 0755);
    WriteBytes(tmp / "a.qvn", "12345");
    for (const char* file :
         {"B.QvN", "Zeta.QVN", "c.txt", ".secret.qvn", "beta/inner.qvn"})
      WriteBytes(tmp / file, "");
    ClearHistory();
  }
  ~Tree() override { ClearHistory(); }

  std::unique_ptr<TFileDialog> Dialog(uint16_t options = fdOpenButton,
                                      const std::string& wildcard = "*.QVN") {
    return std::make_unique<TFileDialog>(JoinPathTo(wildcard), "Open a file",
                                         "~N~ame", options, 1, files);
  }
  std::string JoinPathTo(const std::string& name) const { return tmp / name; }
  static Texts Shown(TListViewer& list) {
    Texts texts;
    for (int i = 0; i < list.Range; ++i)
      texts.push_back(list.GetText(i, 255));
    return texts;
  }

  TempDir tmp;
  UnreadableDir files;
};

TEST_F(Tree, ListsDirectoriesFirstThenTheFilesTheWildcardMatches) {
  auto d = Dialog();
  EXPECT_EQ(d->Directory, tmp.Path());
  EXPECT_EQ(d->WildCard, "*.QVN");
  EXPECT_EQ(d->FileName->Data, "*.QVN");
  EXPECT_EQ(Shown(*d->FileList),
            (Texts{"../", "alpha/", "beta/", "B.QvN", "Zeta.QVN", "a.qvn"}));
  EXPECT_EQ(d->FileList->NumCols, 2);
  // The name line has the focus.
  EXPECT_EQ(d->Current, d->FileName);
}

TEST_F(Tree, TheRootHasNoParentEntry) {
  auto d = std::make_unique<TFileDialog>("/*.QVN", "Open", "~N~ame", fdOKButton,
                                         1, files);
  ASSERT_GT(d->FileList->Range, 0);
  for (const std::string& text : Shown(*d->FileList))
    EXPECT_NE(text, "../");
}

TEST_F(Tree, BothDialogsStartAtTheRootWhenTheCurrentDirectoryIsLost) {
  // As when the directory the program stands in has been removed.
  FaultyFiles lost;
  lost.Fail(FaultyFiles::kGetCurrentDirectory, 1, ENOENT, true);
  TFileDialog open("*.QVN", "Open", "~N~ame", fdOKButton, 1, lost);
  EXPECT_EQ(open.Directory, "/");
  ASSERT_GT(open.FileList->Range, 0);
  EXPECT_NE(Shown(*open.FileList).front(), "../");
  TFileDialog relative("sub/*.QVN", "Open", "~N~ame", fdOKButton, 1, lost);
  EXPECT_EQ(relative.Directory, "/sub");
  TChDirDialog directories(cdNormal, 100, lost);
  EXPECT_EQ(directories.OriginalDir, "/");
  EXPECT_EQ(directories.DirInput->Data, "/");
}

TEST_F(Tree, TypedNamesBecomeFullPathsWithTheWildcardsExtension) {
  auto d = Dialog();
  const std::string t = tmp.Path();
  for (const auto& [typed, path] :
       std::vector<std::pair<std::string, std::string>>{
           {"new", t + "/new.QVN"},
           {"new.txt", t + "/new.txt"},
           {"beta/../a.qvn", t + "/a.qvn"},
           {"./beta/x", t + "/beta/x.QVN"},
           {"/abs/Name", "/abs/Name.QVN"},
           {"alpha", t + "/alpha"},
           {"nodir/", t + "/nodir"},
           {"Mixed.Case", t + "/Mixed.Case"},
           {".profile", t + "/.profile.QVN"},
           {"  spaced  ", t + "/spaced.QVN"},
           {"", t + "/*.QVN"},
       }) {
    d->FileName->Data = typed;
    EXPECT_EQ(d->GetFileName(), path) << '"' << typed << '"';
  }
  // A wild extension is not added.
  d->WildCard = "*.Q*";
  d->FileName->Data = "plain";
  EXPECT_EQ(d->GetFileName(), t + "/plain");
}

// Valid as the buttons ask it. Without a running program no error box
// shows; the refusals' boxes are checked on an application below.
TEST_F(Tree, ADirectoryOrAWildcardMovesTheListInsteadOfClosing) {
  auto d = Dialog();
  d->FileName->Data = "beta";
  EXPECT_FALSE(d->Valid(cmFileOpen));
  EXPECT_EQ(d->Directory, tmp / "beta");
  EXPECT_EQ(Shown(*d->FileList), (Texts{"../", "inner.qvn"}));
  EXPECT_EQ(d->Current, d->FileList);
  // The line follows the list's focus.
  EXPECT_EQ(d->FileName->Data, "../*.QVN");
  EXPECT_FALSE(d->Valid(cmFileOpen));
  EXPECT_EQ(d->Directory, tmp.Path());

  d->FileName->Select();
  d->FileName->Data = "*.TXT";
  EXPECT_FALSE(d->Valid(cmOK));
  EXPECT_EQ(d->WildCard, "*.TXT");
  EXPECT_EQ(Shown(*d->FileList), (Texts{"../", "alpha/", "beta/", "c.txt"}));

  d->FileName->Select();
  d->FileName->Data = "beta/*.Q*";
  EXPECT_FALSE(d->Valid(cmOK));
  EXPECT_EQ(d->Directory, tmp / "beta");
  EXPECT_EQ(d->WildCard, "*.Q*");

  d->FileName->Select();
  d->FileName->Data = "../a";
  EXPECT_TRUE(d->Valid(cmOK));
  EXPECT_EQ(d->GetFileName(), tmp / "a");
}

TEST_F(Tree, RefusedNamesKeepTheDialogWhereItWas) {
  auto d = Dialog();
  for (const std::string& typed :
       {std::string("nodir/x.qvn"), std::string("nodir/"),
        std::string("nodir/*.QVN"), std::string(70, 'x')}) {
    d->FileList->Select();
    d->FileName->Data = typed;
    EXPECT_FALSE(d->Valid(cmOK)) << typed;
    EXPECT_EQ(d->Directory, tmp.Path());
    EXPECT_EQ(d->Current, d->FileName) << "the line takes the focus back";
    // Selected whole, so that typing replaces it.
    EXPECT_EQ(d->FileName->SelStart, 0);
    EXPECT_EQ(d->FileName->SelEnd, static_cast<int>(typed.size()));
  }
  d->FileName->Data = "a.qvn";
  EXPECT_TRUE(d->Valid(cmOK));
  EXPECT_TRUE(d->Valid(cmCancel));
}

TEST_F(Tree, TheRecordIsTheFullPathAsACountedString) {
  auto d = Dialog();
  EXPECT_EQ(d->DataSize(), kFileNameRecSize);
  char rec[kFileNameRecSize];
  d->FileName->Data = "beta/new";
  d->GetData(rec);
  EXPECT_EQ(StrOf(rec), tmp / "beta/new.QVN");
  // A wildcard moves the list there; the line keeps the focus.
  const std::string wild = tmp / "beta/*.QVN";
  rec[0] = static_cast<char>(wild.size());
  wild.copy(rec + 1, wild.size());
  d->SetData(rec);
  EXPECT_EQ(d->Directory, tmp / "beta");
  EXPECT_EQ(d->FileName->Data, "*.QVN");
  EXPECT_EQ(d->Current, d->FileName);
  EXPECT_EQ(Shown(*d->FileList), (Texts{"../", "inner.qvn"}));
  // An empty record leaves the line as it is.
  rec[0] = 0;
  d->SetData(rec);
  EXPECT_EQ(d->FileName->Data, "*.QVN");
}

TEST_F(Tree, NoLoadDirLeavesTheListEmptyUntilTheRecordSetsAWildcard) {
  auto d = Dialog(fdOKButton | fdNoLoadDir);
  EXPECT_EQ(d->FileList->Range, 0);
  char rec[kFileNameRecSize] = {5, '*', '.', 'Q', 'V', 'N'};
  d->SetData(rec);
  EXPECT_EQ(d->FileList->Range, 6);
}

TEST_F(Tree, ButtonsFollowTheOptionsAndTheFirstIsTheDefault) {
  auto d = Dialog(fdOKButton | fdClearButton | fdHelpButton);
  Texts titles;
  std::vector<Command> commands;
  for (int i = 0; i < d->SubViewCount(); ++i) {
    if (auto* b = dynamic_cast<TButton*>(d->SubViewAt(i))) {
      titles.push_back(b->Title);
      commands.push_back(b->Command);
      EXPECT_EQ(b->Flags & bfDefault, titles.size() == 1 ? bfDefault : 0);
    }
  }
  EXPECT_EQ(titles, (Texts{"O~K~", "~C~lear", "Cancel", "Help"}));
  EXPECT_EQ(commands,
            (std::vector<Command>{cmOK, cmFileClear, cmCancel, cmHelp}));
}

// The dialog drawn in a root of its own.
struct DrawnTree : Tree {
  // The dialog's line that holds text, trailing blanks removed.
  std::string Line(const std::string& text) const {
    for (int y = 0; y < root.Screen.Height(); ++y) {
      const std::string row = test::RowText(root.Screen, y);
      if (row.find(text) != std::string::npos)
        return row.substr(0, row.find_last_not_of(' ') + 1);
    }
    return {};
  }
  test::TestRoot root{{80, 25}};
};

// The cells a one-line view covers on screen, as UTF-8.
std::string CellsOf(const TScreenBuffer& screen, const TView& view) {
  const TPoint at = view.MakeGlobal({0, 0});
  std::string text;
  for (int x = at.x; x < at.x + view.Size.x; ++x) {
    const uint8_t c = screen.At(x, at.y).Char;
    const std::string_view glyph = test::GlyphOf(c);
    text += glyph.empty() ? std::string(1, static_cast<char>(c))
                          : std::string(glyph);
  }
  return text;
}

TEST_F(DrawnTree, ThePaneShowsTheFocusedEntrysPathSizeAndDate) {
  struct tm when {};
  when.tm_year = 2021 - 1900;
  when.tm_mon = 2;
  when.tm_mday = 4;
  when.tm_hour = 5;
  when.tm_min = 6;
  when.tm_isdst = -1;
  const struct utimbuf times { std::mktime(&when), std::mktime(&when) };
  ASSERT_EQ(::utime((tmp / "a.qvn").c_str(), &times), 0);
  TFileDialog* d = root.Insert(Dialog());
  d->FileList->Select();
  d->FileList->FocusItem(5);
  EXPECT_EQ(d->FileName->Data, "a.qvn");
  const std::string path = tmp / "a.qvn";
  EXPECT_NE(Line(path), "") << test::ScreenText(root.Screen);
  const std::string details = Line("Mar 04, 2021  05:06");
  EXPECT_NE(details.find(" 5 "), std::string::npos) << details;
  d->FileList->FocusItem(1);
  EXPECT_EQ(d->FileName->Data, "alpha/*.QVN");
  EXPECT_NE(Line(tmp / "alpha"), "");
  EXPECT_NE(Line("Directory"), "");
  d->FileList->FocusItem(0);
  EXPECT_NE(Line(DirName(tmp.Path()) + " "), "") << "the parent's path";
}

TEST_F(DrawnTree, ADirectoryThatCannotBeReadShowsOnlyTheWayOut) {
  files.Unreadable = tmp / "beta";
  TFileDialog* d = root.Insert(Dialog());
  d->FileName->Data = "beta";
  EXPECT_FALSE(d->Valid(cmOK));
  EXPECT_EQ(d->Directory, tmp / "beta");
  EXPECT_TRUE(d->FileList->ReadFailed());
  EXPECT_EQ(Shown(*d->FileList), (Texts{"../"}));
  EXPECT_NE(Line("Cannot read this directory"), "")
      << test::ScreenText(root.Screen);
  // The way out works.
  d->FileList->Select();
  d->FileName->Data = "..";
  EXPECT_FALSE(d->Valid(cmOK));
  EXPECT_EQ(d->Directory, tmp.Path());
  EXPECT_FALSE(d->FileList->ReadFailed());
  EXPECT_EQ(Line("Cannot read this directory"), "");
}

TEST_F(DrawnTree, TypingInTheListFocusesTheFirstNameThatStartsSo) {
  // The list: ../ alpha/ beta/ B.QvN Zeta.QVN a.qvn; each case starts on
  // a.qvn, the last.
  struct Case {
    const char* Name;
    std::vector<KeyCode> Keys;
    int Focused;
    std::string Search;
  };
  const auto k = [](char c) { return CharKeyCode(c); };
  const Case cases[] = {
      {"directories come first", {k('b')}, 2, "b"},
      {"case is ignored", {k('B'), k('E')}, 2, "BE"},
      {"further letters go on to a file", {k('b'), k('.')}, 3, "b."},
      {"the parent entry", {k('.')}, 0, "."},
      {"a letter no name continues with is swallowed",
       {k('z'), k('x'), k('E')},
       4,
       "zE"},
      {"Backspace goes back to the shorter text's first",
       {k('b'), k('.'), kbBack},
       2,
       "b"},
      {"Backspace to nothing leaves the focus",
       {k('z'), kbBack, kbBack},
       4,
       ""},
      // "ba" and "bea" would match nothing.
      {"an arrow starts afresh", {k('b'), kbDown, k('a')}, 1, "a"},
      {"leaving the list starts afresh",
       {k('b'), k('e'), kbTab, kbShiftTab, k('a')},
       1,
       "a"},
  };
  TFileDialog* d = root.Insert(Dialog());
  for (const Case& c : cases) {
    d->FileList->Select();
    d->FileList->FocusItem(5);
    for (KeyCode key : c.Keys)
      root.Key(key);
    root.DispatchAll();
    EXPECT_EQ(d->Current, d->FileList) << c.Name;
    EXPECT_EQ(d->FileList->Focused, c.Focused) << c.Name;
    EXPECT_EQ(d->FileList->SearchText(), c.Search) << c.Name;
  }

  // The name line follows, and the cursor stands after the letters typed
  // in the focused entry.
  d->FileList->FocusItem(0);
  root.Key(k('z'));
  root.Key(k('e'));
  root.DispatchAll();
  EXPECT_EQ(d->FileName->Data, "Zeta.QVN");
  const TPoint entry = d->FileList->MakeGlobal({0, 4});
  EXPECT_EQ(FindCursor(&root).Where, (TPoint{entry.x + 3, entry.y}));
  // A click starts the search afresh too.
  const TPoint beta = d->FileList->MakeGlobal({2, 2});
  root.MouseAt(evMouseDown, beta);
  root.MouseAt(evMouseUp, beta);
  root.Key(k('a'));
  root.DispatchAll();
  EXPECT_EQ(d->FileList->Focused, 1);
  EXPECT_EQ(d->FileName->Data, "alpha/*.QVN");
}

TEST_F(DrawnTree, ANameTypedOverTheLinesTextShowsFromItsStart) {
  // 26 cells of text: the path fills them, whatever the temporary
  // directory's name.
  const std::string longPath = tmp / "a-catalog-of-a-rather-long-name.qvn";
  const auto record = [this](const std::string& name) {
    return [this, name](TFileDialog& d) {
      char rec[kFileNameRecSize] = {};
      PutCounted(rec, name);
      d.SetData(rec);
    };
  };
  struct Case {
    const char* Name;
    std::function<void(TFileDialog&)> Fill;
    std::string FirstCell;
  };
  const Case cases[] = {
      {"a full path in the record", record(longPath), "◄"},
      {"a short name in the record", record("a.qvn"), " "},
      {"a long name picked from the history",
       [this, longPath](TFileDialog&) {
         HistoryAdd(1, longPath);
         // The popup lists the line's own text first and focuses the
         // entry after it.
         root.Key(kbDown);
         root.Key(kbEnter);
         root.DispatchAll();
       },
       "◄"},
  };
  TFileDialog* d = root.Insert(Dialog(fdOKButton));
  for (const Case& c : cases) {
    c.Fill(*d);
    EXPECT_EQ(CellsOf(root.Screen, *d->FileName).substr(0, c.FirstCell.size()),
              c.FirstCell)
        << c.Name;
    for (char ch : std::string("NEW"))
      root.Key(CharKeyCode(ch));
    root.DispatchAll();
    EXPECT_EQ(d->FileName->Data, "NEW") << c.Name;
    EXPECT_EQ(CellsOf(root.Screen, *d->FileName), " NEW" + std::string(24, ' '))
        << c.Name;
  }
}

// --- names as the system spells them ---

// The tree in a UTF-8 locale, with Données/dedans.qvn, 日本.QVN (which
// code page 437 cannot spell) and bad\xFF.qvn (which is no UTF-8).
struct Utf8Tree : DrawnTree {
  Utf8Tree() {
    ::mkdir((tmp / "Données").c_str(), 0755);
    for (const char* file : {"Données/dedans.qvn", "日本.QVN", "bad\xFF.qvn"})
      WriteBytes(tmp / file, "");
  }
  void SetUp() override { ASSERT_TRUE(utf8.Set()); }
  void Type(std::string_view text) {
    for (const char c : text)
      root.Key(CharKeyCode(c));
    root.DispatchAll();
  }

  // The names in code page 437, as the list shows them; the screen's
  // pictures show é as "?".
  const std::string donnees =
      "Donn\x82"
      "es";
  const std::string nihon = "\xFE\xFE.QVN";
  const std::string bad = "bad\xFE.qvn";
  test::ScopedLocale utf8{"C.UTF-8"};
};

TEST_F(Utf8Tree, TheListTheLineAndThePaneShowNamesThroughTheLocale) {
  TFileDialog* d = root.Insert(Dialog());
  EXPECT_EQ(Shown(*d->FileList),
            (Texts{"../", donnees + "/", "alpha/", "beta/", "B.QvN", "Zeta.QVN",
                   "a.qvn", bad, nihon}));
  d->FileList->Select();
  d->FileList->FocusItem(1);
  EXPECT_EQ(d->FileName->Data, donnees + "/*.QVN");
  EXPECT_NE(Line(tmp / "Donn?es "), "") << test::ScreenText(root.Screen);
  d->FileList->FocusItem(8);
  EXPECT_EQ(d->FileName->Data, nihon);
  EXPECT_NE(Line(tmp / "■■.QVN "), "") << test::ScreenText(root.Screen);
  // Typing searches the names as shown.
  d->FileList->FocusItem(0);
  Type("donn\x82");
  EXPECT_EQ(d->FileList->Focused, 1);
  root.Key(kbDown);
  Type("bad\xFE");
  EXPECT_EQ(d->FileList->Focused, 7);
}

TEST_F(Utf8Tree, TypedNamesAreSpelledInTheLocale) {
  auto d = Dialog();
  d->FileName->Data = donnees + "/dedans";
  EXPECT_EQ(d->GetFileName(), tmp / "Données/dedans.QVN");
  // A placeholder typed is the character it shows.
  d->FileName->Data = nihon;
  EXPECT_EQ(d->GetFileName(), tmp / "■■.QVN");
  d->FileName->Data = donnees;
  EXPECT_FALSE(d->Valid(cmOK));
  EXPECT_EQ(d->Directory, tmp / "Données");
  EXPECT_EQ(Shown(*d->FileList), (Texts{"../", "dedans.qvn"}));
}

TEST_F(Utf8Tree, ANameChosenInTheListKeepsItsBytes) {
  auto d = Dialog();
  char rec[kFileNameRecSize];
  d->FileList->Select();
  for (const auto& [item, path] : std::vector<std::pair<int, std::string>>{
           {8, tmp / "日本.QVN"}, {7, tmp / "bad\xFF.qvn"}}) {
    d->FileList->FocusItem(item);
    EXPECT_TRUE(d->Valid(cmOK)) << path;
    d->GetData(rec);
    EXPECT_EQ(StrOf(rec), path);
  }
  // The same text typed over another entry's name is taken as typed.
  d->FileList->FocusItem(6);
  d->FileName->Data = nihon;
  EXPECT_EQ(d->GetFileName(), tmp / "■■.QVN");

  // A record's name shows through the locale and keeps its bytes.
  const std::string chosen = tmp / "日本.QVN";
  rec[0] = static_cast<char>(chosen.size());
  chosen.copy(rec + 1, chosen.size());
  d->SetData(rec);
  EXPECT_EQ(d->FileName->Data, tmp.Path() + "/" + nihon);
  EXPECT_EQ(d->GetFileName(), chosen);
}

TEST_F(Utf8Tree, TheLengthLimitCountsTheBytesOfThePath) {
  // Names that make the path 79 characters long as shown.
  const size_t letters = kMaxPathLen - tmp.Path().size() - 1 - 4;
  ASSERT_GT(letters, 2u);
  std::string accented;
  for (size_t i = 0; i < letters / 2; ++i)
    accented += "é";
  struct Case {
    std::string Typed;
    std::string Path;  // Empty when refused.
  };
  const Case cases[] = {
      {std::string(letters, 'e') + ".qvn",
       tmp / (std::string(letters, 'e') + ".qvn")},
      {std::string(letters / 2, '\x82') + ".qvn", tmp / (accented + ".qvn")},
      {std::string(letters, '\x82') + ".qvn", ""},
  };
  for (const Case& c : cases) {
    auto d = Dialog();
    d->FileName->Data = c.Typed;
    EXPECT_EQ(d->Valid(cmOK), !c.Path.empty()) << c.Path;
    if (!c.Path.empty()) {
      EXPECT_EQ(d->GetFileName(), c.Path);
    }
  }
}

TEST_F(Tree, InTheCLocaleANamesBytesAreItsText) {
  const test::ScopedLocale c("C");
  ASSERT_TRUE(c.Set());
  ::mkdir((tmp / "Données").c_str(), 0755);
  auto d = Dialog();
  EXPECT_EQ(Shown(*d->FileList)[1], "Données/");
  d->FileName->Data = "Données";
  EXPECT_FALSE(d->Valid(cmOK));
  EXPECT_EQ(d->Directory, tmp / "Données");
}

// --- on a running application ---

// An 80 x 25 application whose desktop is lines 1 to 23: the file dialog
// (49 x 19) stands at columns 15..63, lines 3..21; its list's cells start
// at column 18, line 9.
struct AppTree : Tree {
  AppTree() {
    terminal.WhenEmpty = [this] {
      Screens.push_back(test::ScreenText(terminal.Shown));
      if (!Script.empty()) {
        auto step = std::move(Script.front());
        Script.pop_front();
        step();
      }
    };
  }
  // Each step runs when the program waits for input, after the screen it
  // shows then is kept in Screens.
  void Then(std::function<void()> step) { Script.push_back(std::move(step)); }
  void Type(const std::string& text) {
    for (char c : text)
      terminal.Key(CharKeyCode(c));
  }
  void DoubleClick(int x, int y) {
    for (int i = 0; i < 2; ++i) {
      terminal.Mouse(Action::Press, x, y);
      terminal.Mouse(Action::Release, x, y);
    }
  }
  bool Showed(size_t i, const std::string& text) const {
    return Screens.at(i).find(text) != std::string::npos;
  }
  // The whole text inside the active box's frame on the line of screen i
  // that holds text, the blanks around it removed.
  std::string BoxLine(size_t i, const std::string& text) const {
    const std::string& screen = Screens.at(i);
    const std::string frame = "║";
    const size_t at = screen.find(text);
    const size_t left = screen.rfind(frame, at);
    const size_t right = screen.find(frame, at);
    if (at == std::string::npos || left == std::string::npos ||
        right == std::string::npos)
      return {};
    const std::string inside =
        screen.substr(left + frame.size(), right - left - frame.size());
    const size_t first = inside.find_first_not_of(' ');
    return inside.substr(first, inside.find_last_not_of(' ') - first + 1);
  }

  test::MemoryTerminal terminal{{80, 25}};
  TApplication app{terminal, TProgram::Parts{}};
  std::deque<std::function<void()>> Script;
  std::vector<std::string> Screens;
  char rec[kFileNameRecSize] = {};
};

TEST_F(AppTree, TheKeyboardWalksIntoADirectoryAndPicksAFile) {
  // Tab to the list, down to beta/, Enter; then down to inner.qvn, Enter.
  terminal.Key(kbTab);
  terminal.Key(kbDown);
  terminal.Key(kbDown);
  terminal.Key(kbEnter);
  Then([this] {
    terminal.Key(kbDown);
    terminal.Key(kbEnter);
  });
  EXPECT_EQ(app.ExecuteDialog(Dialog(), rec), cmFileOpen);
  EXPECT_EQ(StrOf(rec), tmp / "beta/inner.qvn");
  ASSERT_GE(Screens.size(), 1u);
  EXPECT_TRUE(Showed(0, "inner.qvn")) << Screens[0];
  EXPECT_FALSE(Showed(0, "Zeta.QVN"));
}

TEST_F(AppTree, DoubleClicksEnterDirectoriesAndChooseFiles) {
  // The list's first column holds eight rows: alpha/ is on the second,
  // a.qvn on the sixth; in alpha, "../" on the first leads back.
  DoubleClick(20, 10);
  Then([this] { DoubleClick(20, 9); });
  Then([this] { DoubleClick(20, 14); });
  EXPECT_EQ(app.ExecuteDialog(Dialog(fdOKButton), rec), cmOK);
  EXPECT_EQ(StrOf(rec), tmp / "a.qvn");
  // A choice in the list goes to the history as a button's press does.
  EXPECT_EQ(HistoryStr(1, 0), "a.qvn");
  ASSERT_GE(Screens.size(), 2u);
  // In alpha only the way back shows.
  EXPECT_TRUE(Showed(0, "../")) << Screens[0];
  EXPECT_FALSE(Showed(0, "alpha/"));
  EXPECT_FALSE(Showed(0, "Zeta.QVN"));
  EXPECT_TRUE(Showed(1, "Zeta.QVN"));
}

TEST_F(AppTree, LettersTypedInTheListSearchItInsteadOfPressingButtons) {
  // "c" is the Clear button's letter and starts no name in the list.
  terminal.Key(kbTab);
  Type("cz");
  terminal.Key(kbEnter);
  EXPECT_EQ(app.ExecuteDialog(Dialog(fdOpenButton | fdClearButton), rec),
            cmFileOpen);
  EXPECT_EQ(StrOf(rec), tmp / "Zeta.QVN");
}

TEST_F(AppTree, ANameWithoutExtensionGetsTheWildcards) {
  Type("new");
  terminal.Key(kbEnter);
  EXPECT_EQ(app.ExecuteDialog(Dialog(), rec), cmFileOpen);
  EXPECT_EQ(StrOf(rec), tmp / "new.QVN");
}

TEST_F(AppTree, RefusalsShowAnErrorBoxAndTheDialogStaysOpen) {
  struct Case {
    std::string Typed;
    const char* Box;
    const char* Reason;
  };
  for (const Case& c :
       {Case{"nodir/x", "Invalid directory", "No such file or directory"},
        Case{std::string(70, 'x'), "Path too long", "Path too long"}}) {
    Screens.clear();
    Type(c.Typed);
    terminal.Key(kbEnter);
    // OK on the box, then the dialog again: Esc.
    Then([this] { terminal.Key(kbEnter); });
    Then([this] { terminal.Key(kbEsc); });
    EXPECT_EQ(app.ExecuteDialog(Dialog(), rec), cmCancel);
    ASSERT_EQ(Screens.size(), 2u);
    EXPECT_EQ(BoxLine(0, c.Box), c.Box) << Screens[0];
    EXPECT_TRUE(Showed(0, c.Reason)) << Screens[0];
    EXPECT_TRUE(Showed(0, "Error"));
    EXPECT_FALSE(Showed(1, c.Box)) << Screens[1];
    EXPECT_TRUE(Showed(1, "Open a file"));
  }
}

TEST_F(AppTree, ACharacterTheLocaleCannotSpellIsRefused) {
  const test::Latin1Locale latin1;
  if (!latin1.Set())
    GTEST_SKIP() << "localedef cannot build a Latin-1 locale here";
  // ╔, which Latin-1 lacks.
  Type("\xC9x");
  terminal.Key(kbEnter);
  Then([this] { terminal.Key(kbEnter); });
  Then([this] { terminal.Key(kbEsc); });
  EXPECT_EQ(app.ExecuteDialog(Dialog(), rec), cmCancel);
  ASSERT_EQ(Screens.size(), 2u);
  EXPECT_EQ(BoxLine(0, "Invalid character in name"),
            "Invalid character in name")
      << Screens[0];
  EXPECT_TRUE(Showed(1, "Open a file"));
}

// --- the change-directory dialog ---

// Keeps the process's current directory and puts it back.
struct ChDirTree : AppTree {
  ChDirTree() {
    char buffer[PATH_MAX];
    saved = ::getcwd(buffer, sizeof buffer) != nullptr ? buffer : "/";
    EXPECT_EQ(::chdir(tmp.Path().c_str()), 0);
  }
  ~ChDirTree() override { EXPECT_EQ(::chdir(saved.c_str()), 0); }
  static std::string Cwd() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
  }
  std::string saved;
};

TEST_F(ChDirTree, TheTreeLeadsFromTheRootToTheSubDirectories) {
  auto d = std::make_unique<TChDirDialog>(cdNormal, 100, files);
  EXPECT_EQ(d->DirInput->Data, tmp.Path());
  const Texts lines = Shown(*d->DirList);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.front(), "/");
  // One line for each directory of the path, each further in.
  const std::string base = BaseName(tmp.Path());
  const std::string in(2 * (lines.size() - 4), ' ');
  EXPECT_EQ(lines[lines.size() - 3], in + "\xC0\xC4\xC2" + base);
  EXPECT_EQ(lines[lines.size() - 2], in + "  \xC3\xC4"
                                          "alpha");
  EXPECT_EQ(lines.back(), in + "  \xC0\xC4"
                               "beta");
  EXPECT_EQ(d->DirList->Focused, static_cast<int>(lines.size()) - 3);
  EXPECT_TRUE(d->DirList->IsSelected(d->DirList->Focused));
  EXPECT_EQ(d->DirList->PathAt(0), "/");
  EXPECT_EQ(d->DirList->PathAt(d->DirList->Focused), tmp.Path());
  EXPECT_EQ(d->DirList->PathAt(static_cast<int>(lines.size()) - 1),
            tmp / "beta");
}

TEST_F(ChDirTree, ChdirShowsTheTreesEntryAndRevertGoesBack) {
  auto d = std::make_unique<TChDirDialog>(cdNormal, 100, files);
  d->DirList->FocusItem(d->DirList->Range - 1);
  Message(d.get(), evCommand, cmShowDirectory, nullptr);
  EXPECT_EQ(d->DirInput->Data, tmp / "beta");
  EXPECT_EQ(d->DirList->Directory(), tmp / "beta");
  // beta has no sub-directories: it ends the tree, focused.
  EXPECT_EQ(d->DirList->Focused, d->DirList->Range - 1);
  EXPECT_EQ(d->DirList->PathAt(d->DirList->Focused), tmp / "beta");
  Message(d.get(), evCommand, cmRevert, nullptr);
  EXPECT_EQ(d->DirInput->Data, tmp.Path());
  EXPECT_EQ(Cwd(), tmp.Path()) << "only OK changes the directory";
}

TEST_F(ChDirTree, EnterInTheTreeChdirsAndOKChangesTheProcessDirectory) {
  // Tab to the tree, down to alpha, Enter (Chdir is the default there);
  // then OK by its letter.
  terminal.Key(kbTab);
  terminal.Key(kbDown);
  terminal.Key(kbEnter);
  Then([this] { terminal.Key(kbAltK); });
  EXPECT_EQ(app.ExecuteDialog(
                std::make_unique<TChDirDialog>(cdNormal, 100, files), nullptr),
            cmOK);
  EXPECT_EQ(Cwd(), tmp / "alpha");
  // Pressing OK recorded the line in its history.
  EXPECT_EQ(HistoryStr(100, 0), tmp / "alpha");
}

TEST_F(ChDirTree, ADirectoryThatCannotBeEnteredIsRefused) {
  FaultyFiles refusing;
  refusing.Fail(FaultyFiles::kChangeDirectory, 1, EACCES, true);
  struct Case {
    std::string Typed;
    FileSystem& Files;
    const char* Reason;
  };
  for (const Case& c :
       {Case{tmp / "nosuch", files, "No such file or directory"},
        Case{tmp / "a.qvn", files, "Not a directory"},
        Case{tmp / "alpha", refusing, "Permission denied"}}) {
    Screens.clear();
    auto d = std::make_unique<TChDirDialog>(cdNormal, 100, c.Files);
    d->DirInput->Data = c.Typed;
    terminal.Key(kbEnter);
    Then([this] { terminal.Key(kbEnter); });
    Then([this] { terminal.Key(kbEsc); });
    // The line keeps what was typed: ExecuteDialog sets no record.
    EXPECT_EQ(app.ExecuteDialog(std::move(d), nullptr), cmCancel);
    ASSERT_EQ(Screens.size(), 2u);
    EXPECT_EQ(BoxLine(0, "Invalid directory"), "Invalid directory")
        << Screens[0];
    EXPECT_TRUE(Showed(0, c.Reason)) << Screens[0];
    EXPECT_TRUE(Showed(1, "Change Directory"));
    EXPECT_FALSE(Showed(1, "Invalid directory"));
    EXPECT_EQ(Cwd(), tmp.Path());
  }
  // A relative name is taken from the directory shown.
  auto d = std::make_unique<TChDirDialog>(cdNormal, 100, files);
  d->DirInput->Data = "beta";
  EXPECT_TRUE(d->Valid(cmOK));
  EXPECT_EQ(Cwd(), tmp / "beta");
}

TEST_F(ChDirTree, ADirectoryTypedOverTheLinesTextShowsFromItsStart) {
  // 25 cells of text: the long directory fills them.
  const std::string longDir = tmp / "a-directory-of-a-rather-long-name";
  ASSERT_EQ(::mkdir(longDir.c_str(), 0755), 0);
  struct Case {
    std::string Directory;
    std::string FirstCell;
  };
  for (const Case& c : {Case{longDir, "◄"}, Case{"/", " "}}) {
    ASSERT_EQ(::chdir(c.Directory.c_str()), 0);
    test::TestRoot root{{80, 25}};
    auto* d = root.Insert(std::make_unique<TChDirDialog>(cdNormal, 100, files));
    EXPECT_EQ(CellsOf(root.Screen, *d->DirInput).substr(0, c.FirstCell.size()),
              c.FirstCell)
        << c.Directory;
    for (char ch : std::string("beta"))
      root.Key(CharKeyCode(ch));
    root.DispatchAll();
    EXPECT_EQ(CellsOf(root.Screen, *d->DirInput),
              " beta" + std::string(22, ' '))
        << c.Directory;
  }
}

TEST_F(ChDirTree, DirectoriesShowThroughTheLocaleAndKeepTheirBytes) {
  const test::ScopedLocale utf8("C.UTF-8");
  ASSERT_TRUE(utf8.Set());
  for (const char* dir : {"Données", "日本"})
    ASSERT_EQ(::mkdir((tmp / dir).c_str(), 0755), 0);
  auto d = std::make_unique<TChDirDialog>(cdNormal, 100, files);
  const Texts lines = Shown(*d->DirList);
  const std::string in(2 * (lines.size() - 6), ' ');
  EXPECT_EQ(lines[lines.size() - 4], in + "  \xC3\xC4"
                                          "Donn\x82"
                                          "es");
  EXPECT_EQ(lines.back(), in + "  \xC0\xC4\xFE\xFE");
  // Typed with its é.
  d->DirInput->Data =
      "Donn\x82"
      "es";
  EXPECT_TRUE(d->Valid(cmOK));
  EXPECT_EQ(Cwd(), tmp / "Données");
  // Shown from the tree, the line stands for the directory's own bytes.
  d->DirList->FocusItem(d->DirList->Range - 1);
  Message(d.get(), evCommand, cmShowDirectory, nullptr);
  EXPECT_EQ(d->DirInput->Data, DisplayName(tmp / "日本"));
  EXPECT_TRUE(d->Valid(cmOK));
  EXPECT_EQ(Cwd(), tmp / "日本");
}

}  // namespace
