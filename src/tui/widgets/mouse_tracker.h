// Turns the terminal's raw mouse reports into the framework's mouse events:
// it keeps the buttons held, marks a second press of the same button at
// the same place soon after the first as a double click, and makes
// evMouseAuto events while a button is held and the mouse is still.
#pragma once

#include <chrono>
#include <optional>

#include "tui/core/event.h"
#include "tui/terminal/terminal.h"

class MouseTracker {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::chrono::milliseconds kDoubleClickTime{400};
  static constexpr std::chrono::milliseconds kRepeatDelay{400};
  static constexpr std::chrono::milliseconds kRepeatInterval{80};

  // The event for a report received at now.
  TEvent Report(const TerminalInput& input, Clock::time_point now);

  // How long a read may wait before an evMouseAuto is due; nothing while
  // no button is held.
  std::optional<std::chrono::milliseconds> AutoDue(Clock::time_point now) const;
  // The evMouseAuto event when one is due at now.
  std::optional<TEvent> Auto(Clock::time_point now);

  uint8_t Buttons() const { return buttons_; }

 private:
  uint8_t buttons_ = 0;
  TPoint where_;
  uint8_t shift_ = 0;
  Clock::time_point nextAuto_;
  // The last press, for double clicks; a double click does not start a
  // third.
  uint8_t lastButton_ = 0;
  TPoint lastWhere_;
  Clock::time_point lastPress_;
  bool lastWasDouble_ = false;
};
