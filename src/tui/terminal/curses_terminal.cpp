#include "tui/terminal/curses_terminal.h"

// Curses' function-like macros (move, clear, erase ...) would break the
// standard library's names.
#define NCURSES_NOMACROS
#include <curses.h>

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

#include "tui/core/key_codes.h"
#include "tui/terminal/code_page.h"
#include "tui/terminal/colour_map.h"
#include "tui/terminal/key_reader.h"
#include "tui/terminal/terminal_signals.h"
#include "tui/terminal/terminal_type.h"

namespace {

// Mouse button-event tracking in SGR form; ESC before a key pressed with
// Meta (xterm's metaSendsEscape, 1036), whose own setting is saved first;
// xterm's modifyOtherKeys at level 2, the one that tells Ctrl+M from Enter
// (level 1 sends CR for both); kitty's disambiguation of modified keys;
// bracketed paste (2004), so that a pasted line end is no Enter.
//
// Off again, the Meta setting is restored, not reset: xterm users who set
// metaSendsEscape in their resources keep it. A terminal that knows 1036
// but cannot restore it keeps sending ESC for Meta, as most terminals do
// anyway, and shells read that as Meta too.
constexpr std::string_view kReportsOn =
    "\x1b[?1002h\x1b[?1006h\x1b[?1036s\x1b[?1036h\x1b[>4;2m\x1b[>1u"
    "\x1b[?2004h";
constexpr std::string_view kReportsOff =
    "\x1b[?1002l\x1b[?1006l\x1b[?1036r\x1b[>4;0m\x1b[<u\x1b[?2004l";

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// A capability as the terminal takes it: the delays ($<5>) are for tputs
// and would show as text.
std::string WithoutPadding(std::string_view value) {
  std::string bytes;
  for (;;) {
    const size_t at = value.find("$<");
    const size_t end = value.find('>', at);
    if (at == std::string_view::npos || end == std::string_view::npos) {
      bytes += value;
      return bytes;
    }
    bytes += value.substr(0, at);
    value.remove_prefix(end + 1);
  }
}

const char* RawCapability(const char* name) {
  const char* value = tigetstr(name);
  if (value == reinterpret_cast<char*>(-1))
    return nullptr;
  return value;
}

std::string Capability(const char* name) {
  const char* value = RawCapability(name);
  return value != nullptr ? WithoutPadding(value) : std::string();
}

// The controlling terminal, or else one on standard input or output (a
// program started without a controlling terminal, by setsid say).
FILE* OpenTerminalFile() {
  if (FILE* tty = std::fopen("/dev/tty", "r+e"))
    return tty;
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    const char* name = isatty(fd) ? ttyname(fd) : nullptr;
    const int tty =
        name != nullptr ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    if (tty < 0)
      continue;
    if (FILE* file = fdopen(tty, "r+"))
      return file;
    close(tty);
  }
  return nullptr;
}

std::string ErrorText(const char* what) {
  return std::string(what) + " (" + std::strerror(errno) + ")";
}

// The key the terminal driver would stop the program with, had we not
// taken the terminal raw: its suspend character, when it has one and
// there is a shell with job control to come back to. A shell without job
// control starts programs with SIGTSTP ignored; the leader of a session
// (a program a terminal runs directly) has no shell waiting for it.
KeyCode SuspendKeyOf(const termios& modes, bool stopCaught) {
  const cc_t c = modes.c_cc[VSUSP];
  if (!stopCaught || getsid(0) == getpid() || !(modes.c_lflag & ISIG) ||
      c < 1 || c > 26)
    return 0;
  return CtrlCodeOf(static_cast<char>('a' + c - 1));
}

using Clock = std::chrono::steady_clock;

class CursesTerminal;
CursesTerminal* g_open = nullptr;
void CloseAtExit();

class CursesTerminal final : public Terminal {
 public:
  CursesTerminal() = default;
  ~CursesTerminal() override { Close(); }
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  // False, with the reason in whyNot, when the terminal cannot be used.
  bool Open(const TerminalOptions& options, std::string& whyNot);
  // Gives the terminal back; does nothing the second time.
  void Close();

  TPoint Size() const override { return size_; }
  bool HasColor() const override { return depth_ != ColourDepth::Mono; }
  void Flush(const TScreenBuffer& screen) override;
  std::optional<TerminalInput> Read(int timeoutMs) override;
  bool InputWaiting() override;
  void Suspend() override;
  void Resume() override;
  void RequestLines(int lines) override;

 private:
  bool StartCurses(const char* term, std::string& whyNot);
  void Enter();
  void Leave();
  // After a stop or a SIGCONT: takes the terminal again from whatever the
  // stop, and the shell meanwhile, left it in, and shows the screen again.
  void TakeBack();
  void FollowSize();
  // What gives the terminal back where curses cannot (a signal handler, a
  // stop): every mode we set off, the scroll region the whole screen, the
  // shell's screen back or, without an alternate screen, a clean one.
  std::string GiveBackBytes() const;
  std::string WholeScrollRegion() const;
  void ArmGiveBack();
  bool IsSuspendKey(const TerminalInput& input) const;
  // Queues the signals caught that are inputs and tells of the others;
  // false when there were none.
  bool ReadSignals(bool& resized, bool& continued);
  // Turns the signals caught into inputs; false when there were none.
  bool TakeSignals();
  // False when the terminal is gone.
  bool ReadTerminal();
  void DrawCell(int x, int y, TScreenCell cell);
  short PairFor(const CellStyle& style, attr_t& attrs);
  void PlaceCursor(const TCursorState& cursor, TPoint drawn);

  FILE* tty_ = nullptr;
  int fd_ = -1;
  SCREEN* screen_ = nullptr;
  termios savedModes_{};
  std::unique_ptr<KeyReader> keys_;
  SignalPipe signals_;
  bool open_ = false;
  // Given back for a shell, until Resume.
  bool suspended_ = false;
  bool hungUp_ = false;
  bool utf8_ = false;
  KeyCode suspendKey_ = 0;

  // Capabilities, read once.
  std::string enterScreen_;
  std::string leaveScreen_;
  std::string clearScreen_;
  std::string modesOff_;
  const char* scrollRegion_ = nullptr;

  ColourDepth depth_ = ColourDepth::Mono;
  // Colour pair of each foreground and background (16 * fg + bg), made on
  // first use; 0 for none yet.
  std::array<short, 256> pairs_{};
  int nextPair_ = 1;

  TPoint size_;
  TScreenBuffer shown_;
  bool repaintAll_ = true;
  int cursorVisibility_ = -1;

  // Since when the key reader holds a sequence that may go on.
  bool pending_ = false;
  Clock::time_point pendingSince_;
  std::deque<TerminalInput> queued_;
};

void CloseAtExit() {
  if (g_open != nullptr)
    g_open->Close();
}

bool CursesTerminal::Open(const TerminalOptions& options, std::string& whyNot) {
  std::setlocale(LC_ALL, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  tty_ = OpenTerminalFile();
  if (tty_ == nullptr) {
    whyNot =
        "no terminal (standard input, output and /dev/tty are not terminals)";
    return false;
  }
  fd_ = fileno(tty_);
  const char* term = std::getenv("TERM");
  bool started = false;
  if (term == nullptr || term[0] == '\0') {
    whyNot = "TERM is not set";
  } else if (tcgetattr(fd_, &savedModes_) != 0) {
    whyNot = ErrorText("cannot read the terminal's modes");
  } else if (!signals_.Install()) {
    whyNot = ErrorText("cannot watch for signals");
  } else {
    started = StartCurses(term, whyNot);
    if (!started)
      signals_.Remove();
  }
  if (!started) {
    std::fclose(tty_);
    tty_ = nullptr;
    fd_ = -1;
    return false;
  }

  depth_ = ColourDepthFor(tigetnum("colors"), options.NoColor);
  if (depth_ != ColourDepth::Mono && start_color() == OK)
    depth_ = ColourDepthFor(COLORS, options.NoColor);
  else
    depth_ = ColourDepth::Mono;

  enterScreen_ = Capability("smcup");
  leaveScreen_ = Capability("rmcup");
  clearScreen_ = Capability("clear");
  modesOff_ = Capability("rmkx") + Capability("sgr0") + Capability("cnorm");
  scrollRegion_ = RawCapability("csr");
  suspendKey_ = SuspendKeyOf(savedModes_, signals_.CatchesStop());
  open_ = true;
  g_open = this;
  // std::exit runs no destructors of the caller's objects.
  static bool closeAtExitSet = false;
  if (!closeAtExitSet)
    closeAtExitSet = std::atexit(CloseAtExit) == 0;
  Enter();
  return true;
}

bool CursesTerminal::StartCurses(const char* term, std::string& whyNot) {
  whyNot = TerminalTypeProblem(term, fd_);
  if (!whyNot.empty())
    return false;
  // The size comes from the terminal, and from SIGWINCH after that: not
  // from LINES and COLUMNS, nor from the terminal type's entry, whose
  // lines would also set the scroll region short of the screen.
  use_env(FALSE);
  use_tioctl(TRUE);
  // With our handlers in place, curses installs none of its own for
  // SIGWINCH, SIGINT, SIGTERM and SIGTSTP.
  screen_ = newterm(term, tty_, tty_);
  if (screen_ == nullptr) {
    whyNot = std::string("cannot start curses on TERM=") + term;
    return false;
  }
  keys_ = KeyReader::ForTerminal(fd_, utf8_);
  if (keys_ == nullptr) {
    whyNot = std::string("cannot read the keys of TERM=") + term;
    // Nothing has been sent yet, but newterm has set some modes already.
    delscreen(screen_);
    screen_ = nullptr;
    tcsetattr(fd_, TCSANOW, &savedModes_);
    return false;
  }
  raw();
  noecho();
  nonl();
  return true;
}

void CursesTerminal::Close() {
  if (!open_)
    return;
  open_ = false;
  if (!suspended_)
    Leave();
  keys_.reset();
  delscreen(screen_);
  screen_ = nullptr;
  std::fclose(tty_);
  tty_ = nullptr;
  fd_ = -1;
  signals_.Remove();
  g_open = nullptr;
}

// The first refresh takes the screen (the alternate one, cleared); the
// reports go on only then, so that nothing the terminal sends meets a
// screen that is not ours.
void CursesTerminal::Enter() {
  clearok(curscr, TRUE);
  refresh();
  keys_->Start();
  WriteAll(fd_, kReportsOn);
  const TPoint before = size_;
  FollowSize();
  if (before != TPoint{} && before != size_) {
    TerminalInput resized;
    resized.What = TerminalInput::Kind::Resize;
    queued_.push_back(resized);
  }
  cursorVisibility_ = -1;
  ArmGiveBack();
}

void CursesTerminal::Leave() {
  DisarmRestore();
  WriteAll(fd_, kReportsOff);
  keys_->Stop();
  // Curses leaves the scroll region as it set it. It goes back to the
  // whole screen before the shell's screen comes back, as setting it moves
  // the cursor.
  WriteAll(fd_, WholeScrollRegion());
  endwin();
  if (leaveScreen_.empty())
    WriteAll(fd_, clearScreen_);
}

void CursesTerminal::TakeBack() {
  // Sent on in the background (bg), the program stops here (SIGTTOU), and
  // touches the terminal no further, until fg brings it to the foreground.
  // The SIGCONT that fg sends, and any resize meanwhile, are taken care of
  // by this very taking back.
  tcsetattr(fd_, TCSANOW, &savedModes_);
  bool resized = false;
  bool continued = false;
  ReadSignals(resized, continued);
  // Stopped by SIGSTOP the program kept the terminal, and the shell may
  // have changed it since: it is given back first in that case too.
  GiveTerminalBack();
  // Curses ends before it starts again. What it writes to end goes to the
  // alternate screen, which keeps the shell's screen and cursor as they
  // are.
  WriteAll(fd_, enterScreen_);
  keys_->Stop();
  endwin();
  Enter();
  // The program may wait for input before it draws again.
  const TScreenBuffer last = shown_;
  Flush(last);
}

void CursesTerminal::FollowSize() {
  winsize ws{};
  const bool changed = ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 &&
                       ws.ws_col > 0 &&
                       (ws.ws_row != LINES || ws.ws_col != COLS);
  if (changed)
    resizeterm(ws.ws_row, ws.ws_col);
  size_ = {COLS, LINES};
  repaintAll_ = true;
  // Curses sets the scroll region only as it starts: one of the old size
  // would scroll part of the screen where curses moves down a line.
  if (changed)
    WriteAll(fd_, WholeScrollRegion());
  // The screen is drawn afresh after every resize, also one that ends at
  // the size curses knows: a terminal shrunk and grown back before the
  // signal was read has lost what lay outside the smaller size.
  clearok(curscr, TRUE);
}

std::string CursesTerminal::WholeScrollRegion() const {
  if (scrollRegion_ == nullptr || size_.y <= 0)
    return {};
  return WithoutPadding(tiparm(scrollRegion_, 0, size_.y - 1));
}

std::string CursesTerminal::GiveBackBytes() const {
  return std::string(kReportsOff) + modesOff_ + WholeScrollRegion() +
         (leaveScreen_.empty() ? clearScreen_ : leaveScreen_);
}

void CursesTerminal::ArmGiveBack() {
  ArmRestore(fd_, GiveBackBytes(), savedModes_);
}

void CursesTerminal::Suspend() {
  if (!open_ || suspended_)
    return;
  Leave();
  suspended_ = true;
}

void CursesTerminal::Resume() {
  if (!open_ || !suspended_)
    return;
  suspended_ = false;
  Enter();
}

void CursesTerminal::RequestLines(int lines) {
  if (!open_ || suspended_ || lines <= 0)
    return;
  WriteAll(fd_, "\x1b[8;" + std::to_string(lines) + ";" +
                    std::to_string(size_.x) + "t");
}

short CursesTerminal::PairFor(const CellStyle& style, attr_t& attrs) {
  const int index = style.Fg * 16 + style.Bg;
  if (pairs_[index] == 0 && nextPair_ < COLOR_PAIRS &&
      init_pair(static_cast<short>(nextPair_),
                static_cast<short>(TerminalColourOf(style.Fg, depth_)),
                static_cast<short>(TerminalColourOf(style.Bg, depth_))) == OK)
    pairs_[index] = static_cast<short>(nextPair_++);
  if (pairs_[index] != 0)
    return pairs_[index];
  // A terminal with too few pairs for every combination shown: the same
  // colours the other way round, reversed, else the terminal's own.
  const int swapped = style.Bg * 16 + style.Fg;
  if (pairs_[swapped] != 0) {
    attrs |= A_REVERSE;
    return pairs_[swapped];
  }
  return 0;
}

void CursesTerminal::DrawCell(int x, int y, TScreenCell cell) {
  const CellStyle style = StyleOf(cell.Attr, depth_);
  attr_t attrs = A_NORMAL;
  if (style.Bold)
    attrs |= A_BOLD;
  if (style.Reverse)
    attrs |= A_REVERSE;
  if (style.Underline)
    attrs |= A_UNDERLINE;
  const short pair = depth_ == ColourDepth::Mono ? 0 : PairFor(style, attrs);

  wchar_t text[2] = {0, 0};
  if (utf8_) {
    text[0] = static_cast<wchar_t>(Cp437ToUnicode(cell.Char));
  } else {
    const NarrowGlyph glyph = Cp437NarrowGlyph(cell.Char);
    // Curses marks the line-drawing characters the terminal has; for the
    // others it would put its own stand-ins ('#' for a block), and ours
    // are lighter.
    const chtype ch = glyph.LineDrawing ? NCURSES_ACS(glyph.Acs) : 0;
    if (ch & A_ALTCHARSET) {
      text[0] = static_cast<wchar_t>(ch & A_CHARTEXT);
      attrs |= ch & A_ATTRIBUTES & ~A_COLOR;
    } else {
      text[0] = static_cast<wchar_t>(glyph.Char);
    }
  }
  cchar_t c;
  setcchar(&c, text, attrs, pair, nullptr);
  // The last cell of the screen reports an error (the cursor cannot move
  // on from it) but is drawn.
  mvwadd_wch(stdscr, y, x, &c);
}

void CursesTerminal::PlaceCursor(const TCursorState& cursor, TPoint drawn) {
  const bool inside = cursor.Where.x >= 0 && cursor.Where.y >= 0 &&
                      cursor.Where.x < drawn.x && cursor.Where.y < drawn.y;
  int visibility = 0;
  if (inside && cursor.Shape != CursorShape::Hidden)
    visibility = cursor.Shape == CursorShape::Underline ? 1 : 2;
  leaveok(stdscr, visibility == 0 ? TRUE : FALSE);
  if (visibility != 0)
    wmove(stdscr, cursor.Where.y, cursor.Where.x);
  if (visibility != cursorVisibility_) {
    if (curs_set(visibility) == ERR && visibility == 2)
      curs_set(1);
    cursorVisibility_ = visibility;
  }
}

void CursesTerminal::Flush(const TScreenBuffer& screen) {
  if (!open_ || suspended_)
    return;
  const bool all = repaintAll_ || shown_.Size() != screen.Size();
  if (all)
    werase(stdscr);
  const TPoint drawn = {std::min(screen.Width(), size_.x),
                        std::min(screen.Height(), size_.y)};
  for (int y = 0; y < drawn.y; ++y) {
    for (int x = 0; x < drawn.x; ++x) {
      const TScreenCell& cell = screen.At(x, y);
      if (all || shown_.At(x, y) != cell)
        DrawCell(x, y, cell);
    }
  }
  shown_ = screen;
  repaintAll_ = false;
  PlaceCursor(screen.Cursor, drawn);
  wnoutrefresh(stdscr);
  doupdate();
}

bool CursesTerminal::IsSuspendKey(const TerminalInput& input) const {
  return suspendKey_ != 0 && input.What == TerminalInput::Kind::Key &&
         input.Key.Code == suspendKey_;
}

bool CursesTerminal::ReadSignals(bool& resized, bool& continued) {
  bool any = false;
  for (int signal = signals_.Take(); signal != 0; signal = signals_.Take()) {
    any = true;
    if (signal == SIGWINCH) {
      resized = true;
    } else if (signal == SIGCONT || signal == SIGTSTP) {
      continued = true;
    } else {
      TerminalInput input;
      input.What = TerminalInput::Kind::Signal;
      input.Signal = signal;
      queued_.push_back(input);
    }
  }
  return any;
}

bool CursesTerminal::TakeSignals() {
  bool resized = false;
  bool continued = false;
  const bool any = ReadSignals(resized, continued);
  // While suspended the terminal, and its size, are taken again on Resume.
  if (suspended_)
    return any;
  if (continued) {
    TakeBack();
  } else if (resized) {
    FollowSize();
    ArmGiveBack();
    TerminalInput input;
    input.What = TerminalInput::Kind::Resize;
    queued_.push_front(input);
  }
  return any;
}

bool CursesTerminal::ReadTerminal() {
  char buffer[512];
  const size_t room = std::min(keys_->Room(), sizeof(buffer));
  if (room == 0)
    return true;
  const ssize_t n = read(fd_, buffer, room);
  if (n > 0) {
    keys_->Push({buffer, static_cast<size_t>(n)});
    // The wait for the rest of a sequence starts again with each byte.
    pendingSince_ = Clock::now();
    return true;
  }
  return n < 0 && (errno == EINTR || errno == EAGAIN);
}

std::optional<TerminalInput> CursesTerminal::Read(int timeoutMs) {
  if (!open_)
    return std::nullopt;
  const Clock::time_point start = Clock::now();
  const auto elapsed = [](Clock::time_point since) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() -
                                                              since)
            .count());
  };
  bool polled = false;
  for (;;) {
    if (!queued_.empty()) {
      const TerminalInput input = queued_.front();
      queued_.pop_front();
      return input;
    }
    const bool reading = !suspended_ && !hungUp_;
    if (reading) {
      // Past the wait, an ESC alone is Esc.
      const bool force =
          pending_ && elapsed(pendingSince_) >= keys_->WaitTimeMs();
      TerminalInput input;
      switch (keys_->Next(input, force)) {
        case KeyReader::Result::Input:
          pending_ = false;
          if (!IsSuspendKey(input))
            return input;
          // The handler gives the terminal back and stops the job, as the
          // terminal driver would; the signal it leaves in the pipe, once
          // the program goes on, takes the terminal again.
          kill(0, SIGTSTP);
          continue;
        case KeyReader::Result::Nothing:
          pending_ = false;
          break;
        case KeyReader::Result::Incomplete:
          if (!pending_) {
            pending_ = true;
            pendingSince_ = Clock::now();
          }
          break;
      }
    }

    // What the last poll brought has been decoded: past the time, stop,
    // even while bytes keep coming that decode to nothing.
    if (polled && timeoutMs >= 0 && elapsed(start) >= timeoutMs)
      return std::nullopt;
    polled = true;
    int wait = timeoutMs < 0 ? -1 : std::max(0, timeoutMs - elapsed(start));
    if (reading && pending_) {
      const int left =
          std::max(0, keys_->WaitTimeMs() - elapsed(pendingSince_));
      wait = wait < 0 ? left : std::min(wait, left);
    }
    pollfd fds[2] = {{signals_.ReadFd(), POLLIN, 0}, {fd_, POLLIN, 0}};
    const int ready = poll(fds, reading ? 2 : 1, wait);
    if (ready < 0 && errno != EINTR)
      return std::nullopt;
    if (ready > 0 && (fds[0].revents & POLLIN) && TakeSignals())
      continue;
    if (ready > 0 && reading && fds[1].revents != 0 && !ReadTerminal()) {
      hungUp_ = true;
      TerminalInput input;
      input.What = TerminalInput::Kind::Signal;
      input.Signal = SIGHUP;
      return input;
    }
  }
}

// A look without waiting, as a read with no time to wait; what it finds
// goes back to the front of the queue for the next Read.
bool CursesTerminal::InputWaiting() {
  if (queued_.empty()) {
    if (std::optional<TerminalInput> input = Read(0))
      queued_.push_front(std::move(*input));
  }
  return !queued_.empty();
}

}  // namespace

TerminalOptions TerminalOptionsFromEnvironment() {
  const char* noColor = std::getenv("NO_COLOR");
  TerminalOptions options;
  options.NoColor = noColor != nullptr && noColor[0] != '\0';
  return options;
}

std::unique_ptr<Terminal> OpenCursesTerminal(const TerminalOptions& options,
                                             std::string* whyNot) {
  std::string reason;
  std::unique_ptr<CursesTerminal> terminal;
  if (g_open != nullptr) {
    reason = "the terminal is in use already";
  } else {
    terminal = std::make_unique<CursesTerminal>();
    if (!terminal->Open(options, reason))
      terminal.reset();
  }
  if (whyNot != nullptr)
    *whyNot = terminal != nullptr ? std::string() : reason;
  return terminal;
}
