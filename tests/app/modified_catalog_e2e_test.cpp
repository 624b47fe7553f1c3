// The life of a changed catalog as a user meets it: the mark in the
// title, the question before changes are lost, saving one window or all,
// a save that fails, a file written elsewhere meanwhile, and the recovery
// copies written when the program is told to end. The real program runs in
// a pseudo terminal; the catalog files are read back after each step.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/quirvane_session.h"

namespace {

using e2e::Button;
using test::Cells;
using test::QuirvaneRun;
using test::Row;
using test::Rows;
using test::Where;

// The title row of the Add and Delete dialogs on an 80 x 25 screen.
constexpr int kDialogTop = 7;

const std::string kZeta = Row("ZETA", "TXT", "A01");
const std::string kAlpha = Row("ALPHA", "TXT", "B07");
const std::string kMid = Row("MID", "TXT", "C12");

// The title of the catalog window of path: between "<" and ">" while
// modified.
std::string Title(const std::string& path, bool modified) {
  return modified ? " <" + path + "> " : " " + path + " ";
}

// Adds the row of file and map through the Add dialog.
void AddRow(e2e::Session& s, const std::string& file, const std::string& map) {
  ASSERT_TRUE(s.Key("Ins"));
  ASSERT_TRUE(s.WaitForTextOnRow(kDialogTop, " Add "));
  s.Type(file);
  s.Key("Tab");
  s.Type(map);
  s.Key("Enter");
  ASSERT_TRUE(s.WaitForTextGone(" Add "));
}

// Opens a new empty window in front (Window/New window), and when name is
// given reads that catalog into it (File/Open).
void NewWindow(e2e::Session& s, const std::string& name = "") {
  ASSERT_TRUE(s.Key("Alt+w"));
  ASSERT_TRUE(s.WaitForText("New window"));
  s.Key("n");
  ASSERT_TRUE(s.WaitForTextGone("New window"));
  if (name.empty())
    return;
  s.Key("F3");
  ASSERT_TRUE(s.WaitForText(" Open File "));
  s.Type(name);
  s.Key("Enter");
  ASSERT_TRUE(s.WaitForTextGone(" Open File "));
  ASSERT_TRUE(s.WaitForText(name));
}

// The "Save changes?" box: a warning with a centred question, an empty
// line, the centred file name (none for a catalog without one), and Yes,
// No and Cancel.
void ExpectQuestion(e2e::Session& s, const std::string& path) {
  ASSERT_TRUE(s.WaitForText("Save changes?"));
  const int top = Where(s, " Warning ").first;
  ASSERT_NE(top, -1) << s.Dump();
  const int left = e2e::ColumnOf(s.RowText(top), "╔");
  const int right = e2e::ColumnOf(s.RowText(top), "╗");
  ASSERT_LT(left, right) << s.Dump();
  const int inner = right - left - 1;
  auto line = [&](int row) { return Cells(s, row, left + 1, inner); };
  // Twice the column of a text's middle on row, or -1 when it is not
  // there; the box's middle is left + right.
  auto middle = [&](int row, const std::string& text) {
    const int col = e2e::ColumnOf(s.RowText(row), text);
    return col < 0 ? -1 : 2 * col + static_cast<int>(text.size()) - 1;
  };
  const int question = top + 2;
  EXPECT_LE(std::abs(middle(question, "Save changes?") - (left + right)), 3)
      << s.Dump();
  EXPECT_EQ(line(question + 1), std::string(inner, ' ')) << s.Dump();
  if (path.empty()) {
    EXPECT_EQ(line(question + 2), std::string(inner, ' ')) << s.Dump();
  } else {
    EXPECT_LE(std::abs(middle(question + 2, path) -
                       middle(question, "Save changes?")),
              2)
        << "the name centred under the question\n"
        << s.Dump();
  }
  const std::string buttons = line(question + 4);
  for (const char* button : {"Yes", "No", "Cancel"})
    EXPECT_NE(e2e::ColumnOf(buttons, button), -1) << button << "\n" << s.Dump();
}

// A way to close a catalog window: its key or icon, and whether it ends
// the program.
struct Closer {
  const char* name;
  std::function<void(e2e::Session&)> close;
  bool quits;
};

void PrintTo(const Closer& closer, std::ostream* out) {
  *out << closer.name;
}

const std::vector<Closer>& Closers() {
  static const std::vector<Closer> closers = {
      {"AltF3", [](e2e::Session& s) { s.Key("Alt+F3"); }, false},
      {"CloseIcon", [](e2e::Session& s) { s.Click(Button::kLeft, 1, 3); },
       false},
      {"AltX", [](e2e::Session& s) { s.Key("Alt+x"); }, true},
  };
  return closers;
}

class ClosingAModifiedCatalog : public ::testing::TestWithParam<Closer> {
 protected:
  // CAT.QVN with two rows, not in file-name order, and MID.TXT added.
  void StartModified() {
    run_.Write("CAT.QVN", Rows({kZeta, kAlpha}));
    path_ = run_.RealPath("CAT.QVN");
    session_ = run_.Start({"CAT"});
    ASSERT_TRUE(s().WaitForTextOnRow(1, Title(path_, false)));
    AddRow(s(), "mid.txt", "c12");
    ASSERT_TRUE(s().WaitForTextOnRow(1, Title(path_, true)));
  }

  // The window is gone, or the program ended with status 0.
  void ExpectClosed() {
    if (GetParam().quits) {
      EXPECT_EQ(s().WaitForExit(), e2e::ExitStatus::Exited(0));
      EXPECT_TRUE(s().TermiosRestored());
      return;
    }
    EXPECT_TRUE(s().WaitForTextGone(path_));
    test::Quit(s());
  }

  e2e::Session& s() { return *session_; }

  QuirvaneRun run_;
  std::string path_;
  std::unique_ptr<e2e::Session> session_;
};

TEST_P(ClosingAModifiedCatalog, CancelKeepsItAndYesSavesItInFileNameOrder) {
  StartModified();
  GetParam().close(s());
  ExpectQuestion(s(), path_);
  s().Key("Esc");
  ASSERT_TRUE(s().WaitForTextGone("Save changes?"));
  // Still open, still modified, and the program still runs.
  EXPECT_TRUE(s().WaitForTextOnRow(1, Title(path_, true)));
  EXPECT_EQ(run_.Read("CAT.QVN"), Rows({kZeta, kAlpha}));
  GetParam().close(s());
  ASSERT_TRUE(s().WaitForText("Save changes?"));
  s().Key("y");
  ExpectClosed();
  EXPECT_EQ(run_.Read("CAT.QVN"), Rows({kAlpha, kMid, kZeta}));
}

TEST_P(ClosingAModifiedCatalog, NoGivesTheChangesUp) {
  StartModified();
  GetParam().close(s());
  ExpectQuestion(s(), path_);
  s().Key("n");
  ExpectClosed();
  EXPECT_EQ(run_.Read("CAT.QVN"), Rows({kZeta, kAlpha}));
}

INSTANTIATE_TEST_SUITE_P(Closers,
                         ClosingAModifiedCatalog,
                         ::testing::ValuesIn(Closers()),
                         [](const ::testing::TestParamInfo<Closer>& info) {
                           return std::string(info.param.name);
                         });

TEST(ModifiedCatalog, TheTitleIsMarkedUntilF2SavesIt) {
  QuirvaneRun run;
  run.Write("CAT.QVN", Rows({kZeta, kAlpha}));
  const std::string path = run.RealPath("CAT.QVN");
  auto s = run.Start({"CAT"});
  ASSERT_TRUE(s->WaitForTextOnRow(1, Title(path, false)));
  AddRow(*s, "mid.txt", "c12");
  ASSERT_TRUE(s->WaitForTextOnRow(1, Title(path, true)));
  s->Key("F2");
  ASSERT_TRUE(s->WaitForTextOnRow(1, Title(path, false)));
  EXPECT_EQ(run.Read("CAT.QVN"), Rows({kAlpha, kMid, kZeta}));
  // Nothing left to ask about.
  test::Quit(*s);
}

// Another instance wrote the catalog after this one read it: F2 asks
// before overwriting, No keeps the other's file and the window's changes,
// Yes writes.
TEST(ModifiedCatalog, F2AsksBeforeOverwritingAFileWrittenElsewhere) {
  QuirvaneRun run;
  run.Write("CAT.QVN", Rows({kZeta, kAlpha}));
  const std::string path = run.RealPath("CAT.QVN");
  auto s = run.Start({"CAT"});
  ASSERT_TRUE(s->WaitForTextOnRow(1, Title(path, false)));
  AddRow(*s, "mid.txt", "c12");
  ASSERT_TRUE(s->WaitForTextOnRow(1, Title(path, true)));
  run.Write("CAT.QVN", Rows({kZeta}));
  s->Key("F2");
  ASSERT_TRUE(s->WaitForText("The file has changed on disk since it was read."))
      << s->Dump();
  EXPECT_TRUE(s->WaitForText("Overwrite it?"));
  EXPECT_NE(Where(*s, " Warning ").first, -1) << s->Dump();
  EXPECT_NE(Where(*s, path, 3).first, -1) << s->Dump();
  s->Key("n");
  ASSERT_TRUE(s->WaitForTextGone("Overwrite it?"));
  EXPECT_TRUE(s->WaitForTextOnRow(1, Title(path, true)));
  EXPECT_EQ(run.Read("CAT.QVN"), Rows({kZeta}));

  s->Key("F2");
  ASSERT_TRUE(s->WaitForText("Overwrite it?"));
  s->Key("y");
  ASSERT_TRUE(s->WaitForTextGone("Overwrite it?"));
  EXPECT_TRUE(s->WaitForTextOnRow(1, Title(path, false)));
  EXPECT_EQ(run.Read("CAT.QVN"), Rows({kAlpha, kMid, kZeta}));
  test::Quit(*s);
}

// Yes for a catalog without a name asks for one; cancelling that keeps
// the window, and the program, as they were.
TEST(ModifiedCatalog, YesWithoutANameAsksForOne) {
  for (const Closer& closer : Closers()) {
    SCOPED_TRACE(closer.name);
    QuirvaneRun run;
    auto s = run.Start();
    AddRow(*s, "readme.txt", "b7");
    ASSERT_TRUE(s->WaitForTextOnRow(1, " <> "));
    closer.close(*s);
    ExpectQuestion(*s, "");
    s->Key("y");
    ASSERT_TRUE(s->WaitForText(" Save File "));
    s->Key("Esc");
    ASSERT_TRUE(s->WaitForTextGone(" Save File "));
    EXPECT_TRUE(s->WaitForTextOnRow(1, " <> "));
    EXPECT_TRUE(s->WaitForTextOnRow(2, Row("README", "TXT", "B07")));
    closer.close(*s);
    ASSERT_TRUE(s->WaitForText("Save changes?"));
    s->Key("y");
    ASSERT_TRUE(s->WaitForText(" Save File "));
    s->Type("NEW");
    s->Key("Enter");
    ASSERT_TRUE(s->WaitForTextGone(" Save File "));
    if (closer.quits) {
      EXPECT_EQ(s->WaitForExit(), e2e::ExitStatus::Exited(0));
    } else {
      EXPECT_TRUE(s->WaitForTextGone(Row("README", "TXT", "B07")));
      test::Quit(*s);
    }
    EXPECT_EQ(run.Read("NEW.QVN"), Rows({Row("README", "TXT", "B07")}));
  }
}

// A catalog whose last row was deleted is saved as an empty file: by F2,
// and by the Yes of "Save changes?", after which the window closes.
TEST(ModifiedCatalog, ACatalogWhoseRowsWereAllDeletedSavesEmpty) {
  QuirvaneRun run;
  const std::string path = run.RealPath("CAT.QVN");
  const auto deleteOnly = [&](e2e::Session& s) {
    ASSERT_TRUE(s.WaitForTextOnRow(2, kAlpha));
    s.Key("Del");
    ASSERT_TRUE(s.WaitForTextOnRow(kDialogTop, " Delete "));
    s.Key("Enter");
    ASSERT_TRUE(s.WaitForTextGone(kAlpha));
    ASSERT_TRUE(s.WaitForTextOnRow(1, Title(path, true)));
  };
  {
    run.Write("CAT.QVN", Rows({kAlpha}));
    auto s = run.Start({"CAT"});
    deleteOnly(*s);
    s->Key("F2");
    ASSERT_TRUE(s->WaitForTextOnRow(1, Title(path, false)));
    EXPECT_EQ(run.Read("CAT.QVN"), "");
    test::Quit(*s);
  }
  run.Write("CAT.QVN", Rows({kAlpha}));
  auto s = run.Start({"CAT"});
  deleteOnly(*s);
  s->Key("Alt+x");
  ExpectQuestion(*s, path);
  s->Key("y");
  EXPECT_EQ(s->WaitForExit(), e2e::ExitStatus::Exited(0));
  EXPECT_EQ(run.Read("CAT.QVN"), "");
}

// Save all writes every catalog with a name and rows, asks for a name for
// the one with rows but none, and skips the empty ones.
TEST(ModifiedCatalog, SaveAllSavesEveryWindowThatHasRows) {
  QuirvaneRun run;
  run.Write("A.QVN", Rows({kZeta}));
  run.Write("B.QVN", Rows({kAlpha}));
  auto s = run.Start({"A"});
  ASSERT_TRUE(s->WaitForText("A.QVN"));
  AddRow(*s, "mid.txt", "c12");
  NewWindow(*s, "B.QVN");
  AddRow(*s, "mid.txt", "c12");
  NewWindow(*s);
  AddRow(*s, "new.txt", "a01");
  NewWindow(*s);
  // A name that has no file yet: an empty catalog under that name.
  NewWindow(*s, "D.QVN");
  s->Key("Alt+f");
  ASSERT_TRUE(s->WaitForText("Save all"));
  s->Key("l");
  ASSERT_TRUE(s->WaitForText(" Save File "));
  s->Type("C");
  s->Key("Enter");
  ASSERT_TRUE(s->WaitForTextGone(" Save File "));
  ASSERT_TRUE(s->WaitQuiet(e2e::Millis(300)));
  EXPECT_EQ(Where(*s, " Save File ").first, -1) << "asked once\n" << s->Dump();
  EXPECT_EQ(run.Read("A.QVN"), Rows({kMid, kZeta}));
  EXPECT_EQ(run.Read("B.QVN"), Rows({kAlpha, kMid}));
  EXPECT_EQ(run.Read("C.QVN"), Rows({Row("NEW", "TXT", "A01")}));
  EXPECT_FALSE(std::filesystem::exists(run.Path("D.QVN")));
  // Nothing modified is left: the program ends without a question.
  test::Quit(*s);
}

// A Save as that cannot write changes nothing in the window: its name,
// its mark and the question at close stay.
TEST(ModifiedCatalog, AFailedSaveAsKeepsTheNameTheMarkAndTheQuestion) {
  QuirvaneRun run;
  run.Write("CAT.QVN", Rows({kZeta, kAlpha}));
  const std::string path = run.RealPath("CAT.QVN");
  auto s = run.Start({"CAT"});
  AddRow(*s, "mid.txt", "c12");
  ASSERT_TRUE(s->WaitForTextOnRow(1, Title(path, true)));
  s->Key("Alt+f");
  ASSERT_TRUE(s->WaitForText("Save as"));
  s->Key("a");
  ASSERT_TRUE(s->WaitForText(" Save File "));
  s->Type("/proc/nope.QVN");
  s->Key("Enter");
  ASSERT_TRUE(s->WaitForText(" Error "));
  EXPECT_TRUE(s->WaitForText("/proc/nope.QVN"));
  s->Key("Enter");
  ASSERT_TRUE(s->WaitForTextGone(" Error "));
  EXPECT_TRUE(s->WaitForTextOnRow(1, Title(path, true)));
  s->Key("Alt+F3");
  ExpectQuestion(*s, path);
  s->Key("n");
  EXPECT_TRUE(s->WaitForTextGone(path));
  EXPECT_EQ(run.Read("CAT.QVN"), Rows({kZeta, kAlpha}));
  test::Quit(*s);
}

class EndedBySignal : public ::testing::TestWithParam<int> {};

// Each modified catalog with rows goes to a new file beside it, owner-only
// and never over an existing one; a nameless one to the settings
// directory. The catalogs themselves are left alone, the terminal is
// given back, and the program ends by the signal.
TEST_P(EndedBySignal, ModifiedCatalogsGoToRecoveryFiles) {
  QuirvaneRun run;
  const std::string settings = run.Path("settings");
  ASSERT_TRUE(std::filesystem::create_directory(settings));
  run.Write("A.QVN", Rows({kZeta}));
  run.Write("B.QVN", Rows({kAlpha}));
  run.Write("B.QVN.save", "older copy\r\n");
  run.Write("C.QVN", Rows({kMid}));
  auto s = run.Start({"A"}, 25, 80, {{"SETTING", settings}});
  ASSERT_TRUE(s->WaitForText("A.QVN"));
  AddRow(*s, "mid.txt", "c12");
  NewWindow(*s, "B.QVN");
  // Its earlier copy is told of as it opens.
  ASSERT_TRUE(s->WaitForText("were kept in")) << s->Dump();
  s->Key("Enter");
  ASSERT_TRUE(s->WaitForTextGone("were kept in"));
  AddRow(*s, "mid.txt", "c12");
  NewWindow(*s, "C.QVN");
  NewWindow(*s);
  AddRow(*s, "new.txt", "a01");
  NewWindow(*s);
  ASSERT_TRUE(s->WaitQuiet(e2e::Millis(100)));

  ASSERT_TRUE(s->Signal(GetParam()));
  EXPECT_EQ(s->WaitForExit(), e2e::ExitStatus::KilledBy(GetParam()));
  EXPECT_TRUE(s->TermiosRestored());
  EXPECT_FALSE(s->Props().AltScreen);
  EXPECT_TRUE(e2e::SwitchedOff(s->Output(), "\x1b[?1006h", {"\x1b[?1006l"}));

  struct Expected {
    std::string file;
    std::string bytes;
  };
  const std::vector<Expected> recovery = {
      {run.Path("A.QVN.save"), Rows({kMid, kZeta})},
      {run.Path("B.QVN.save.1"), Rows({kAlpha, kMid})},
      {settings + "/QUIRVANE.save", Rows({Row("NEW", "TXT", "A01")})},
  };
  for (const Expected& e : recovery) {
    SCOPED_TRACE(e.file);
    EXPECT_EQ(ReadBytes(e.file), e.bytes);
    struct stat st {};
    ASSERT_EQ(::stat(e.file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  EXPECT_EQ(run.Read("A.QVN"), Rows({kZeta}));
  EXPECT_EQ(run.Read("B.QVN"), Rows({kAlpha}));
  EXPECT_EQ(run.Read("B.QVN.save"), "older copy\r\n");
  EXPECT_FALSE(std::filesystem::exists(run.Path("C.QVN.save")))
      << "C was not modified";
  EXPECT_FALSE(std::filesystem::exists(run.Path("QUIRVANE.save")))
      << "the settings directory, not the working one";
}

INSTANTIATE_TEST_SUITE_P(Signals,
                         EndedBySignal,
                         ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "SIGTERM"
                                                                    : "SIGHUP");
                         });

}  // namespace
