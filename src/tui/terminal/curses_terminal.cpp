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

#include "tui/terminal/code_page.h"
#include "tui/terminal/colour_map.h"
#include "tui/terminal/key_reader.h"
#include "tui/terminal/terminal_signals.h"

namespace {

// Mouse button-event tracking in SGR form, xterm's modifyOtherKeys and
// kitty's disambiguation of modified keys; and all of them off again.
constexpr std::string_view kReportsOn =
    "\x1b[?1002h\x1b[?1006h\x1b[>4;1m\x1b[>1u";
constexpr std::string_view kReportsOff =
    "\x1b[?1002l\x1b[?1006l\x1b[>4;0m\x1b[<u";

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

std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1))
    return {};
  return value;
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

  bool Open(const TerminalOptions& options);
  // Gives the terminal back; does nothing the second time.
  void Close();

  TPoint Size() const override { return size_; }
  bool HasColor() const override { return depth_ != ColourDepth::Mono; }
  void Flush(const TScreenBuffer& screen) override;
  std::optional<TerminalInput> Read(int timeoutMs) override;
  void Suspend() override;
  void Resume() override;
  void RequestLines(int lines) override;

 private:
  void Enter();
  void Leave();
  void FollowSize();
  void DrawCell(int x, int y, TScreenCell cell);
  short PairFor(const CellStyle& style, attr_t& attrs);
  void PlaceCursor(const TCursorState& cursor, TPoint drawn);
  // Turns the signals caught into inputs; false when there were none.
  bool TakeSignals();
  // False when the terminal is gone.
  bool ReadTerminal();

  FILE* tty_ = nullptr;
  int fd_ = -1;
  SCREEN* screen_ = nullptr;
  termios saved_modes_{};
  // What a crash writes to give the terminal back: every mode we set off.
  std::string crash_reset_;
  std::unique_ptr<KeyReader> keys_;
  SignalPipe signals_;
  bool open_ = false;
  bool suspended_ = false;
  bool hung_up_ = false;
  bool utf8_ = false;

  ColourDepth depth_ = ColourDepth::Mono;
  // Colour pair of each foreground and background (16 * fg + bg), made on
  // first use; 0 for none yet.
  std::array<short, 256> pairs_{};
  int next_pair_ = 1;

  TPoint size_;
  TScreenBuffer shown_;
  bool repaint_all_ = true;
  int cursor_visibility_ = -1;

  // Since when the key reader holds a sequence that may go on.
  bool pending_ = false;
  Clock::time_point pending_since_;
  std::deque<TerminalInput> queued_;
};

void CloseAtExit() {
  if (g_open != nullptr)
    g_open->Close();
}

bool CursesTerminal::Open(const TerminalOptions& options) {
  std::setlocale(LC_ALL, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  tty_ = std::fopen("/dev/tty", "r+e");
  if (tty_ == nullptr)
    return false;
  fd_ = fileno(tty_);
  if (tcgetattr(fd_, &saved_modes_) != 0 || !signals_.Install()) {
    std::fclose(tty_);
    return false;
  }
  // The size comes from the terminal, and from SIGWINCH after that, not
  // from LINES and COLUMNS.
  use_env(FALSE);
  // With our handlers in place, curses installs none of its own for
  // SIGWINCH, SIGINT and SIGTERM.
  screen_ = newterm(nullptr, tty_, tty_);
  keys_ = screen_ != nullptr ? KeyReader::ForTerminal(fd_, utf8_) : nullptr;
  if (keys_ == nullptr) {
    if (screen_ != nullptr) {
      endwin();
      delscreen(screen_);
    }
    signals_.Remove();
    std::fclose(tty_);
    return false;
  }
  raw();
  noecho();
  nonl();

  depth_ = ColourDepthFor(tigetnum("colors"), options.NoColor);
  if (depth_ != ColourDepth::Mono && start_color() == OK)
    depth_ = ColourDepthFor(COLORS, options.NoColor);
  else
    depth_ = ColourDepth::Mono;

  crash_reset_ = std::string(kReportsOff) + Capability("rmkx") +
                 Capability("sgr0") + Capability("cnorm") + Capability("rmcup");
  open_ = true;
  g_open = this;
  // std::exit runs no destructors of the caller's objects.
  static bool close_at_exit = false;
  if (!close_at_exit)
    close_at_exit = std::atexit(CloseAtExit) == 0;
  Enter();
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
  ArmCrashRestore(fd_, crash_reset_, saved_modes_);
  const TPoint before = size_;
  FollowSize();
  if (before != TPoint{} && before != size_) {
    TerminalInput resized;
    resized.What = TerminalInput::Kind::Resize;
    queued_.push_back(resized);
  }
  cursor_visibility_ = -1;
}

void CursesTerminal::Leave() {
  DisarmCrashRestore();
  WriteAll(fd_, kReportsOff);
  keys_->Stop();
  endwin();
}

void CursesTerminal::FollowSize() {
  winsize ws{};
  if (ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resizeterm(ws.ws_row, ws.ws_col);
  size_ = {COLS, LINES};
  repaint_all_ = true;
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
  if (pairs_[index] == 0 && next_pair_ < COLOR_PAIRS &&
      init_pair(static_cast<short>(next_pair_), static_cast<short>(style.Fg),
                static_cast<short>(style.Bg)) == OK)
    pairs_[index] = static_cast<short>(next_pair_++);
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
    if (glyph.LineDrawing) {
      const chtype ch = NCURSES_ACS(glyph.Char);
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
  if (visibility != cursor_visibility_) {
    if (curs_set(visibility) == ERR && visibility == 2)
      curs_set(1);
    cursor_visibility_ = visibility;
  }
}

void CursesTerminal::Flush(const TScreenBuffer& screen) {
  if (!open_ || suspended_)
    return;
  const bool all = repaint_all_ || shown_.Size() != screen.Size();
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
  repaint_all_ = false;
  PlaceCursor(screen.Cursor, drawn);
  wnoutrefresh(stdscr);
  doupdate();
}

bool CursesTerminal::TakeSignals() {
  bool resized = false;
  bool any = false;
  for (int signal = signals_.Take(); signal != 0; signal = signals_.Take()) {
    any = true;
    if (signal == SIGWINCH) {
      resized = true;
      continue;
    }
    TerminalInput input;
    input.What = TerminalInput::Kind::Signal;
    input.Signal = signal;
    queued_.push_back(input);
  }
  // While suspended the size is read again on Resume.
  if (resized && !suspended_) {
    FollowSize();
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
    pending_since_ = Clock::now();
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
    const bool reading = !suspended_ && !hung_up_;
    if (reading) {
      // Past the wait, an ESC alone is Esc; a full buffer is taken as it
      // stands too, or it would never empty.
      const bool force =
          (pending_ && elapsed(pending_since_) >= keys_->WaitTimeMs()) ||
          keys_->Room() == 0;
      TerminalInput input;
      switch (keys_->Next(input, force)) {
        case KeyReader::Result::Input:
          pending_ = false;
          return input;
        case KeyReader::Result::Nothing:
          pending_ = false;
          break;
        case KeyReader::Result::Incomplete:
          if (!pending_) {
            pending_ = true;
            pending_since_ = Clock::now();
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
          std::max(0, keys_->WaitTimeMs() - elapsed(pending_since_));
      wait = wait < 0 ? left : std::min(wait, left);
    }
    pollfd fds[2] = {{signals_.ReadFd(), POLLIN, 0}, {fd_, POLLIN, 0}};
    const int ready = poll(fds, reading ? 2 : 1, wait);
    if (ready < 0 && errno != EINTR)
      return std::nullopt;
    if (ready > 0 && (fds[0].revents & POLLIN) && TakeSignals())
      continue;
    if (ready > 0 && reading && fds[1].revents != 0 && !ReadTerminal()) {
      hung_up_ = true;
      TerminalInput input;
      input.What = TerminalInput::Kind::Signal;
      input.Signal = SIGHUP;
      return input;
    }
  }
}

}  // namespace

TerminalOptions TerminalOptionsFromEnvironment() {
  const char* no_color = std::getenv("NO_COLOR");
  TerminalOptions options;
  options.NoColor = no_color != nullptr && no_color[0] != '\0';
  return options;
}

std::unique_ptr<Terminal> OpenCursesTerminal(const TerminalOptions& options) {
  if (g_open != nullptr)
    return nullptr;
  auto terminal = std::make_unique<CursesTerminal>();
  if (!terminal->Open(options))
    return nullptr;
  return terminal;
}
