#include "e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <sstream>

extern char** environ;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Once the program has ended, its output is taken as complete when it pauses
// this long: processes left behind may still hold the terminal open.
constexpr Millis kDrainQuiet{200};

// Clamped at zero because poll takes a negative timeout as "wait forever". The cast truncates, so
// the last fraction of a millisecond becomes 0 and the caller's loop polls without blocking until
// the deadline passes.
Millis Remaining(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now());
  return std::max(left, Millis{0});
}

// Builds the environment in two passes: inherited entries whose name is in changes are left out,
// then the changes that carry a value are appended, so an overridden name is not duplicated. With
// {"TERM", "dumb"} in options.Env the default is replaced in the map, the inherited TERM is
// skipped and "TERM=dumb" is added. A nullopt value is skipped in both passes, which removes the
// variable.
std::vector<std::string> ChildEnvironment(const SessionOptions& options) {
  std::map<std::string, std::optional<std::string>> changes = {
      {"TERM", "xterm-256color"},
      {"LANG", "C.UTF-8"},
      {"LC_ALL", "C.UTF-8"},
      // A program that finds these trusts them over the terminal's size.
      {"LINES", std::nullopt},
      {"COLUMNS", std::nullopt},
  };
  for (const auto& [name, value] : options.Env)
    changes[name] = value;
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    // An entry without '=' makes find return npos, and the whole entry is then taken as the name.
    const std::string name(entry.substr(0, entry.find('=')));
    if (!changes.contains(name))
      env.emplace_back(entry);
  }
  for (const auto& [name, value] : changes) {
    if (value)
      env.push_back(name + "=" + *value);
  }
  return env;
}

// What the child reports through the exec pipe when it cannot start.
struct StartFailure {
  int Step;  // 0: change directory, 1: exec, 2: take the terminal.
  int Error;
};

// Runs in the forked child, so it keeps to calls that are allowed between fork and exec. The
// parent reads the struct in Start and turns it into a test failure.
[[noreturn]] void FailInChild(int pipe, int step) {
  // errno is copied first, because write may overwrite it.
  const StartFailure failure{step, errno};
  [[maybe_unused]] const ssize_t ignored =
      write(pipe, &failure, sizeof failure);
  // _exit rather than exit: the child holds copies of the test runner's stdio buffers and exit
  // handlers, which must not run a second time.
  _exit(127);
}

// A cell holds a base character and any combining ones, ended by a 0 unless the array is full. An
// erased cell has 0 at once and reads as a space.
std::string CellText(const VTermScreenCell& cell) {
  if (cell.chars[0] == 0)
    return " ";
  std::string text;
  for (const std::uint32_t c : cell.chars) {
    if (c == 0 || c > 0x10ffff)
      break;
    text += Utf8(c);
  }
  return text;
}

std::string TrimRight(std::string s) {
  // For a string of spaces alone find_last_not_of gives npos, and npos + 1 wraps to 0, so
  // everything is erased. For "ab  " it gives 1, and the erase starts at 2.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Writes nothing when the values agree; TermiosRestored relies on that and takes an empty stream
// as "no difference".
void CompareFlag(std::ostream& out,
                 const char* name,
                 unsigned long was,
                 unsigned long now) {
  if (was != now) {
    out << "\n  " << name << " was 0x" << std::hex << was << ", now 0x" << now
        << std::dec;
  }
}

}  // namespace

// Nested in Session so that these plain functions, which libvterm can call, reach its private
// members. The user pointer is the Session given at registration, so the object has to stay at one
// address; its copy operations are deleted.
struct Session::Callbacks {
  static void Output(const char* bytes, std::size_t size, void* user) {
    // Only queued, since libvterm calls this in the middle of parsing input; Consume sends the
    // queue once parsing returns. These bytes are not added to bytes_sent_, which counts the
    // test's own input.
    static_cast<Session*>(user)->to_child_.append(bytes, size);
  }

  static int TermProp(VTermProp prop, VTermValue* value, void* user) {
    TerminalProps& props = static_cast<Session*>(user)->props_;
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        props.CursorVisible = value->boolean != 0;
        break;
      case VTERM_PROP_CURSORBLINK:
        props.CursorBlink = value->boolean != 0;
        break;
      case VTERM_PROP_ALTSCREEN:
        props.AltScreen = value->boolean != 0;
        break;
      case VTERM_PROP_CURSORSHAPE:
        // A shape other than underline or left bar is taken as a block.
        props.Shape = value->number == VTERM_PROP_CURSORSHAPE_UNDERLINE
                          ? CursorShape::kUnderline
                      : value->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT
                          ? CursorShape::kBar
                          : CursorShape::kBlock;
        break;
      case VTERM_PROP_MOUSE:
        props.Mouse =
            value->number == VTERM_PROP_MOUSE_CLICK  ? MouseTracking::kClick
            : value->number == VTERM_PROP_MOUSE_DRAG ? MouseTracking::kDrag
            : value->number == VTERM_PROP_MOUSE_MOVE ? MouseTracking::kMove
                                                     : MouseTracking::kNone;
        break;
      // Other properties, such as the title, are accepted but not kept.
      default:
        break;
    }
    // libvterm keeps a property only when the screen's owner accepts it.
    return 1;
  }
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print a status in a
// failed comparison.
void PrintTo(const ExitStatus& status, std::ostream* out) {
  if (status.Signal != 0)
    *out << "killed by signal " << status.Signal << " ("
         << strsignal(status.Signal) << ")";
  else
    *out << "exit code " << status.Code;
}

Session::Session(SessionOptions options) {
  vt_ = vterm_new(options.Rows, options.Cols);
  // Without it every multi-byte character lands on the screen as several
  // Latin-1 ones.
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &Callbacks::Output, this);
  screen_ = vterm_obtain_screen(vt_);
  // Without an alternate buffer libvterm refuses the switch to it, and props_.AltScreen would stay
  // false.
  vterm_screen_enable_altscreen(screen_, 1);
  // Static because libvterm keeps the pointer and not a copy of the table.
  static const VTermScreenCallbacks kScreenCallbacks = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = &Callbacks::TermProp,
      .bell = nullptr,
      .resize = nullptr,
      .sb_pushline = nullptr,
      .sb_popline = nullptr,
  };
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  // Comes after the callbacks are set, so that the properties this reset announces reach props_,
  // and before Start, so that the first output meets a ready screen.
  vterm_screen_reset(screen_, 1);
  Start(options);
}

Session::~Session() {
  // Once exit_ is set the child has been collected and its pid may belong to another process, so
  // it must not be signalled.
  if (pid_ > 0 && !exit_) {
    kill(pid_, SIGKILL);
    int status = 0;
    // Waiting without WNOHANG leaves no zombie; a signal arriving at the test runner only
    // interrupts the call, so it is repeated.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (master_ >= 0)
    close(master_);
  vterm_free(vt_);
}

// Learns whether exec worked through a close-on-exec pipe. A successful exec closes the child's
// end and the parent reads 0 bytes; a failed step writes a StartFailure first. When it returns
// before the fork succeeds, pid_ stays -1 and Started() is false.
void Session::Start(const SessionOptions& options) {
  if (options.Argv.empty()) {
    ADD_FAILURE() << "no program to start";
    return;
  }
  // Everything the child uses is made before the fork: between fork and
  // exec it calls nothing that allocates.
  std::vector<std::string> env = ChildEnvironment(options);
  // Holds pointers into the strings of env, so env must not change or go away before the exec. The
  // same holds for args and argv below.
  std::vector<char*> envp;
  for (std::string& e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = options.Argv;
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  const char* work_dir =
      options.WorkDir.empty() ? nullptr : options.WorkDir.c_str();

  int exec_pipe[2];
  if (pipe2(exec_pipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return;
  }
  // Given to openpty, so the program finds the right size at its first query and needs no
  // SIGWINCH.
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.Rows);
  size.ws_col = static_cast<unsigned short>(options.Cols);
  // forkpty's own steps, openpty, fork and login_tty, taken one by one so
  // that the modes are read before the program can change them.
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    close(exec_pipe[0]);
    close(exec_pipe[1]);
    master_ = -1;
    return;
  }
  // Keeps the master out of programs that other sessions start later. A copy held by one of them
  // would keep this terminal open after HangUp closes ours.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  tcgetattr(master_, &start_termios_);
  const pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    close(exec_pipe[0]);
    close(exec_pipe[1]);
    close(slave);
    close(master_);
    master_ = -1;
    return;
  }
  if (pid == 0) {
    close(exec_pipe[0]);
    close(master_);
    // A session of its own with the terminal as its controlling one, so
    // that resizing sends it SIGWINCH and closing the master SIGHUP.
    if (login_tty(slave) != 0)
      FailInChild(exec_pipe[1], 2);
    // Ignored signals and the signal mask survive exec: the program must
    // not inherit the test runner's.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    // sigaction fails for SIGKILL and SIGSTOP, whose handling cannot be changed anyway, so results
    // are ignored.
    for (int sig = 1; sig < NSIG; ++sig)
      sigaction(sig, &default_action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Done before the exec, so a program given as a relative path with a slash is found from
    // WorkDir.
    if (work_dir != nullptr && chdir(work_dir) != 0)
      FailInChild(exec_pipe[1], 0);
    // The PATH searched is the one this process inherited, not one set in options.Env; that
    // reaches only the started program.
    execvpe(argv[0], argv.data(), envp.data());
    FailInChild(exec_pipe[1], 1);
  }
  // While the parent held this open, reading the master would not report the end of the output
  // after the program is gone.
  close(slave);
  // The parent's copy of the write end has to go too, or a successful exec would never show as end
  // of file and the poll below would run into its timeout.
  close(exec_pipe[1]);
  pid_ = pid;
  // Non-blocking, so that a full input queue makes WritePending return instead of stalling the
  // test, which has to go on reading for the program to make progress.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

  StartFailure failure{};
  pollfd exec_done{exec_pipe[0], POLLIN, 0};
  ssize_t got = 0;
  // Both a report and the closing of the pipe wake this poll. In the second case read returns 0
  // and got stays different from the struct's size.
  if (poll(&exec_done, 1, static_cast<int>(kDefaultTimeout.count())) == 1)
    got = read(exec_pipe[0], &failure, sizeof failure);
  else
    ADD_FAILURE() << options.Argv[0] << " did not start within "
                  << kDefaultTimeout.count() << " ms";
  close(exec_pipe[0]);
  // The struct is far smaller than PIPE_BUF, so it arrives whole. A program that does not exist
  // gives Step 1 with ENOENT, printed as "cannot run" with its name and the error text.
  if (got == sizeof failure) {
    const char* const kSteps[] = {"cannot change to ", "cannot run ",
                                  "cannot take the terminal for "};
    ADD_FAILURE() << kSteps[failure.Step]
                  << (failure.Step == 0 ? options.WorkDir : options.Argv[0])
                  << ": " << std::strerror(failure.Error);
    // Collects the child, which ends with code 127. pid_ remains set, so Started() is true here
    // and it is exit_ that makes later input fail.
    WaitForExit();
  }
}

// One step of the session: sends what is queued, waits at most timeout for the terminal, and does
// at most one read. True means that output was consumed; a timeout, room for input alone, an
// interrupted poll and the end of the output all give false. WaitQuiet and the drain in
// WaitForExit depend on that meaning.
bool Session::Pump(Millis timeout) {
  if (master_ < 0 || output_ended_)
    return false;
  WritePending();
  // POLLOUT is asked for only with input queued. A terminal is nearly always writable, so asking
  // otherwise would wake the poll at once and turn the wait into a busy loop.
  pollfd ready{master_,
               static_cast<short>(POLLIN | (to_child_.empty() ? 0 : POLLOUT)),
               0};
  if (poll(&ready, 1, static_cast<int>(timeout.count())) != 1)
    return false;
  if ((ready.revents & POLLOUT) != 0)
    WritePending();
  // POLLHUP is not yet the end: output still buffered is read first, one chunk per call, until
  // read itself fails.
  if ((ready.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
    return false;
  char buffer[1 << 16];
  const ssize_t got = read(master_, buffer, sizeof buffer);
  if (got > 0) {
    Consume(buffer, static_cast<std::size_t>(got));
    return true;
  }
  // EIO, once no process has the terminal open any more, is the end of the
  // output, as is 0.
  if (got == 0 || errno == EIO) {
    output_ended_ = true;
  } else if (errno != EAGAIN && errno != EINTR) {
    ADD_FAILURE() << "reading the terminal: " << std::strerror(errno);
    output_ended_ = true;
  }
  return false;
}

// A chunk may stop in the middle of a sequence or a character; libvterm keeps the unfinished part
// for the next call. Everything read from the terminal passes here, so output_, modes_ and the
// screen stay in step.
void Session::Consume(const char* data, std::size_t size) {
  output_.append(data, size);
  modes_.Feed({data, size});
  vterm_input_write(vt_, data, size);
  // Answers to the program's queries go out as soon as they are made.
  WritePending();
}

// Writes as much as the kernel takes and keeps the rest in order. If 10 bytes are queued and 6 are
// taken, the loop tries the other 4 and, on EAGAIN, leaves them for the next Pump.
void Session::WritePending() {
  while (!to_child_.empty()) {
    const ssize_t put = write(master_, to_child_.data(), to_child_.size());
    if (put > 0) {
      to_child_.erase(0, static_cast<std::size_t>(put));
    } else if (put < 0 && (errno == EAGAIN || errno == EINTR)) {
      return;
    } else {
      // Nobody reads the other side any more.
      to_child_.clear();
    }
  }
}

// Does not block: waitpid returns 0 while the child runs. After a child is collected exit_ is set,
// and the guard keeps its pid from being waited for again.
void Session::Reap() {
  if (pid_ <= 0 || exit_)
    return;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_)
    return;
  // Without WUNTRACED or WCONTINUED waitpid reports only ended children, so what is not a signal
  // is an exit code.
  exit_ = WIFSIGNALED(status) ? ExitStatus::KilledBy(WTERMSIG(status))
                              : ExitStatus::Exited(WEXITSTATUS(status));
}

// Key, Type and the mouse actions all end here. True means that nothing is left in the queue, not
// that the program has acted on the input, so wait for its effect before checking the screen.
bool Session::SendRaw(std::string_view bytes) {
  Reap();
  if (!Started() || exit_ || output_ended_) {
    ADD_FAILURE() << "cannot send input: the program has ended\n" << Dump();
    return false;
  }
  to_child_.append(bytes);
  bytes_sent_ += bytes.size();
  const Clock::time_point deadline = Clock::now() + kDefaultTimeout;
  while (true) {
    WritePending();
    if (to_child_.empty())
      return true;
    if (output_ended_ || Clock::now() >= deadline) {
      ADD_FAILURE() << "the program stopped reading its input; "
                    << to_child_.size() << " bytes not sent\n"
                    << Dump();
      to_child_.clear();
      return false;
    }
    // Reading meanwhile lets a program blocked on writing its output go on.
    Pump(std::min(Remaining(deadline), Millis{50}));
  }
}

// Picks the report style from the modes seen so far; kitty's flag wins when modifyOtherKeys is on
// as well. A mode request that has not been pumped yet does not count, so wait for the program's
// first screen before sending keys.
bool Session::Key(std::string_view name) {
  KeyReports reports = KeyReports::kPlain;
  if ((modes_.KittyFlags() & 1) != 0)
    reports = KeyReports::kKitty;
  else if (modes_.ModifyOtherKeys() > 0)
    reports = KeyReports::kModifyOtherKeys;
  return Key(name, reports);
}

// Only the report style is forced; cursor and keypad modes still follow what the program switched
// on.
bool Session::Key(std::string_view name, KeyReports reports) {
  const EncodedKey key =
      EncodeKey(name, {modes_.AppCursor(), modes_.AppKeypad(), reports});
  if (!key.Ok) {
    ADD_FAILURE() << key.Error;
    return false;
  }
  return SendRaw(key.Bytes);
}

// Skips EncodeKey, so a "\n" in the text leaves as the byte 0x0A and not as a key press.
bool Session::Type(std::string_view utf8) {
  return SendRaw(utf8);
}

bool Session::Paste(std::string_view utf8) {
  if (!modes_.BracketedPaste())
    return SendRaw(utf8);
  std::string bytes = "\x1b[200~";
  bytes += utf8;
  bytes += "\x1b[201~";
  return SendRaw(bytes);
}

namespace {

int ButtonCode(Button button) {
  switch (button) {
    case Button::kLeft:
      return 0;
    case Button::kMiddle:
      return 1;
    case Button::kRight:
      return 2;
  }
  return 0;
}

// The column comes before the row, and the final letter alone tells press from release. The left
// button pressed at row 3, column 10 gives ESC [ < 0 ; 11 ; 4 M, and its release the same with m.
std::string SgrReport(int code, int row, int col, bool release) {
  return "\x1b[<" + std::to_string(code) + ";" + std::to_string(col + 1) + ";" +
         std::to_string(row + 1) + (release ? "m" : "M");
}

const char* TrackingName(MouseTracking tracking) {
  switch (tracking) {
    case MouseTracking::kNone:
      return "none";
    case MouseTracking::kClick:
      return "buttons (CSI ? 1000 h)";
    case MouseTracking::kDrag:
      return "drags (CSI ? 1002 h)";
    case MouseTracking::kMove:
      return "all motion (CSI ? 1003 h)";
  }
  return "";
}

}  // namespace

// The report arrives already encoded; row and col are passed again only for the range check.
bool Session::Mouse(std::string report,
                    MouseTracking needed,
                    int row,
                    int col) {
  // Compares enumerators by order: each tracking mode also reports what the ones before it do, so
  // MouseTracking must stay sorted from least to most. A drag with only kClick on is refused,
  // while a click with kMove on passes.
  if (!modes_.SgrMouse() || props_.Mouse < needed) {
    ADD_FAILURE() << "a terminal sends no such mouse report: the program "
                  << (modes_.SgrMouse() ? "has" : "has not")
                  << " asked for SGR reports (CSI ? 1006 h) and tracks "
                  << TrackingName(props_.Mouse) << ", but this needs "
                  << TrackingName(needed);
    return false;
  }
  if (row < 0 || row >= Rows() || col < 0 || col >= Cols()) {
    ADD_FAILURE() << "mouse at row " << row << " column " << col
                  << " is off the " << Rows() << "x" << Cols() << " screen";
    return false;
  }
  return SendRaw(report);
}

// The modifier bits, 4, 8 and 16, do not overlap the button numbers 0 to 2, so adding them is
// enough: the right button with Ctrl is 2 + 16 = 18.
bool Session::MousePress(Button button, int row, int col, int mods) {
  return Mouse(SgrReport(ButtonCode(button) + mods, row, col, false),
               MouseTracking::kClick, row, col);
}

bool Session::MouseRelease(Button button, int row, int col, int mods) {
  return Mouse(SgrReport(ButtonCode(button) + mods, row, col, true),
               MouseTracking::kClick, row, col);
}

// 32 marks motion. Dragging the right button with Shift gives 2 + 32 + 4 = 38.
bool Session::MouseDrag(Button button, int row, int col, int mods) {
  return Mouse(SgrReport(ButtonCode(button) + 32 + mods, row, col, false),
               MouseTracking::kDrag, row, col);
}

bool Session::MouseMove(int row, int col, int mods) {
  // Motion reports with no button carry button 3, "released".
  return Mouse(SgrReport(3 + 32 + mods, row, col, false), MouseTracking::kMove,
               row, col);
}

// Press and release travel in one report string, so the modes are checked once and no reply of the
// terminal can fall between them.
bool Session::Click(Button button, int row, int col, int mods) {
  const int code = ButtonCode(button) + mods;
  return Mouse(
      SgrReport(code, row, col, false) + SgrReport(code, row, col, true),
      MouseTracking::kClick, row, col);
}

bool Session::DoubleClick(Button button, int row, int col, int mods) {
  const int code = ButtonCode(button) + mods;
  const std::string click =
      SgrReport(code, row, col, false) + SgrReport(code, row, col, true);
  return Mouse(click + click, MouseTracking::kClick, row, col);
}

// The wheel needs no more than kClick. Scrolling up with Ctrl gives 64 + 16 = 80.
bool Session::Scroll(Wheel direction, int row, int col, int mods) {
  // The wheel presses buttons 4 and 5, which never report a release.
  const int code = (direction == Wheel::kUp ? 64 : 65) + mods;
  return Mouse(SgrReport(code, row, col, false), MouseTracking::kClick, row,
               col);
}

// Output written before the program learns of the change is also parsed at the new size, so wait
// for its redraw before reading the screen. After HangUp or a failed start only the emulated
// screen changes.
void Session::Resize(int rows, int cols) {
  vterm_set_size(vt_, rows, cols);
  if (master_ < 0)
    return;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  if (ioctl(master_, TIOCSWINSZ, &size) != 0)
    ADD_FAILURE() << "TIOCSWINSZ: " << std::strerror(errno);
}

// Can be defined here because its callers are all in this file.
template <typename Done>
::testing::AssertionResult Session::WaitUntil(Done done,
                                              Millis timeout,
                                              const std::string& what) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (true) {
    // Tested before the end and the deadline, so a condition met by the last output counts, and
    // one that already holds succeeds without reading anything, even with a zero timeout.
    if (done())
      return ::testing::AssertionSuccess();
    if (!Started() || output_ended_) {
      return ::testing::AssertionFailure()
             << what << ", and the program's output has ended\n"
             << Dump();
    }
    if (Clock::now() >= deadline) {
      return ::testing::AssertionFailure()
             << what << " within " << timeout.count() << " ms\n"
             << Dump();
    }
    Pump(Remaining(deadline));
  }
}

::testing::AssertionResult Session::WaitForText(std::string_view text,
                                                Millis timeout) {
  // RowText trims the row, so a text ending in spaces does not match where it would touch the
  // row's blank end.
  return WaitUntil(
      [&] {
        for (int row = 0; row < Rows(); ++row) {
          if (RowText(row).find(text) != std::string::npos)
            return true;
        }
        return false;
      },
      timeout, "\"" + std::string(text) + "\" did not appear on the screen");
}

::testing::AssertionResult Session::WaitForTextOnRow(int row,
                                                     std::string_view text,
                                                     Millis timeout) {
  // The row has to be on the screen; otherwise RowText fails the test at each check.
  return WaitUntil([&] { return RowText(row).find(text) != std::string::npos; },
                   timeout,
                   "\"" + std::string(text) + "\" did not appear on row " +
                       std::to_string(row));
}

::testing::AssertionResult Session::WaitForTextGone(std::string_view text,
                                                    Millis timeout) {
  // Succeeds at once if the text has not appeared yet, so wait for it to show before waiting for
  // it to go.
  return WaitUntil(
      [&] {
        for (int row = 0; row < Rows(); ++row) {
          if (RowText(row).find(text) != std::string::npos)
            return false;
        }
        return true;
      },
      timeout, "\"" + std::string(text) + "\" did not leave the screen");
}

::testing::AssertionResult Session::WaitQuiet(Millis quiet, Millis timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  // The pause is counted from the call, so even a program long silent takes the full quiet time.
  Clock::time_point last = Clock::now();
  while (!output_ended_) {
    const Clock::time_point now = Clock::now();
    if (now - last >= quiet)
      return ::testing::AssertionSuccess();
    if (now >= deadline) {
      return ::testing::AssertionFailure()
             << "the output did not pause for " << quiet.count()
             << " ms within " << timeout.count() << " ms\n"
             << Dump();
    }
    // The cast rounds down, and the extra millisecond makes up for it: with 4.6 ms to go, 4 would
    // wake too early and spin, while 5 gets past the mark.
    const auto until_quiet =
        std::chrono::duration_cast<Millis>(last + quiet - now) + Millis{1};
    // Only consumed output restarts the pause; sending queued input does not.
    if (Pump(std::min(until_quiet, Remaining(deadline))))
      last = Clock::now();
  }
  return ::testing::AssertionSuccess();
}

// Taken from libvterm and not from the terminal, so it follows Resize and still works after the
// program has ended or been hung up.
int Session::Rows() const {
  int rows = 0;
  int cols = 0;
  vterm_get_size(vt_, &rows, &cols);
  return rows;
}

int Session::Cols() const {
  int rows = 0;
  int cols = 0;
  vterm_get_size(vt_, &rows, &cols);
  return cols;
}

std::string Session::RowText(int row) const {
  if (row < 0 || row >= Rows()) {
    ADD_FAILURE() << "row " << row << " is off the " << Rows() << "-row screen";
    return {};
  }
  const int cols = Cols();
  // Room for the worst case, four UTF-8 bytes for every character a cell can hold: an 80-column
  // row gets 320 bytes times the limit per cell.
  std::string text(
      static_cast<std::size_t>(cols) * 4 * VTERM_MAX_CHARS_PER_CELL, '\0');
  // Start and end row, then start and end column; the ends are exclusive.
  const VTermRect rect{row, row + 1, 0, cols};
  text.resize(vterm_screen_get_text(screen_, text.data(), text.size(), rect));
  // Erased cells are dropped at the end of a row already; spaces written
  // there go too, so that a row reads the same however it was cleared.
  return TrimRight(std::move(text));
}

std::vector<std::string> Session::ScreenRows() const {
  std::vector<std::string> rows;
  for (int row = 0; row < Rows(); ++row)
    rows.push_back(RowText(row));
  return rows;
}

std::string Session::Dump() const {
  std::ostringstream out;
  const CursorInfo cursor = Cursor();
  out << "screen " << Rows() << "x" << Cols() << ", cursor at row "
      << cursor.Row << " column " << cursor.Col
      << (cursor.Visible ? "" : " (hidden)") << ":\n";
  for (int row = 0; row < Rows(); ++row) {
    // Pads one-digit rows so that the bars of rows 9 and 10 line up.
    out << (row < 10 ? " " : "") << row << "|" << RowText(row) << "\n";
  }
  return out.str();
}

Cell Session::CellAt(int row, int col) const {
  Cell cell;
  if (row < 0 || row >= Rows() || col < 0 || col >= Cols()) {
    ADD_FAILURE() << "cell " << row << "," << col << " is off the " << Rows()
                  << "x" << Cols() << " screen";
    return cell;
  }
  VTermScreenCell raw{};
  vterm_screen_get_cell(screen_, VTermPos{row, col}, &raw);
  // libvterm marks the right half of a wide character with all bits set. It gets width 0, so
  // widths along a row still add up: "A" and a wide character give 1 + 2 + 0 = 3.
  cell.Text =
      raw.chars[0] == static_cast<std::uint32_t>(-1) ? "" : CellText(raw);
  cell.Width = raw.chars[0] == static_cast<std::uint32_t>(-1) ? 0 : raw.width;
  cell.Bold = raw.attrs.bold != 0;
  cell.Italic = raw.attrs.italic != 0;
  cell.Underline = raw.attrs.underline != 0;
  cell.Blink = raw.attrs.blink != 0;
  cell.Reverse = raw.attrs.reverse != 0;
  cell.Strike = raw.attrs.strike != 0;
  // Takes the colour by value because the conversion rewrites it to RGB in place, which is also
  // why the palette index is read first. Reverse video is reported as a flag only; Fg and Bg are
  // not swapped for it.
  auto convert = [this](VTermColor color, bool is_default) {
    Color out;
    out.IsDefault = is_default;
    if (VTERM_COLOR_IS_INDEXED(&color))
      out.Index = color.indexed.idx;
    vterm_screen_convert_color_to_rgb(screen_, &color);
    out.R = color.rgb.red;
    out.G = color.rgb.green;
    out.B = color.rgb.blue;
    return out;
  };
  cell.Fg = convert(raw.fg, VTERM_COLOR_IS_DEFAULT_FG(&raw.fg));
  cell.Bg = convert(raw.bg, VTERM_COLOR_IS_DEFAULT_BG(&raw.bg));
  return cell;
}

// The position comes from libvterm's state, the visibility from what TermProp recorded.
CursorInfo Session::Cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.row, pos.col, props_.CursorVisible};
}

// Asks the master, which on Linux answers with the modes of the program's side. On failure the
// result is all zeros or whatever tcgetattr left, and the test has failed.
termios Session::CurrentTermios() const {
  termios now{};
  if (master_ < 0 || tcgetattr(master_, &now) != 0)
    ADD_FAILURE() << "tcgetattr: " << std::strerror(errno);
  return now;
}

::testing::AssertionResult Session::TermiosRestored() const {
  // Gathers every difference before answering, so that one failure message lists them all.
  const termios now = CurrentTermios();
  const termios& was = start_termios_;
  std::ostringstream changes;
  CompareFlag(changes, "c_iflag", was.c_iflag, now.c_iflag);
  CompareFlag(changes, "c_oflag", was.c_oflag, now.c_oflag);
  CompareFlag(changes, "c_cflag", was.c_cflag, now.c_cflag);
  CompareFlag(changes, "c_lflag", was.c_lflag, now.c_lflag);
  for (std::size_t i = 0; i < NCCS; ++i) {
    const std::string name = "c_cc[" + std::to_string(i) + "]";
    CompareFlag(changes, name.c_str(), was.c_cc[i], now.c_cc[i]);
  }
  CompareFlag(changes, "input speed", cfgetispeed(&was), cfgetispeed(&now));
  CompareFlag(changes, "output speed", cfgetospeed(&was), cfgetospeed(&now));
  if (changes.str().empty())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the terminal modes differ from those at start:" << changes.str();
}

bool Session::Signal(int signal) {
  // Collects a child that has already ended, so that this fails with a clear message. An ended but
  // uncollected child keeps its pid, so kill cannot reach an unrelated process.
  Reap();
  if (!Started() || exit_) {
    ADD_FAILURE() << "cannot send signal " << signal
                  << ": the program has ended";
    return false;
  }
  if (kill(pid_, signal) != 0) {
    ADD_FAILURE() << "kill: " << std::strerror(errno);
    return false;
  }
  return true;
}

// Output not read before this is lost. Setting master_ to -1 keeps the destructor from closing a
// descriptor number that may since be in use elsewhere.
void Session::HangUp() {
  if (master_ >= 0)
    close(master_);
  master_ = -1;
  output_ended_ = true;
}

// Keeps pumping while it waits, since a program blocked on writing to a full terminal could not
// end. Once exit_ is set, a further call returns the same status.
std::optional<ExitStatus> Session::WaitForExit(Millis timeout) {
  if (!Started()) {
    ADD_FAILURE() << "the program was not started";
    return std::nullopt;
  }
  const Clock::time_point deadline = Clock::now() + timeout;
  // The comma runs Reap before each test of exit_.
  while (Reap(), !exit_) {
    if (Clock::now() >= deadline) {
      ADD_FAILURE() << "the program still runs after " << timeout.count()
                    << " ms\n"
                    << Dump();
      return std::nullopt;
    }
    // A child's end need not wake a poll on the master, for instance while another process holds
    // the terminal open, so steps are short and Reap gets to look every 20 ms or so.
    const Millis step = std::min(Remaining(deadline), Millis{20});
    // Once the output has ended there is nothing to wait on but time.
    if (output_ended_)
      poll(nullptr, 0, static_cast<int>(step.count()));
    else
      Pump(step);
  }
  // The child is gone, but its last output may still sit in the terminal. The drain gets a
  // deadline of its own and stops at the end of the output or the first pause of kDrainQuiet.
  const Clock::time_point drain_deadline = Clock::now() + timeout;
  while (!output_ended_ && Clock::now() < drain_deadline &&
         Pump(std::min(kDrainQuiet, Remaining(drain_deadline)))) {
  }
  return exit_;
}

::testing::AssertionResult SwitchedOff(
    std::string_view output,
    std::string_view on,
    std::initializer_list<std::string_view> offs) {
  // Only what follows the last switching on matters, and one of offs is enough. With A for on and
  // a for off, "AAa" passes, while "AaA" fails because nothing follows the A at byte 2.
  const std::size_t last = output.rfind(on);
  if (last == std::string_view::npos)
    return ::testing::AssertionSuccess();
  const std::string_view after = output.substr(last + on.size());
  for (const std::string_view off : offs) {
    if (after.find(off) != std::string_view::npos)
      return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "the last " << ::testing::PrintToString(std::string(on))
         << " (at byte " << last << " of " << output.size()
         << ") is followed by none of the sequences that switch it off";
}

int ColumnOf(std::string_view row, std::string_view text) {
  const size_t at = row.find(text);
  if (at == std::string_view::npos)
    return -1;
  int col = 0;
  // Adds one for each byte that does not continue a UTF-8 character (10xxxxxx). In "Grüße" the "e"
  // is at byte 6, two bytes before it are continuations, and the result is 4. A character counts
  // as one whatever its width on the screen.
  for (size_t i = 0; i < at; ++i)
    col += (static_cast<unsigned char>(row[i]) & 0xC0) != 0x80;
  return col;
}

}  // namespace e2e
