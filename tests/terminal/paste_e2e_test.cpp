// Pastes into the real program as a terminal with bracketed paste sends
// them: text for the focused input line and never keys, however long; and
// bracketed paste switched off again on every way out.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/quirvane_session.h"

namespace {

using test::QuirvaneRun;
using test::Row;
using test::Rows;

const std::string kKeep = Row("KEEP", "TXT", "A01");
const std::string kLost = Row("LOST", "TXT", "B07");
const std::string kCatalog = Rows({kKeep, kLost});

// Lines that, typed, would find KEEP.TXT and then act on the rows.
const std::string kLines = "keep.txt\r\nLOST.TXT\nNEW.TXT\n";
// What the Find file dialog's line of 12 holds of them: the text without
// its line ends, upper-cased by the line's validator, up to its length.
const std::string kHeld = "KEEP.TXTLOST";

// The rows of the catalog window, as the program shows them.
void ExpectRowsAsTheyWere(e2e::Session& s) {
  EXPECT_TRUE(s.WaitForTextOnRow(2, kKeep));
  EXPECT_TRUE(s.WaitForTextOnRow(3, kLost));
}

void ExpectBracketedPasteOff(const e2e::Session& s) {
  EXPECT_FALSE(s.Modes().BracketedPaste());
  EXPECT_TRUE(e2e::SwitchedOff(s.Output(), "\x1b[?2004h", {"\x1b[?2004l"}));
}

class Paste : public ::testing::Test {
 protected:
  void SetUp() override {
    run_.Write("CAT.QVN", kCatalog);
    session_ = run_.Start({"CAT"});
    ASSERT_TRUE(s().WaitForText(kKeep));
    ASSERT_TRUE(s().Modes().BracketedPaste());
  }

  void OpenFind() {
    ASSERT_TRUE(s().Key("Ctrl+f"));
    ASSERT_TRUE(s().WaitForText(" Find file "));
  }

  // Closes the Find dialog; the rows are as they were, and the program
  // ends without asking about changes, the catalog file untouched.
  void CancelAndQuit() {
    ASSERT_TRUE(s().Key("Esc"));
    ASSERT_TRUE(s().WaitForTextGone(" Find file "));
    ExpectRowsAsTheyWere(s());
    test::Quit(s());
    EXPECT_EQ(run_.Read("CAT.QVN"), kCatalog);
  }

  e2e::Session& s() { return *session_; }

  QuirvaneRun run_;
  std::unique_ptr<e2e::Session> session_;
};

TEST_F(Paste, LinesPastedIntoTheFindDialogAreTextInItsLine) {
  OpenFind();
  ASSERT_TRUE(s().Paste(kLines));
  ASSERT_TRUE(s().WaitForText(kHeld));
  ASSERT_TRUE(s().WaitQuiet(e2e::Millis(200)));
  EXPECT_NE(test::Where(s(), " Find file ").first, -1) << s().Dump();
  ExpectRowsAsTheyWere(s());
  CancelAndQuit();
}

// Ten megabytes of lines are read as fast as they come and end as one
// paste, well within the waits of every step.
TEST_F(Paste, TenMegabytesAreOnePaste) {
  OpenFind();
  std::string lines;
  while (lines.size() < 10 * 1024 * 1024)
    lines += kLines;
  ASSERT_TRUE(s().Paste(lines));
  ASSERT_TRUE(s().WaitForText(kHeld));
  ASSERT_TRUE(s().WaitQuiet(e2e::Millis(200)));
  ExpectRowsAsTheyWere(s());
  CancelAndQuit();
}

TEST_F(Paste, APasteWithNoInputLineChangesNothing) {
  ASSERT_TRUE(s().WaitQuiet(e2e::Millis(100)));
  const std::vector<std::string> before = s().ScreenRows();
  ASSERT_TRUE(s().Paste(kLines));
  ASSERT_TRUE(s().WaitQuiet(e2e::Millis(300)));
  EXPECT_EQ(s().ScreenRows(), before) << s().Dump();
  test::Quit(s());
  EXPECT_EQ(run_.Read("CAT.QVN"), kCatalog);
}

// The program's end, by Alt+X, by a signal that asks it to end and by a
// crash (the handler's bytes), switches bracketed paste off.
TEST(PasteModes, EveryWayOutSwitchesBracketedPasteOff) {
  const struct {
    const char* Name;
    std::function<bool(e2e::Session&)> End;
    e2e::ExitStatus Status;
  } cases[] = {
      {"Alt+X", [](e2e::Session& s) { return s.Key("Alt+x"); },
       e2e::ExitStatus::Exited(0)},
      {"SIGTERM", [](e2e::Session& s) { return s.Signal(SIGTERM); },
       e2e::ExitStatus::KilledBy(SIGTERM)},
      {"SIGABRT", [](e2e::Session& s) { return s.Signal(SIGABRT); },
       e2e::ExitStatus::KilledBy(SIGABRT)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QuirvaneRun run;
    run.Write("CAT.QVN", kCatalog);
    auto s = run.Start({"CAT"});
    ASSERT_TRUE(s->Modes().BracketedPaste());
    ASSERT_TRUE(c.End(*s));
    EXPECT_EQ(s->WaitForExit(), c.Status);
    test::ExpectTerminalGivenBack(*s);
    ExpectBracketedPasteOff(*s);
  }
}

// Stopped under a shell with job control, the program gives the terminal
// back without bracketed paste, and takes it again with it. The shell
// runs without line editing, which would switch bracketed paste on for
// itself.
TEST(PasteModes, AStopSwitchesItOffUntilTheProgramGoesOn) {
  QuirvaneRun run;
  run.Write("CAT.QVN", kCatalog);
  e2e::Session s(
      {.Argv = {"bash", "--norc", "--noprofile", "--noediting", "-i"},
       .Env = {{"PS1", "$ "},
               {"HISTFILE", "/dev/null"},
               {"SETTING", run.Dir()}},
       .WorkDir = run.Dir()});
  ASSERT_TRUE(s.WaitForText("$"));
  ASSERT_TRUE(s.Type(std::string(QUIRVANE_PATH) + " CAT\r"));
  ASSERT_TRUE(s.WaitForText(test::kMenuBarLabel));
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));
  ASSERT_TRUE(s.Modes().BracketedPaste());

  ASSERT_TRUE(s.Key("Ctrl+z"));
  ASSERT_TRUE(s.WaitForText("Stopped"));
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(200)));
  ExpectBracketedPasteOff(s);
  ASSERT_TRUE(s.Type("fg\r"));
  ASSERT_TRUE(s.WaitForText(test::kMenuBarLabel));
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));
  EXPECT_TRUE(s.Modes().BracketedPaste());

  ASSERT_TRUE(s.Key("Alt+x"));
  ASSERT_TRUE(s.WaitForTextGone(test::kMenuBarLabel));
  ExpectBracketedPasteOff(s);
  ASSERT_TRUE(s.Type("exit\r"));
  EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::Exited(0));
}

}  // namespace
