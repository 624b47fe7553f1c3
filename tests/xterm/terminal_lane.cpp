#include "xterm/terminal_lane.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>
#include <utility>

extern char** environ;

namespace terminal_lane {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kPoll{20};
// How long an ended process may take to go before it is killed.
constexpr std::chrono::seconds kEndGrace{5};

// What the terminal runs: the program as a user's shell would run it,
// and around it what the test reads, each file put in place whole once
// written. Once the program has ended, the title tells that the terminal
// has read all it sent.
constexpr std::string_view kScript = R"sh(cd "$(dirname "$0")" || exit 1
echo "$WINDOWID" > windowid.new && mv windowid.new windowid
tty > tty.new && mv tty.new tty
stty -g > stty-before.new && mv stty-before.new stty-before
sh -c 'echo $$ > pid.new && mv pid.new pid && exec "$@"' sh "$@"
status=$?
stty -g > stty-after.new && mv stty-after.new stty-after
stty raw -echo
printf '\033]2;%s\007' "$QVN_LANE_MARK-after"
dd bs=1 count=3 of=keys-after.new 2>/dev/null && mv keys-after.new keys-after
stty "$(cat stty-after)"
echo "$status" > status.new && mv status.new status
)sh";

// The title the test sets once the program waits for keys, and the one
// the script sets once the program has ended, after the run's mark.
constexpr std::string_view kReady = "-ready";
constexpr std::string_view kAfter = "-after";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
    text.pop_back();
  return text;
}

// Bytes as C escapes, for failure messages.
std::string Escaped(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7f && b != '\\') {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
    }
  }
  return out;
}

std::string Tail(const std::string& path) {
  const std::string text = ReadFile(path);
  constexpr size_t kShown = 600;
  return Escaped(text.size() > kShown ? text.substr(text.size() - kShown)
                                      : text);
}

// The test's own environment with changes; a change without a value
// removes the variable.
std::vector<std::string> Environment(
    const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (!changes.contains(std::string(entry.substr(0, entry.find('=')))))
      env.emplace_back(entry);
  }
  for (const auto& [name, value] : changes) {
    if (value)
      env.push_back(name + "=" + *value);
  }
  return env;
}

// Starts argv, looked up in PATH, with standard input from /dev/null and
// its output to the file output; keep, unless -1, is its descriptor 3.
// The process is not waited for here.
pid_t Spawn(const std::vector<std::string>& argv,
            const std::vector<std::string>& env,
            const std::string& output,
            int keep = -1) {
  // All that the child uses is made before the fork.
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& entry : env)
    envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int out =
      open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in < 0 || out < 0) {
    close(in);
    close(out);
    return -1;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    if (keep == 3)
      fcntl(keep, F_SETFD, 0);
    else if (keep >= 0)
      dup2(keep, 3);
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
  }
  close(in);
  close(out);
  return pid;
}

// Waits for a child until the deadline; its wait status, or nothing.
std::optional<int> Reap(pid_t pid, Clock::time_point deadline) {
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid)
      return status;
    if (done < 0 && errno != EINTR)
      return std::nullopt;
    if (Clock::now() >= deadline)
      return std::nullopt;
    std::this_thread::sleep_for(kPoll);
  }
}

// Ends a child of ours: asked first, killed when it does not go.
void End(pid_t pid) {
  if (pid <= 0)
    return;
  kill(pid, SIGTERM);
  if (!Reap(pid, Clock::now() + kEndGrace)) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

std::string StatusText(int status) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
    return "exit 127: not found";
  if (WIFEXITED(status))
    return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status))
    return std::string("killed by ") + strsignal(WTERMSIG(status));
  return "status " + std::to_string(status);
}

// Runs a tool to its end, within the deadline: its exit code and output.
struct ToolRun {
  int Code = -1;
  std::string Output;
};

ToolRun RunTool(const std::vector<std::string>& argv,
                const std::vector<std::string>& env,
                const std::string& output) {
  ToolRun run;
  const pid_t pid = Spawn(argv, env, output);
  if (pid < 0)
    return run;
  const std::optional<int> status = Reap(pid, Clock::now() + kDeadline);
  if (!status) {
    End(pid);
    run.Output = "(still running at the deadline)";
    return run;
  }
  run.Code = WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
  run.Output = ReadFile(output);
  return run;
}

}  // namespace

XServer::XServer(const std::string& dir) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    problem_ = std::string("no pipe: ") + std::strerror(errno);
    return;
  }
  const std::string log = dir + "/xvfb.log";
  // Without reset a second client finds the server as the first left it.
  pid_ = Spawn({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset",
                "-screen", "0", "1024x768x24"},
               Environment({}), log, fds[1]);
  close(fds[1]);
  std::string number;
  const Clock::time_point deadline = Clock::now() + kDeadline;
  while (pid_ > 0 && number.find('\n') == std::string::npos &&
         Clock::now() < deadline) {
    pollfd fd{fds[0], POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(kPoll.count())) <= 0)
      continue;
    char buffer[16];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0)
      break;
    number.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  number = Trimmed(number);
  if (!number.empty()) {
    display_ = ":" + number;
    return;
  }
  if (pid_ < 0) {
    problem_ = "Xvfb could not be started";
    return;
  }
  kill(pid_, SIGTERM);
  const std::optional<int> status = Reap(pid_, Clock::now() + kEndGrace);
  if (!status) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
  problem_ = "Xvfb gave no display (" +
             (status ? StatusText(*status) : std::string("no answer")) +
             "): " + Tail(log);
}

XServer::~XServer() {
  End(pid_);
}

TerminalRun::TerminalRun(const XServer& x,
                         const TerminalProgram& terminal,
                         const std::string& dir,
                         RunOptions options)
    : name_(terminal.Name), display_(x.Display()), dir_(dir) {
  static int runs = 0;
  mark_ = "qvn-lane-" + std::to_string(getpid()) + "-" + std::to_string(++runs);
  std::ofstream(Path("run.sh")) << kScript;
  std::vector<std::string> argv = {terminal.Name};
  argv.insert(argv.end(), terminal.Options.begin(), terminal.Options.end());
  argv.insert(argv.end(), options.TerminalOptions.begin(),
              options.TerminalOptions.end());
  if (!terminal.CommandFlag.empty())
    argv.push_back(terminal.CommandFlag);
  argv.insert(argv.end(), {"/bin/sh", Path("run.sh")});
  argv.insert(argv.end(), options.Command.begin(), options.Command.end());
  std::map<std::string, std::optional<std::string>> env = {
      {"DISPLAY", display_},
      {"HOME", dir_},
      {"LANG", "C.UTF-8"},
      {"LC_ALL", "C.UTF-8"},
      {"QVN_LANE_MARK", mark_},
      // No settings but the terminal's own defaults, no size but the
      // terminal's.
      {"XENVIRONMENT", std::nullopt},
      {"XAPPLRESDIR", std::nullopt},
      {"XUSERFILESEARCHPATH", std::nullopt},
      {"XDG_CONFIG_HOME", std::nullopt},
      {"XDG_CONFIG_DIRS", std::nullopt},
      {"KITTY_CONFIG_DIRECTORY", std::nullopt},
      {"WAYLAND_DISPLAY", std::nullopt},
      {"LINES", std::nullopt},
      {"COLUMNS", std::nullopt},
  };
  for (const auto& [name, value] : terminal.Env)
    env[name] = value;
  for (const auto& [name, value] : options.Env)
    env[name] = value;
  pid_ = Spawn(argv, Environment(env), Path("terminal.out"));
}

TerminalRun::~TerminalRun() {
  End(pid_);
  // Its terminal gone, the program ends by SIGHUP; one that does not is
  // killed, so that nothing writes to the directory once it is removed.
  const pid_t program = ProgramPid();
  const Clock::time_point deadline = Clock::now() + kEndGrace;
  while (program > 0 && kill(program, 0) == 0) {
    if (Clock::now() >= deadline) {
      kill(program, SIGKILL);
      break;
    }
    std::this_thread::sleep_for(kPoll);
  }
}

bool TerminalRun::Gone(std::string& why) {
  if (pid_ < 0) {
    why = name_ + " is not running";
    return true;
  }
  const std::optional<int> status = Reap(pid_, Clock::now());
  if (!status)
    return false;
  pid_ = -1;
  why = name_ + " ended (" + StatusText(*status) +
        "), saying: " + Tail(Path("terminal.out"));
  return true;
}

::testing::AssertionResult TerminalRun::Started() {
  const Clock::time_point deadline = Clock::now() + kDeadline;
  std::string why;
  while (window_.empty()) {
    window_ = Trimmed(ReadFile(Path("windowid")));
    if (!window_.empty())
      break;
    if (Gone(why) || Clock::now() >= deadline)
      return ::testing::AssertionFailure()
             << name_ << " ran no script. " << why;
    std::this_thread::sleep_for(kPoll);
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult TerminalRun::WaitForTitle(const std::string& title) {
  const std::vector<std::string> env = Environment({{"DISPLAY", display_}});
  const Clock::time_point deadline = Clock::now() + kDeadline;
  std::string why;
  for (;;) {
    const ToolRun found =
        RunTool({"xdotool", "search", "--name", "^" + title + "$"}, env,
                Path("xdotool.out"));
    if (found.Code == 0 && !Trimmed(found.Output).empty())
      return ::testing::AssertionSuccess();
    if (Gone(why) || Clock::now() >= deadline)
      return ::testing::AssertionFailure()
             << "no window of " << name_ << " is titled " << title << ". "
             << why;
    std::this_thread::sleep_for(kPoll);
  }
}

namespace {

// Whether the process waits in poll, as the program does for input.
bool WaitsInPoll(pid_t pid) {
  std::istringstream call(
      ReadFile("/proc/" + std::to_string(pid) + "/syscall"));
  long number = -1;
  if (!(call >> number))
    return false;
#ifdef SYS_poll
  if (number == SYS_poll)
    return true;
#endif
  return number == SYS_ppoll;
}

}  // namespace

::testing::AssertionResult TerminalRun::WaitForProgram() {
  if (::testing::AssertionResult started = Started(); !started)
    return started;
  const Clock::time_point deadline = Clock::now() + kDeadline;
  std::string why;
  while (ProgramPid() < 0 || !WaitsInPoll(ProgramPid())) {
    if (Gone(why) || Clock::now() >= deadline)
      return ::testing::AssertionFailure()
             << "the program never waited for input in " << name_ << ". "
             << why;
    std::this_thread::sleep_for(kPoll);
  }
  const std::string tty = Trimmed(ReadFile(Path("tty")));
  const int fd = open(tty.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return ::testing::AssertionFailure() << "cannot open the terminal " << tty
                                         << ": " << std::strerror(errno);
  const std::string title = "\x1b]2;" + mark_ + std::string(kReady) + "\a";
  const bool written = write(fd, title.data(), title.size()) ==
                       static_cast<ssize_t>(title.size());
  close(fd);
  if (!written)
    return ::testing::AssertionFailure()
           << "cannot write to the terminal " << tty;
  return WaitForTitle(mark_ + std::string(kReady));
}

::testing::AssertionResult TerminalRun::Focus() {
  if (::testing::AssertionResult started = Started(); !started)
    return started;
  const std::vector<std::string> env = Environment({{"DISPLAY", display_}});
  const Clock::time_point deadline = Clock::now() + kDeadline;
  // There is no window manager: the window takes the focus itself, once
  // it is shown.
  ToolRun focused;
  for (;;) {
    RunTool({"xdotool", "windowfocus", window_}, env, Path("xdotool.out"));
    focused = RunTool({"xdotool", "getwindowfocus"}, env, Path("xdotool.out"));
    if (Trimmed(focused.Output) == window_)
      return ::testing::AssertionSuccess();
    if (Clock::now() >= deadline)
      return ::testing::AssertionFailure()
             << name_ << "'s window " << window_
             << " takes no focus: " << Escaped(focused.Output);
    std::this_thread::sleep_for(kPoll);
  }
}

::testing::AssertionResult TerminalRun::Press(
    const std::vector<std::string>& keys) {
  if (::testing::AssertionResult focused = Focus(); !focused)
    return focused;
  std::vector<std::string> argv = {"xdotool", "key", "--delay", "40"};
  argv.insert(argv.end(), keys.begin(), keys.end());
  const ToolRun run =
      RunTool(argv, Environment({{"DISPLAY", display_}}), Path("xdotool.out"));
  if (run.Code != 0)
    return ::testing::AssertionFailure() << "xdotool key failed (" << run.Code
                                         << "): " << Escaped(run.Output);
  return ::testing::AssertionSuccess();
}

pid_t TerminalRun::ProgramPid() const {
  // Nothing but a process of its own: kill() takes 0 and -1 for groups.
  const pid_t pid = std::atoi(ReadFile(Path("pid")).c_str());
  return pid > 1 ? pid : -1;
}

::testing::AssertionResult TerminalRun::Signal(int signal) {
  const Clock::time_point deadline = Clock::now() + kDeadline;
  while (ProgramPid() < 0 && Clock::now() < deadline)
    std::this_thread::sleep_for(kPoll);
  const pid_t pid = ProgramPid();
  if (pid < 0)
    return ::testing::AssertionFailure() << "the program did not start";
  if (kill(pid, signal) != 0)
    return ::testing::AssertionFailure()
           << "kill " << pid << ": " << std::strerror(errno);
  return ::testing::AssertionSuccess();
}

std::optional<Ending> TerminalRun::Finish(
    const std::vector<std::string>& keysAfter) {
  if (::testing::AssertionResult ended =
          WaitForTitle(mark_ + std::string(kAfter));
      !ended) {
    ADD_FAILURE() << "the program did not end: " << ended.message();
    return std::nullopt;
  }
  if (::testing::AssertionResult pressed = Press(keysAfter); !pressed) {
    ADD_FAILURE() << pressed.message();
    return std::nullopt;
  }
  const Clock::time_point deadline = Clock::now() + kDeadline;
  while (!Exists(Path("status"))) {
    if (Clock::now() >= deadline) {
      ADD_FAILURE() << "the keys after it did not send three bytes: "
                    << Escaped(ReadFile(Path("keys-after.new")));
      return std::nullopt;
    }
    std::this_thread::sleep_for(kPoll);
  }
  Ending ending;
  ending.Status = std::atoi(ReadFile(Path("status")).c_str());
  ending.SttyBefore = Trimmed(ReadFile(Path("stty-before")));
  ending.SttyAfter = Trimmed(ReadFile(Path("stty-after")));
  ending.KeysAfter = ReadFile(Path("keys-after"));
  return ending;
}

}  // namespace terminal_lane
