// The one door to the terminal. The framework draws into a TScreenBuffer
// and hands it to Flush; it learns of keys, mouse reports, size changes and
// termination signals through Read. The real backend sits on ncursesw and
// libtermkey; tests use an in-memory one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tui/core/event.h"
#include "tui/screen/screen_buffer.h"

// What the terminal reports. Mouse reports are raw: double clicks and
// auto-repeat are made by the framework from their timing. A paste is one
// input, whatever its length.
struct TerminalInput {
  enum class Kind : uint8_t { Key, Mouse, Resize, Signal, Paste };
  enum class MouseAction : uint8_t { Press, Release, Move, WheelUp, WheelDown };

  Kind What = Kind::Key;
  KeyDownEvent Key;
  struct {
    MouseAction Action = MouseAction::Press;
    uint8_t Button = 0;  // mbLeftButton, mbRightButton or mbMiddleButton
    TPoint Where;        // 0-based cell
    uint8_t ShiftState = 0;
  } Mouse;
  int Signal = 0;  // SIGTERM, SIGHUP or SIGINT for Kind::Signal
  // Kind::Paste: code page 437, without control characters.
  std::string Text;
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Columns and lines the terminal has now.
  virtual TPoint Size() const = 0;
  // False when the terminal has fewer than 8 colours or colour is refused
  // (NO_COLOR): the framework then uses its monochrome palette.
  virtual bool HasColor() const = 0;

  // Shows the buffer and its cursor, sending only what changed since the
  // last Flush (everything after Resume or a size change).
  virtual void Flush(const TScreenBuffer& screen) = 0;

  // Waits at most timeoutMs (a negative value waits without limit) for the
  // next input; nothing when the time passes. A stop (the suspend key or
  // SIGTSTP) is handled within: the terminal is given back while the
  // program is stopped, and taken again with the last screen shown when it
  // goes on; a Resize follows when the size changed meanwhile.
  virtual std::optional<TerminalInput> Read(int timeoutMs) = 0;
  // Whether the next Read returns input at once, without waiting: input
  // queued or decoded already, or bytes the terminal sent that make one.
  // The program then takes it before it shows the screen, so that keys
  // that came together are drawn once. A terminal that cannot tell says
  // no, and the screen is shown before every read.
  virtual bool InputWaiting() { return false; }

  // Gives the terminal back as it was found, for a shell, and takes it
  // again. Resume leaves the next Flush to send the whole screen.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;

  // Asks the terminal to show this many lines (it may refuse; the size
  // that results arrives as a Resize input).
  virtual void RequestLines(int lines) = 0;
};
