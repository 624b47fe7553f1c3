// The terminal taken and given back, driven by terminal_probe: at start (or
// why not), on every way out, on a stop and on SIGCONT, also with a shell
// around the probe that goes on after it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness.h"
#include "terminal/probe_session.h"
#include "tui/core/event.h"
#include "tui/core/key_codes.h"

namespace terminal_e2e {
namespace {

using e2e::Button;

// Every mode the backend switches on, and how it goes off.
void ExpectRestored(Session& s) {
  EXPECT_TRUE(s.TermiosRestored());
  EXPECT_FALSE(s.Props().AltScreen);
  EXPECT_TRUE(s.Cursor().Visible);
  EXPECT_EQ(s.Props().Mouse, e2e::MouseTracking::kNone);
  EXPECT_FALSE(s.Modes().SgrMouse());
  EXPECT_FALSE(s.Modes().AppKeypad());
  EXPECT_FALSE(s.Modes().AppCursor());
  EXPECT_FALSE(s.Modes().MetaSendsEscape());
  EXPECT_EQ(s.Modes().ModifyOtherKeys(), 0);
  EXPECT_EQ(s.Modes().KittyFlags(), 0);
  EXPECT_TRUE(e2e::SwitchedOff(s.Output(), "\x1b[?1002h", {"\x1b[?1002l"}));
  EXPECT_TRUE(e2e::SwitchedOff(s.Output(), "\x1b[?1006h", {"\x1b[?1006l"}));
  EXPECT_TRUE(e2e::SwitchedOff(s.Output(), "\x1b[?1036h", {"\x1b[?1036r"}));
  EXPECT_TRUE(e2e::SwitchedOff(s.Output(), "\x1b[>4;2m", {"\x1b[>4;0m"}));
  EXPECT_TRUE(e2e::SwitchedOff(s.Output(), "\x1b[>1u", {"\x1b[<u"}));
}

TEST(TerminalRestore, EveryWayOutGivesTheTerminalBack) {
  const struct {
    const char* name;
    std::function<bool(Session&)> end;
    e2e::ExitStatus status;
  } cases[] = {
      {"F10", [](Session& s) { return s.Key("F10"); },
       e2e::ExitStatus::Exited(0)},
      {"std::exit", [](Session& s) { return s.Key("F9"); },
       e2e::ExitStatus::Exited(3)},
      {"SIGTERM", [](Session& s) { return s.Signal(SIGTERM); },
       e2e::ExitStatus::KilledBy(SIGTERM)},
      {"SIGHUP", [](Session& s) { return s.Signal(SIGHUP); },
       e2e::ExitStatus::KilledBy(SIGHUP)},
      {"SIGINT", [](Session& s) { return s.Signal(SIGINT); },
       e2e::ExitStatus::KilledBy(SIGINT)},
      {"abort", [](Session& s) { return s.Key("F8"); },
       e2e::ExitStatus::KilledBy(SIGABRT)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Probe probe;
    Session& s = probe.S();
    ASSERT_TRUE(s.Modes().SgrMouse());
    ASSERT_TRUE(s.Props().AltScreen);
    ASSERT_TRUE(c.end(s));
    EXPECT_EQ(s.WaitForExit(), c.status);
    ExpectRestored(s);
  }
}

TEST(TerminalRestore, SuspendGivesTheTerminalBackAndResumeTakesItAgain) {
  Probe probe;
  Session& s = probe.S();
  const size_t before = s.Output().size();
  EXPECT_EQ(probe.Key("F2", kPlain), KeyText(kbF2, 0));
  const std::string during = s.Output().substr(before);
  const size_t off = during.find("\x1b[?1006l");
  const size_t left = during.find("\x1b[?1049l");
  const size_t back = during.find("\x1b[?1049h");
  const size_t on = during.find("\x1b[?1006h");
  ASSERT_NE(off, std::string::npos);
  ASSERT_NE(left, std::string::npos);
  ASSERT_NE(back, std::string::npos);
  ASSERT_NE(on, std::string::npos);
  EXPECT_LT(off, left);
  EXPECT_LT(left, back);
  EXPECT_LT(back, on);
  EXPECT_NE(during.find("\x1b[<u"), std::string::npos);

  // The screen is the probe's again, all of it, and input still arrives.
  EXPECT_TRUE(s.Props().AltScreen);
  EXPECT_EQ(probe.Text(3), "size 80x25");
  EXPECT_EQ(probe.Cells(kGlyphRow, 4), "░▒▓█");
  EXPECT_EQ(s.Modes().KittyFlags(), 1);
  EXPECT_EQ(probe.Key("Ctrl+m", kKitty), KeyText(kbCtrlM, kbCtrlShift));
  EXPECT_EQ(probe.Mouse([&] { return s.MousePress(Button::kLeft, 3, 4); }),
            MouseText("press", mbLeftButton, 4, 3));
}

TEST(TerminalRestore, SignalsThatEndTheProgramGiveTheTerminalBackFirst) {
  const int signals[] = {SIGQUIT,   SIGUSR1,  SIGUSR2,      SIGALRM,
                         SIGVTALRM, SIGPROF,  SIGXCPU,      SIGXFSZ,
                         SIGSYS,    SIGTRAP,  SIGIO,        SIGSTKFLT,
                         SIGPWR,    SIGRTMIN, SIGRTMIN + 5, SIGRTMAX};
  for (const int signal : signals) {
    SCOPED_TRACE(strsignal(signal));
    Probe probe;
    Session& s = probe.S();
    ASSERT_TRUE(s.Signal(signal));
    EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::KilledBy(signal));
    ExpectRestored(s);
  }
}

// The rows down to the last one that is not empty.
std::vector<std::string> Shown(const Session& s) {
  std::vector<std::string> rows = s.ScreenRows();
  while (!rows.empty() && rows.back().empty())
    rows.pop_back();
  return rows;
}

// The probe started from a shell, which goes on once the probe has ended:
// the shell's screen comes back as it was (or clean, on a terminal without
// an alternate screen), and lines written after it scroll the whole screen
// with the last one at the bottom.
TEST(TerminalRestore, TheShellsScreenComesBackAndScrollsWhole) {
  const struct {
    const char* term;
    int rows;
    int cols;
    bool alternateScreen;
  } terms[] = {
      {"xterm", 25, 80, true},
      {"xterm-256color", 25, 80, true},
      {"screen-256color", 25, 80, true},
      {"vt100", 30, 100, false},
  };
  const struct {
    const char* name;
    std::function<bool(Probe&)> end;
    int status;        // As the shell tells it.
    const char* said;  // What the shell says about it, or nothing.
  } ends[] = {
      {"F10", [](Probe& p) { return p.S().Key("F10"); }, 0, nullptr},
      {"SIGTERM", [](Probe& p) { return kill(p.Pid(), SIGTERM) == 0; }, 143,
       "Terminated"},
      {"SIGHUP", [](Probe& p) { return kill(p.Pid(), SIGHUP) == 0; }, 129,
       "Hangup"},
      {"SIGINT", [](Probe& p) { return kill(p.Pid(), SIGINT) == 0; }, 130,
       nullptr},
      {"abort", [](Probe& p) { return p.S().Key("F8"); }, 134, "Aborted"},
  };
  for (const auto& t : terms) {
    const int lines = t.rows + 5;
    const std::string script =
        "echo before; \"$0\"; echo \"status $?\"; read line; i=1; "
        "while [ $i -le " +
        std::to_string(lines) +
        " ]; do echo \"line $i\"; i=$((i+1)); done; printf end; read line";
    for (const auto& e : ends) {
      SCOPED_TRACE(std::string(t.term) + ", " + e.name);
      Probe probe({.Argv = {"/bin/sh", "-c", script, kProbe},
                   .Rows = t.rows,
                   .Cols = t.cols,
                   .Env = {{"TERM", t.term}}});
      Session& s = probe.S();
      ASSERT_GT(probe.Pid(), 0) << s.Dump();
      ASSERT_TRUE(e.end(probe));
      const std::string status = "status " + std::to_string(e.status);
      ASSERT_TRUE(s.WaitForText(status));
      ASSERT_TRUE(s.WaitQuiet(Millis{100}));
      std::vector<std::string> shell;
      if (t.alternateScreen)
        shell.push_back("before");
      if (e.said != nullptr)
        shell.push_back(e.said);
      shell.push_back(status);
      EXPECT_EQ(Shown(s), shell) << s.Dump();
      ExpectRestored(s);

      ASSERT_TRUE(s.SendRaw("\r"));
      ASSERT_TRUE(s.WaitForTextOnRow(t.rows - 1, "end"));
      EXPECT_EQ(s.RowText(t.rows - 2), "line " + std::to_string(lines));
      EXPECT_EQ(s.RowText(0), "line " + std::to_string(lines - t.rows + 2));
      ASSERT_TRUE(s.SendRaw("\r"));
      EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::Exited(0));
    }
  }
}

// Modes, keypad, mouse and key reports: all on, as the probe takes the
// terminal, or all off.
void ExpectTaken(Session& s, bool taken) {
  EXPECT_EQ(s.Props().AltScreen, taken);
  EXPECT_EQ(s.Props().Mouse,
            taken ? e2e::MouseTracking::kDrag : e2e::MouseTracking::kNone);
  EXPECT_EQ(s.Modes().SgrMouse(), taken);
  EXPECT_EQ(s.Modes().AppKeypad(), taken);
  EXPECT_EQ(s.Modes().MetaSendsEscape(), taken);
  EXPECT_EQ(s.Modes().ModifyOtherKeys(), taken ? 2 : 0);
  EXPECT_EQ(s.Modes().KittyFlags(), taken ? 1 : 0);
  if (!taken) {
    EXPECT_TRUE(s.Cursor().Visible);
  }
}

// The whole screen is the probe's, at this size, and it takes input.
void ExpectProbeAnswers(Session& s, int rows, int cols) {
  const std::string size =
      "size " + std::to_string(cols) + "x" + std::to_string(rows);
  EXPECT_TRUE(s.WaitForTextOnRow(3, size));
  EXPECT_TRUE(s.WaitForTextOnRow(kGlyphRow, "░▒▓█"));
  EXPECT_TRUE(s.WaitForTextOnRow(9, "pid"));
  // The frame's last line may come in a later piece of the output.
  EXPECT_TRUE(s.WaitForTextOnRow(rows - 1, "╝"));
  EXPECT_EQ(s.CellAt(0, 0).Text, "╔");
  EXPECT_EQ(s.CellAt(rows - 1, cols - 1).Text, "╝");
  ASSERT_TRUE(s.Key("Ctrl+m", kKitty));
  EXPECT_TRUE(s.WaitForTextOnRow(1, KeyText(kbCtrlM, kbCtrlShift)));
  ASSERT_TRUE(s.MousePress(Button::kLeft, 3, 4));
  EXPECT_TRUE(s.WaitForTextOnRow(2, MouseText("press", mbLeftButton, 4, 3)));
}

const e2e::SessionOptions kJobControlShell = {
    .Argv = {"bash", "--norc", "--noprofile", "-i"},
    .Env = {{"PS1", "$ "}, {"HISTFILE", "/dev/null"}}};

// Under a shell with job control the probe stops with the terminal given
// back, and takes all of it again, at the size it now has, on fg. Sent on
// in the background (bg) meanwhile, it leaves the terminal to the shell.
TEST(TerminalStop, GivesTheTerminalBackAndTakesItAgainOnFg) {
  const struct {
    const char* name;
    std::function<bool(Probe&)> stop;
    bool background;
  } stops[] = {
      {"kill -TSTP", [](Probe& p) { return kill(p.Pid(), SIGTSTP) == 0; },
       false},
      {"Ctrl+Z", [](Probe& p) { return p.S().Key("Ctrl+z", kPlain); }, false},
      {"Ctrl+Z reported", [](Probe& p) { return p.S().Key("Ctrl+z", kKitty); },
       false},
      {"Ctrl+Z, bg", [](Probe& p) { return p.S().Key("Ctrl+z", kPlain); },
       true},
  };
  for (const auto& c : stops) {
    SCOPED_TRACE(c.name);
    Probe probe(kJobControlShell, kProbe);
    Session& s = probe.S();
    ASSERT_TRUE(c.stop(probe));
    ASSERT_TRUE(s.WaitForText("Stopped"));
    ExpectTaken(s, false);
    EXPECT_TRUE(s.WaitForText("$ " + kProbe));
    if (c.background) {
      ASSERT_TRUE(s.Type("bg\r"));
      ASSERT_TRUE(s.Type("echo shell-$((40+2))\r"));
      ASSERT_TRUE(s.WaitForText("shell-42"));
      ASSERT_TRUE(s.WaitQuiet(Millis{100}));
      ExpectTaken(s, false);
    }

    s.Resize(30, 100);
    ASSERT_TRUE(s.Type("fg\r"));
    ExpectProbeAnswers(s, 30, 100);
    ExpectTaken(s, true);

    ASSERT_TRUE(s.Key("F10"));
    ASSERT_TRUE(s.WaitForTextGone("pid"));
    ASSERT_TRUE(s.Type("exit\r"));
    EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::Exited(0));
    ExpectRestored(s);
  }
}

// What a shell does with the terminal while the program is stopped: sets
// its own modes, leaves the alternate screen and switches the keypad and
// mouse reports off, shows its prompt.
void ActAsTheShell(pid_t pid, const termios& modes) {
  const std::string path = "/proc/" + std::to_string(pid) + "/fd/0";
  const int tty = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(tty, 0) << path << ": " << std::strerror(errno);
  EXPECT_EQ(tcsetattr(tty, TCSANOW, &modes), 0);
  const std::string_view shell = "\x1b[?1049l\x1b>\x1b[?1002l\x1b[?1006l$ ";
  EXPECT_EQ(write(tty, shell.data(), shell.size()),
            static_cast<ssize_t>(shell.size()));
  close(tty);
}

// Stopped where it cannot catch it (SIGSTOP), the program keeps the
// terminal, and the shell changes it meanwhile: on SIGCONT it takes all of
// it again, without asking twice for what it asked for once.
TEST(TerminalStop, SigcontTakesTheTerminalAgainInFull) {
  Probe probe;
  Session& s = probe.S();
  ASSERT_TRUE(s.Signal(SIGSTOP));
  ActAsTheShell(s.Pid(), s.StartTermios());
  ASSERT_TRUE(s.WaitForText("$"));
  ASSERT_FALSE(s.Props().AltScreen);
  ASSERT_TRUE(s.Signal(SIGCONT));
  ExpectProbeAnswers(s, 25, 80);
  ExpectTaken(s, true);
  EXPECT_FALSE(s.TermiosRestored()) << "the probe's raw modes, not the shell's";
  ASSERT_TRUE(s.Key("F10"));
  EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::Exited(0));
  ExpectRestored(s);
}

// Without job control nobody would give the terminal back to the program:
// Ctrl+Z is a key then, and a SIGTSTP stops nothing.
TEST(TerminalStop, WithoutJobControlNothingStops) {
  const struct {
    const char* name;
    e2e::SessionOptions options;
  } cases[] = {
      {"session leader", {.Argv = {kProbe}}},
      {"SIGTSTP ignored",
       {.Argv = {"/bin/sh", "-c", "trap '' TSTP; \"$0\"", kProbe}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Probe probe(c.options);
    Session& s = probe.S();
    const std::string ctrlZ = KeyText(CtrlCodeOf('z'), kbCtrlShift);
    EXPECT_EQ(probe.Key("Ctrl+z", kPlain), ctrlZ);
    EXPECT_EQ(probe.Key("Ctrl+z", kKitty), ctrlZ);
    ASSERT_TRUE(kill(probe.Pid(), SIGTSTP) == 0);
    ASSERT_TRUE(s.WaitQuiet(Millis{200}));
    ExpectProbeAnswers(s, 25, 80);
    ExpectTaken(s, true);
  }
}

TEST(TerminalStart, SaysWhyItCannotUseTheTerminal) {
  const struct {
    e2e::SessionOptions options;
    const char* why;
  } cases[] = {
      {{.Argv = {kProbe}, .Env = {{"TERM", std::nullopt}}}, "TERM is not set"},
      {{.Argv = {kProbe}, .Env = {{"TERM", ""}}}, "TERM is not set"},
      {{.Argv = {kProbe}, .Env = {{"TERM", "dumb"}}},
       "TERM=dumb cannot show a full-screen program"},
      {{.Argv = {kProbe}, .Env = {{"TERM", "foo"}}},
       "unknown terminal type \"foo\""},
      // In a session of its own it has no controlling terminal; only its
      // standard error is one.
      {{.Argv = {"/bin/sh", "-c", "exec setsid -w \"$0\" </dev/null >/dev/null",
                 kProbe}},
       "no terminal (standard input, output and /dev/tty are not terminals)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Session s(c.options);
    EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::Exited(1));
    EXPECT_EQ(s.Output(), std::string("terminal_probe: cannot use this "
                                      "terminal: ") +
                              c.why + "\r\n");
    EXPECT_TRUE(s.TermiosRestored());
  }
}

TEST(TerminalStart, TakesTheTerminalWhateverTheStandardStreamsAre) {
  const struct {
    const char* name;
    const char* script;
  } cases[] = {
      {"redirected", "exec \"$0\" </dev/null >/dev/null"},
      {"no controlling terminal", "exec setsid -w \"$0\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Probe probe({.Argv = {"/bin/sh", "-c", c.script, kProbe}});
    Session& s = probe.S();
    EXPECT_EQ(probe.Key("a", kPlain), KeyText(0x1E61, 0));
    ASSERT_TRUE(s.Key("F10"));
    EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::Exited(0));
    ExpectRestored(s);
  }
}

}  // namespace
}  // namespace terminal_e2e
