// Runs a full-screen program in a pseudo terminal and plays the terminal's
// part: what the program writes goes through libvterm, whose screen the
// test reads back, and keys, text and mouse actions reach the program as
// the bytes xterm sends for them.
//
//   e2e::Session s({.Argv = {program, "catalog.qvn"}, .Rows = 25, .Cols = 80});
//   ASSERT_TRUE(s.WaitForText("Catalog"));
//   s.Key("Alt+f");                      // ESC f
//   s.Key("Down");                       // ESC [ B, or ESC O B when asked
//   s.Type("Grüße");                     // UTF-8, as typed
//   s.Click(e2e::Button::kLeft, 3, 10);  // row 3, column 10, 0-based
//   ASSERT_TRUE(s.WaitForTextOnRow(0, "File"));
//   EXPECT_EQ(s.CellAt(0, 1).Fg.Index, 0);
//   s.Key("Alt+x");
//   EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::Exited(0));
//   EXPECT_TRUE(s.TermiosRestored());
//   EXPECT_FALSE(s.Props().AltScreen);
//   EXPECT_TRUE(e2e::SwitchedOff(s.Output(), "\x1b[?1006h", {"\x1b[?1006l"}));
//
// The child starts with TERM=xterm-256color, LANG and LC_ALL C.UTF-8, no
// LINES or COLUMNS, default signal dispositions and no blocked signals, in
// its own session with the pseudo terminal as its controlling terminal.
//
// Nothing runs in the background: the screen changes only while the session
// waits (Wait*, WaitForExit) or sends input, so wait for what the program is
// to show before reading the screen. There is no end-of-frame signal from a
// program; wait for a text, for its disappearance, or for output to pause.
// Every wait has a deadline, kDefaultTimeout unless given; a failed wait
// returns an AssertionResult holding the whole screen with row numbers.
//
// Keys follow the modes the program switched on: application cursor keys
// (CSI ? 1 h), application keypad (ESC =), modifyOtherKeys (CSI > 4 ; n m)
// and kitty's disambiguation flag (CSI > 1 u). Key(name, reports) sends as a
// terminal with the given report style instead. Key names are described at
// EncodeKey in key_sequences.h; an unknown name fails the test.
//
// Mouse actions are sent as SGR (1006) reports, and only when the program
// asked for them: SGR form and a tracking mode that covers the action
// (1000 for buttons and the wheel, 1002 for drags, 1003 for moves), as a
// terminal would send nothing otherwise; the test fails instead. Rows and
// columns are 0-based here, 1-based in the report.
//
// Rows read back as UTF-8 with trailing blanks removed. Every byte the
// program wrote stays in Output(), for checks that modes were switched off
// and for counting bytes per key.
//
// The destructor kills (SIGKILL) and reaps a child that still runs.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/key_sequences.h"
#include "e2e/output_modes.h"

struct VTerm;
struct VTermScreen;

namespace e2e {

using Millis = std::chrono::milliseconds;
inline constexpr Millis kDefaultTimeout{5000};

struct SessionOptions {
  // The program (looked up in PATH) and its arguments. Every member has a
  // default so that designated initializers may leave any out.
  std::vector<std::string> Argv{};
  int Rows = 25;
  int Cols = 80;
  // Variables added or replaced, TERM, LANG and LC_ALL included; a name
  // given without a value is removed.
  std::vector<std::pair<std::string, std::optional<std::string>>> Env{};
  std::string WorkDir{};  // Empty: the test's own.
};

// How the program ended: an exit code, or the signal that killed it.
struct ExitStatus {
  int Code = -1;   // When Signal is 0.
  int Signal = 0;  // The signal that ended the program, or 0.

  static ExitStatus Exited(int code) { return {code, 0}; }
  static ExitStatus KilledBy(int signal) { return {-1, signal}; }
  bool operator==(const ExitStatus&) const = default;
};
void PrintTo(const ExitStatus& status, std::ostream* out);

struct Color {
  bool IsDefault = true;     // The terminal's own foreground or background.
  std::optional<int> Index;  // Palette index, for indexed colours.
  std::uint8_t R = 0, G = 0, B = 0;  // The colour shown, palette resolved.
};

struct Cell {
  // UTF-8; " " for an erased cell, "" for the right half of a wide
  // character.
  std::string Text;
  int Width = 1;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool Blink = false;
  bool Reverse = false;
  bool Strike = false;
  Color Fg, Bg;
};

struct CursorInfo {
  int Row = 0;
  int Col = 0;
  bool Visible = true;
};

enum class CursorShape { kBlock, kUnderline, kBar };
enum class MouseTracking { kNone, kClick, kDrag, kMove };

// What the program set through terminal modes, as the terminal keeps it.
struct TerminalProps {
  bool CursorVisible = true;
  bool CursorBlink = true;
  bool AltScreen = false;
  CursorShape Shape = CursorShape::kBlock;
  MouseTracking Mouse = MouseTracking::kNone;
};

enum class Button { kLeft, kMiddle, kRight };
enum class Wheel { kUp, kDown };
// Modifier bits of a mouse report.
inline constexpr int kMouseShift = 4;
inline constexpr int kMouseAlt = 8;
inline constexpr int kMouseCtrl = 16;

class Session {
 public:
  // Starts the program; a failure to start fails the test.
  explicit Session(SessionOptions options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  // Input. Each returns false, having failed the test, when the bytes could
  // not be sent: an unknown key, an ended program, mouse reports the
  // program did not ask for, or input the program stopped reading.
  bool Key(std::string_view name);
  bool Key(std::string_view name, KeyReports reports);
  bool Type(std::string_view utf8);
  // Pastes text as a terminal does: between CSI 200 ~ and CSI 201 ~ once
  // the program has asked for bracketed paste (CSI ? 2004 h), as it is
  // otherwise.
  bool Paste(std::string_view utf8);
  bool SendRaw(std::string_view bytes);

  bool MousePress(Button button, int row, int col, int mods = 0);
  bool MouseRelease(Button button, int row, int col, int mods = 0);
  // Motion with the button held.
  bool MouseDrag(Button button, int row, int col, int mods = 0);
  // Motion with no button held.
  bool MouseMove(int row, int col, int mods = 0);
  bool Click(Button button, int row, int col, int mods = 0);
  // Two clicks, written at once: as close together as a person can click.
  bool DoubleClick(Button button, int row, int col, int mods = 0);
  bool Scroll(Wheel direction, int row, int col, int mods = 0);

  // The terminal's new size; the kernel tells the program with SIGWINCH.
  void Resize(int rows, int cols);

  // Waits for a text anywhere on the screen (within one row), or on a row.
  ::testing::AssertionResult WaitForText(std::string_view text,
                                         Millis timeout = kDefaultTimeout);
  ::testing::AssertionResult WaitForTextOnRow(int row,
                                              std::string_view text,
                                              Millis timeout = kDefaultTimeout);
  ::testing::AssertionResult WaitForTextGone(std::string_view text,
                                             Millis timeout = kDefaultTimeout);
  // Waits until the program writes nothing for quiet; an ended output is
  // quiet.
  ::testing::AssertionResult WaitQuiet(Millis quiet,
                                       Millis timeout = kDefaultTimeout);

  int Rows() const;
  int Cols() const;
  std::string RowText(int row) const;
  std::vector<std::string> ScreenRows() const;
  // The screen with row numbers and the cursor, for failure messages.
  std::string Dump() const;
  Cell CellAt(int row, int col) const;
  CursorInfo Cursor() const;
  const TerminalProps& Props() const { return props_; }
  const OutputModes& Modes() const { return modes_; }

  // Every byte the program wrote, in order.
  const std::string& Output() const { return output_; }
  std::size_t BytesReceived() const { return output_.size(); }
  std::size_t BytesSent() const { return bytes_sent_; }
  // True once reading the terminal reports the program's side closed.
  bool OutputEnded() const { return output_ended_; }

  // The terminal modes right after start, and now.
  const termios& StartTermios() const { return start_termios_; }
  termios CurrentTermios() const;
  // Whether the program put the terminal modes back as it found them.
  ::testing::AssertionResult TermiosRestored() const;

  bool Signal(int signal);
  // Closes the terminal as closing a terminal window does: the master side
  // goes, so the kernel hangs the program's terminal up (SIGHUP, and reads
  // that fail). The output has ended from then on; the terminal modes can
  // no longer be read.
  void HangUp();
  // Waits for the program to end and reads what it wrote until then; a
  // program still running at the deadline fails the test.
  std::optional<ExitStatus> WaitForExit(Millis timeout = kDefaultTimeout);

 private:
  struct Callbacks;

  void Start(const SessionOptions& options);
  bool Pump(Millis timeout);
  void Consume(const char* data, std::size_t size);
  void WritePending();
  void Reap();
  bool Mouse(std::string report, MouseTracking needed, int row, int col);
  template <typename Done>
  ::testing::AssertionResult WaitUntil(Done done,
                                       Millis timeout,
                                       const std::string& what);

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  pid_t pid_ = -1;
  int master_ = -1;
  termios start_termios_{};
  std::optional<ExitStatus> exit_;
  bool output_ended_ = false;
  std::string output_;
  std::string to_child_;  // Input and terminal replies not written yet.
  std::size_t bytes_sent_ = 0;
  OutputModes modes_;
  TerminalProps props_;
};

// The screen column where text starts in a row as RowText gives it,
// counting characters, not bytes; -1 when it is not there.
int ColumnOf(std::string_view row, std::string_view text);

// Whether a mode switched on by `on` was switched off again: `on` never
// occurs in output, or its last occurrence is followed by one of `offs`.
::testing::AssertionResult SwitchedOff(
    std::string_view output,
    std::string_view on,
    std::initializer_list<std::string_view> offs);

}  // namespace e2e
