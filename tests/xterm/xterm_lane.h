// Debian's xterm, with its default resources, on an X server of its own
// (Xvfb), running a program from a shell script as a user's shell would,
// with keys pressed through the X server (xdotool, XTEST). Nothing reads
// xterm's screen: a test looks at what the program leaves behind, and at
// what the terminal does once the program has ended.
//
//   XServer x(dir);  // Display() empty, Problem() why, when none can start
//   XtermRun run(x, dir, {.Command = {program, "CAT.QVN"}});
//   ASSERT_TRUE(run.WaitForOutput("\x1b[>1u"));  // the program's modes on
//   ASSERT_TRUE(run.Press({"alt+x"}));
//   const std::optional<Ending> end = run.Finish({"alt+x", "ctrl+m"});
//   EXPECT_EQ(end->Status, 0);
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

namespace xterm_lane {

inline constexpr std::chrono::seconds kDeadline{30};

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

// How the program and its terminal ended, as the script around it saw it.
struct Ending {
  int Status = -1;         // As the shell reports it: 128 + the signal for one.
  std::string SttyBefore;  // stty -g before the program, and after it.
  std::string SttyAfter;
  // What the terminal sent, in raw mode, for the keys pressed afterwards.
  std::string KeysAfter;
};

struct XtermOptions {
  std::vector<std::string> Command{};    // The program and its arguments.
  std::vector<std::string> Resources{};  // -xrm lines, over the defaults.
  // Variables for the program, besides DISPLAY, HOME (dir, so that no
  // resources of the user's apply), LANG and LC_ALL (C.UTF-8).
  std::vector<std::pair<std::string, std::string>> Env{};
};

// An 80x25 xterm in dir running the command, files of its own in dir.
class XtermRun {
 public:
  XtermRun(const XServer& x, const std::string& dir, XtermOptions options);
  ~XtermRun();
  XtermRun(const XtermRun&) = delete;
  XtermRun& operator=(const XtermRun&) = delete;

  // Waits for text in what xterm has read from the program (its log): the
  // bytes before it have reached the terminal.
  ::testing::AssertionResult WaitForOutput(std::string_view text);
  // Presses the keys (xdotool names: "alt+x", "Return", "shift+a") in
  // xterm's window, focused first.
  ::testing::AssertionResult Press(const std::vector<std::string>& keys);
  // Sends the program a signal, once it has started.
  ::testing::AssertionResult Signal(int signal);
  // Waits for the program to end, presses keysAfter (three bytes' worth)
  // once the terminal is the shell's again, and reads what was left.
  std::optional<Ending> Finish(const std::vector<std::string>& keysAfter);

 private:
  ::testing::AssertionResult Focus();
  // The program's process, or -1 before it has started.
  pid_t ProgramPid() const;
  // Whether xterm has ended, reaped then, and why.
  bool Gone(std::string& why);
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  std::string display_;
  std::string dir_;
  pid_t pid_ = -1;
  std::string window_;
};

}  // namespace xterm_lane
