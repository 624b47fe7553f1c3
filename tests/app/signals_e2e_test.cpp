// Hang-up and termination through the real program: every modified catalog
// with rows goes to a new ".save" file, nothing else is written, the
// catalog files stay as they are, the terminal is given back and the
// program ends by the signal. So it is when the terminal itself is closed.
// With a modified catalog open, every way out, a stop and the shell of the
// File menu give the terminal back as the program found it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <string.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/quirvane_session.h"

namespace {

using test::ExpectTerminalGivenBack;
using test::QuirvaneRun;
using test::Rows;

// Out of file-name order, so that a catalog written back would differ.
const std::string kCatalog = Rows({"ZETA     TXT A01", "ALPHA    TXT B07"});
const std::string kSorted = Rows({"ALPHA    TXT B07", "ZETA     TXT A01"});
const std::string kAdded = "NEW      TXT C01";

// The names in a directory, sorted, but the settings file's: whether the
// desktop is kept on such an end is no concern here.
std::vector<std::string> DirNames(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().filename() != "QUIRVANE.SET")
      names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

int ModeOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return -1;
  return static_cast<int>(st.st_mode & 07777);
}

// Adds the row NEW.TXT C01 through the Add dialog of the front window.
void AddRow(e2e::Session& s) {
  ASSERT_TRUE(s.Key("Ins"));
  ASSERT_TRUE(s.WaitForText(" Add "));
  s.Type("NEW.TXT");
  s.Key("Tab");
  s.Type("C01");
  s.Key("Enter");
  ASSERT_TRUE(s.WaitForTextGone(" Add "));
  ASSERT_TRUE(s.WaitForText(kAdded));
}

void EndBy(e2e::Session& s, int signal) {
  ASSERT_TRUE(s.Signal(signal));
  EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::KilledBy(signal));
  ExpectTerminalGivenBack(s);
}

constexpr int kSignals[] = {SIGTERM, SIGHUP};

// Catalogs without changes, named or not, leave no file behind.
TEST(Signals, UnmodifiedCatalogsAreLeftAlone) {
  for (const int signal : kSignals) {
    SCOPED_TRACE(::strsignal(signal));
    QuirvaneRun run;
    run.Write("CAT.QVN", kCatalog);
    auto s = run.Start({"CAT", "MISSING"});
    s->Key("Alt+w");
    s->Key("n");
    ASSERT_TRUE(s->WaitForText("││╔═[■]"));
    EndBy(*s, signal);
    EXPECT_EQ(run.Read("CAT.QVN"), kCatalog);
    EXPECT_EQ(DirNames(run.Dir()), std::vector<std::string>{"CAT.QVN"});
  }
}

// A large catalog out of order, which is read on a thread of its own while
// its first rows show, and for a while after.
std::string LargeCatalog() {
  std::string bytes;
  constexpr unsigned kRows = 2000000;
  for (unsigned i = 0; i < kRows; ++i) {
    char row[24];
    std::snprintf(row, sizeof row, "R%07u TXT A01\r\n",
                  static_cast<unsigned>((i * 7919ull) % kRows));
    bytes += row;
  }
  return bytes;
}

// A signal, or the end of the program, while a catalog is still being read
// ends the read and the program cleanly: the terminal given back, no file
// written, the catalog as it was.
TEST(Signals, AReadStillGoingOnEndsWithTheProgram) {
  const std::string catalog = LargeCatalog();
  struct Case {
    const char* name;
    std::function<bool(e2e::Session&)> end;
    e2e::ExitStatus status;
  };
  const Case cases[] = {
      {"SIGTERM", [](e2e::Session& s) { return s.Signal(SIGTERM); },
       e2e::ExitStatus::KilledBy(SIGTERM)},
      {"SIGHUP", [](e2e::Session& s) { return s.Signal(SIGHUP); },
       e2e::ExitStatus::KilledBy(SIGHUP)},
      {"Alt+X", [](e2e::Session& s) { return s.Key("Alt+x"); },
       e2e::ExitStatus::Exited(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuirvaneRun run;
    run.Write("BIG.QVN", catalog);
    auto s = run.Start({"BIG"});
    ASSERT_TRUE(s->WaitForText("R0000000 TXT A01")) << s->Dump();
    ASSERT_TRUE(c.end(*s));
    EXPECT_EQ(s->WaitForExit(), c.status);
    ExpectTerminalGivenBack(*s);
    EXPECT_EQ(run.Read("BIG.QVN"), catalog);
    const std::vector<std::string> left = DirNames(run.Dir());
    EXPECT_EQ(left, std::vector<std::string>{"BIG.QVN"});
  }
}

// A modified catalog's rows go to a new file beside it, 0600, never over
// one that is there; the catalog file is untouched.
TEST(Signals, AModifiedCatalogGoesToASaveFileBesideIt) {
  for (const int signal : kSignals) {
    SCOPED_TRACE(::strsignal(signal));
    QuirvaneRun run;
    run.Write("CAT.QVN", kCatalog);
    run.Write("CAT.QVN.save", "an earlier copy");
    run.Write("OTHER.QVN", kCatalog);
    auto s = run.Start({"OTHER", "CAT"});
    // The earlier copy is told of when the catalog opens.
    ASSERT_TRUE(s->WaitForText("were kept in")) << s->Dump();
    EXPECT_GE(test::Where(*s, "CAT.QVN.save").first, 0) << s->Dump();
    s->Key("Enter");
    ASSERT_TRUE(s->WaitForTextGone("were kept in"));
    AddRow(*s);
    ASSERT_TRUE(s->WaitForText("</"));
    EndBy(*s, signal);
    EXPECT_EQ(run.Read("CAT.QVN"), kCatalog);
    EXPECT_EQ(run.Read("OTHER.QVN"), kCatalog);
    EXPECT_EQ(run.Read("CAT.QVN.save"), "an earlier copy");
    EXPECT_EQ(run.Read("CAT.QVN.save.1"),
              Rows({"ALPHA    TXT B07", kAdded, "ZETA     TXT A01"}));
    EXPECT_EQ(ModeOf(run.Path("CAT.QVN.save.1")), 0600);
    EXPECT_EQ(DirNames(run.Dir()),
              (std::vector<std::string>{"CAT.QVN", "CAT.QVN.save",
                                        "CAT.QVN.save.1", "OTHER.QVN"}));
  }
}

// A modified catalog without a name goes to QUIRVANE.save in the settings
// directory; so it does while a box is open.
TEST(Signals, AModifiedCatalogWithoutANameGoesToTheSettingsDirectory) {
  for (const bool dialogOpen : {false, true}) {
    for (const int signal : kSignals) {
      SCOPED_TRACE(std::string(::strsignal(signal)) +
                   (dialogOpen ? " in a box" : ""));
      QuirvaneRun run;
      ASSERT_EQ(::mkdir(run.Path("conf").c_str(), 0755), 0);
      auto s = run.Start({}, 25, 80, {{"SETTING", run.Path("conf")}});
      AddRow(*s);
      if (dialogOpen) {
        s->Key("F1");
        ASSERT_TRUE(s->WaitForText("Information"));
      }
      EndBy(*s, signal);
      EXPECT_EQ(run.Read("conf/QUIRVANE.save"), Rows({kAdded}));
      EXPECT_EQ(ModeOf(run.Path("conf/QUIRVANE.save")), 0600);
      EXPECT_EQ(DirNames(run.Path("conf")),
                std::vector<std::string>{"QUIRVANE.save"});
      EXPECT_EQ(DirNames(run.Dir()), std::vector<std::string>{"conf"});
    }
  }
}

// Closing the terminal window hangs the terminal up: the modified catalog
// goes to its ".save" file as on SIGHUP, and the program ends.
TEST(Signals, ClosingTheTerminalSavesAModifiedCatalogBesideIt) {
  QuirvaneRun run;
  run.Write("CAT.QVN", kCatalog);
  auto s = run.Start({"CAT"});
  AddRow(*s);
  ASSERT_TRUE(s->WaitQuiet(e2e::Millis(100)));
  s->HangUp();
  const std::optional<e2e::ExitStatus> status = s->WaitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, e2e::ExitStatus::KilledBy(SIGHUP));
  EXPECT_EQ(run.Read("CAT.QVN"), kCatalog);
  EXPECT_EQ(run.Read("CAT.QVN.save"),
            Rows({"ALPHA    TXT B07", kAdded, "ZETA     TXT A01"}));
  EXPECT_EQ(ModeOf(run.Path("CAT.QVN.save")), 0600);
  EXPECT_EQ(DirNames(run.Dir()),
            (std::vector<std::string>{"CAT.QVN", "CAT.QVN.save"}));
}

// The terminal modes as the program found them, and every report it
// switched on switched off again by the last bytes that name it.
void ExpectReportsOff(const e2e::Session& s) {
  ExpectTerminalGivenBack(s);
  EXPECT_FALSE(s.Modes().AppKeypad());
  EXPECT_FALSE(s.Modes().AppCursor());
  for (const auto& [on, off] : {std::pair{"\x1b[?1000h", "\x1b[?1000l"},
                                {"\x1b[?1002h", "\x1b[?1002l"},
                                {"\x1b[?1003h", "\x1b[?1003l"},
                                {"\x1b[?1006h", "\x1b[?1006l"},
                                {"\x1b[?1036h", "\x1b[?1036r"},
                                {"\x1b[>4;2m", "\x1b[>4;0m"},
                                {"\x1b[>1u", "\x1b[<u"}}) {
    EXPECT_TRUE(e2e::SwitchedOff(s.Output(), on, {off}));
  }
}

// Each ends the program with the catalog modified; the catalog file is
// never written, and every signal writes the ".save" file.
TEST(Signals, EveryWayOutWithAModifiedCatalogGivesTheTerminalBack) {
  struct Case {
    std::string Name;
    std::function<bool(e2e::Session&)> End;
    e2e::ExitStatus Status;
    bool SaveFile;
  };
  std::vector<Case> cases = {
      {"Alt+X, No",
       [](e2e::Session& s) {
         return s.Key("Alt+x") && s.WaitForText("Save changes?") && s.Key("n");
       },
       e2e::ExitStatus::Exited(0), false},
      {"SIGTERM", [](e2e::Session& s) { return s.Signal(SIGTERM); },
       e2e::ExitStatus::KilledBy(SIGTERM), true},
      {"SIGHUP", [](e2e::Session& s) { return s.Signal(SIGHUP); },
       e2e::ExitStatus::KilledBy(SIGHUP), true},
      {"SIGINT", [](e2e::Session& s) { return s.Signal(SIGINT); },
       e2e::ExitStatus::KilledBy(SIGINT), true},
      // Crashes write the copies as a last effort; the sanitizers of a
      // test build catch SIGSEGV, SIGBUS and SIGFPE themselves.
      {"SIGABRT", [](e2e::Session& s) { return s.Signal(SIGABRT); },
       e2e::ExitStatus::KilledBy(SIGABRT), true},
      {"SIGILL", [](e2e::Session& s) { return s.Signal(SIGILL); },
       e2e::ExitStatus::KilledBy(SIGILL), true},
  };
  // Every other signal that ends the program by default and is sent from
  // outside ends it as SIGTERM does.
  for (const int signal : {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                           SIGPROF, SIGXCPU, SIGIO, SIGRTMIN, SIGRTMAX}) {
    cases.push_back({strsignal(signal),
                     [signal](e2e::Session& s) { return s.Signal(signal); },
                     e2e::ExitStatus::KilledBy(signal), true});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QuirvaneRun run;
    run.Write("CAT.QVN", kCatalog);
    auto s = run.Start({"CAT"});
    AddRow(*s);
    ASSERT_TRUE(s->WaitQuiet(e2e::Millis(100)));
    ASSERT_TRUE(c.End(*s));
    EXPECT_EQ(s->WaitForExit(), c.Status);
    ExpectReportsOff(*s);
    EXPECT_EQ(run.Read("CAT.QVN"), kCatalog);
    EXPECT_EQ(std::filesystem::exists(run.Path("CAT.QVN.save")), c.SaveFile);
    // The copy is named once the terminal is the shell's again.
    if (c.SaveFile) {
      EXPECT_NE(s->Output().find("quirvane: the unsaved changes of " +
                                 run.RealPath("CAT.QVN") + " are kept in " +
                                 run.RealPath("CAT.QVN.save")),
                std::string::npos)
          << s->Dump();
    }
  }
}

// The program started from an interactive shell with job control, in the
// directory of run.
std::unique_ptr<e2e::Session> StartUnderAShell(const QuirvaneRun& run) {
  auto s = std::make_unique<e2e::Session>(
      e2e::SessionOptions{.Argv = {"bash", "--norc", "--noprofile", "-i"},
                          .Env = {{"PS1", "$ "},
                                  {"HISTFILE", "/dev/null"},
                                  {"SETTING", run.Dir()},
                                  {"SHELL", "/bin/sh"}},
                          .WorkDir = run.Dir()});
  EXPECT_TRUE(s->WaitForText("$"));
  s->Type(std::string(QUIRVANE_PATH) + " CAT\r");
  EXPECT_TRUE(s->WaitForText(test::kMenuBarLabel));
  EXPECT_TRUE(s->WaitQuiet(e2e::Millis(100)));
  return s;
}

// The process the shell of s runs in the foreground; 0 when none.
pid_t ShellChild(const e2e::Session& s) {
  const std::string pid = std::to_string(s.Pid());
  std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
  pid_t child = 0;
  children >> child;
  return child;
}

// Whether the terminal is the program's (its screen, mouse and key
// reports) or not.
void ExpectTaken(const e2e::Session& s, bool taken) {
  EXPECT_EQ(s.Props().AltScreen, taken);
  EXPECT_EQ(s.Props().Mouse != e2e::MouseTracking::kNone, taken);
  EXPECT_EQ(s.Modes().SgrMouse(), taken);
  EXPECT_EQ(s.Modes().KittyFlags() != 0, taken);
}

// Stopped from the shell and brought back, or gone to the shell of the
// File menu and back: the terminal is the shell's meanwhile, the program's
// again after, with the catalog still modified; its end gives the terminal
// back as it was before the program ran.
TEST(Signals, AStopOrTheShellGiveTheTerminalBackAndTakeItAgain) {
  const struct {
    const char* Name;
    std::function<bool(e2e::Session&)> Leave;
    const char* Away;  // what the shell shows meanwhile
    std::function<bool(e2e::Session&)> Return;
  } cases[] = {
      {"Ctrl+Z, fg", [](e2e::Session& s) { return s.Key("Ctrl+z"); }, "Stopped",
       [](e2e::Session& s) { return s.Type("fg\r"); }},
      {"SIGTSTP, SIGCONT",
       [](e2e::Session& s) {
         const pid_t program = ShellChild(s);
         return program > 0 && ::kill(program, SIGTSTP) == 0;
       },
       "Stopped",
       [](e2e::Session& s) {
         // Continued behind the shell's back, then given the terminal.
         const pid_t program = ShellChild(s);
         return program > 0 && ::kill(program, SIGCONT) == 0 && s.Type("fg\r");
       }},
      {"DOS shell, exit",
       [](e2e::Session& s) {
         return s.Key("Alt+f") && s.WaitForText("DOS shell") && s.Key("d");
       },
       "Type exit to return.",
       [](e2e::Session& s) { return s.Type("exit\r"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QuirvaneRun run;
    run.Write("CAT.QVN", kCatalog);
    auto s = StartUnderAShell(run);
    AddRow(*s);
    ASSERT_TRUE(s->WaitQuiet(e2e::Millis(100)));

    ASSERT_TRUE(c.Leave(*s));
    ASSERT_TRUE(s->WaitForText(c.Away));
    ASSERT_TRUE(s->WaitQuiet(e2e::Millis(200)));
    ExpectTaken(*s, false);
    ASSERT_TRUE(c.Return(*s));
    ASSERT_TRUE(s->WaitForText(test::kMenuBarLabel));
    ASSERT_TRUE(s->WaitForText("</"));
    ASSERT_TRUE(s->WaitQuiet(e2e::Millis(100)));
    ExpectTaken(*s, true);

    ASSERT_TRUE(s->Key("Alt+x"));
    ASSERT_TRUE(s->WaitForText("Save changes?"));
    ASSERT_TRUE(s->Key("n"));
    ASSERT_TRUE(s->WaitForTextGone(test::kMenuBarLabel));
    ASSERT_TRUE(s->Type("exit\r"));
    EXPECT_EQ(s->WaitForExit(), e2e::ExitStatus::Exited(0));
    ExpectReportsOff(*s);
    EXPECT_EQ(run.Read("CAT.QVN"), kCatalog);
    EXPECT_EQ(DirNames(run.Dir()), std::vector<std::string>{"CAT.QVN"});
  }
}

}  // namespace
