// A real terminal emulator (xterm, rxvt-unicode, st, mlterm, kitty) with
// its default settings, on an X server of its own (Xvfb), running a
// program from a shell script as a user's shell would, with keys pressed
// through the X server (xdotool, XTEST). Nothing reads the terminal's
// screen: a test looks at what the program leaves behind, and at what the
// terminal does once the program has ended.
//
//   XServer x(dir);  // Display() empty, Problem() why, when none can start
//   TerminalRun run(x, kXterm, dir, {.Command = {program, "CAT.QVN"}});
//   ASSERT_TRUE(run.WaitForProgram());  // it waits for keys, all it sent
//                                       // read by the terminal
//   ASSERT_TRUE(run.Press({"alt+x"}));
//   const std::optional<Ending> end = run.Finish({"alt+x", "ctrl+m"});
//   EXPECT_EQ(end->Status, 0);
//
// That the terminal has read what the program sent is known from the
// terminal itself: once the program waits in poll, the test sets the
// window's title through the program's terminal, and the title shows
// only after what came before it.
//
// Every wait has a generous deadline; what the test started is ended by
// its destructor, whatever happened.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace terminal_lane {

inline constexpr std::chrono::seconds kDeadline{60};

// Xvfb on the first display number free (-displayfd), no TCP.
class XServer {
 public:
  explicit XServer(const std::string& dir);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // ":N", or empty when the server could not be started.
  const std::string& Display() const { return display_; }
  const std::string& Problem() const { return problem_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string problem_;
};

// A terminal emulator as the lane starts it, 80 columns by 25 lines:
// Options follow the program's name, then CommandFlag (if any) and the
// command the terminal runs.
struct TerminalProgram {
  std::string Name;
  std::vector<std::string> Options;
  std::string CommandFlag;
  // Variables it needs, besides those every run has.
  std::vector<std::pair<std::string, std::string>> Env{};
};

inline const TerminalProgram kXterm = {"xterm", {"-geometry", "80x25"}, "-e"};
inline const TerminalProgram kRxvtUnicode = {"urxvt",
                                             {"-geometry", "80x25"},
                                             "-e"};
inline const TerminalProgram kSt = {"st", {"-g", "80x25"}, "-e"};
inline const TerminalProgram kMlterm = {"mlterm", {"-g", "80x25"}, "-e"};
// kitty draws with OpenGL: under Xvfb through Mesa's software renderer.
inline const TerminalProgram kKitty = {
    "kitty",
    {"-o", "initial_window_width=80c", "-o", "initial_window_height=25c", "-o",
     "remember_window_size=no"},
    "",
    {{"LIBGL_ALWAYS_SOFTWARE", "1"}}};

// How the program and its terminal ended, as the script around it saw it.
struct Ending {
  int Status = -1;         // As the shell reports it: 128 + the signal for one.
  std::string SttyBefore;  // stty -g before the program, and after it.
  std::string SttyAfter;
  // What the terminal sent, in raw mode, for the keys pressed afterwards.
  std::string KeysAfter;
};

struct RunOptions {
  std::vector<std::string> Command{};  // The program and its arguments.
  // The terminal's own options, after those of its TerminalProgram.
  std::vector<std::string> TerminalOptions{};
  // Variables for the program, besides DISPLAY, HOME (dir, so that no
  // settings of the user's apply), LANG and LC_ALL (C.UTF-8).
  std::vector<std::pair<std::string, std::string>> Env{};
};

// The terminal in dir running the command, files of its own in dir.
class TerminalRun {
 public:
  TerminalRun(const XServer& x,
              const TerminalProgram& terminal,
              const std::string& dir,
              RunOptions options);
  ~TerminalRun();
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  // Waits for the terminal to run the script: its window is there.
  ::testing::AssertionResult Started();
  // Waits for the program to wait for input, and for the terminal to
  // have read all the program sent until then.
  ::testing::AssertionResult WaitForProgram();
  // Presses the keys (xdotool names: "alt+x", "Return", "shift+a") in the
  // terminal's window, focused first.
  ::testing::AssertionResult Press(const std::vector<std::string>& keys);
  // Sends the program a signal, once it has started.
  ::testing::AssertionResult Signal(int signal);
  // Waits for the program to end, presses keysAfter (three bytes' worth)
  // once the terminal is the shell's again and has read all the program
  // sent, and reads what was left.
  std::optional<Ending> Finish(const std::vector<std::string>& keysAfter);

 private:
  ::testing::AssertionResult Focus();
  // Waits for a window titled title.
  ::testing::AssertionResult WaitForTitle(const std::string& title);
  // The program's process, or -1 before it has started.
  pid_t ProgramPid() const;
  // Whether the terminal has ended, reaped then, and why.
  bool Gone(std::string& why);
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  std::string name_;
  std::string display_;
  std::string dir_;
  // What the titles the run waits for begin with, different for each.
  std::string mark_;
  pid_t pid_ = -1;
  std::string window_;
};

}  // namespace terminal_lane
