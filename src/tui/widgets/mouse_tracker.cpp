/*
 * Report folds each terminal report into the button state and returns the matching event, while
 * Auto and AutoDue use that state to repeat a held button. They share the deadline nextAuto_,
 * which a press sets 400 ms ahead and a move or a repeat 80 ms ahead. A caller waits no longer
 * than AutoDue says, then asks Auto.
 */
#include "tui/widgets/mouse_tracker.h"

#include <algorithm>

TEvent MouseTracker::Report(const TerminalInput& input, Clock::time_point now) {
  using Action = TerminalInput::MouseAction;
  TEvent event;
  where_ = input.Mouse.Where;
  shift_ = input.Mouse.ShiftState;
  event.Mouse.Where = where_;
  event.Mouse.ShiftState = shift_;
  switch (input.Mouse.Action) {
    case Action::Press: {
      // Quick presses on one spot read as single, double, single, double.
      const bool isDouble =
          !lastWasDouble_ && input.Mouse.Button == lastButton_ &&
          where_ == lastWhere_ && now - lastPress_ <= kDoubleClickTime;
      lastWasDouble_ = isDouble;
      lastButton_ = input.Mouse.Button;
      lastWhere_ = where_;
      lastPress_ = now;
      buttons_ |= input.Mouse.Button;
      nextAuto_ = now + kRepeatDelay;
      event.What = evMouseDown;
      event.Mouse.Double = isDouble;
      break;
    }
    case Action::Release:
      // Some terminals do not say which button went up.
      if (input.Mouse.Button != 0)
        buttons_ &= ~input.Mouse.Button;
      else
        buttons_ = 0;
      event.What = evMouseUp;
      break;
    case Action::Move:
      // A move that names a button marks it as held, even if its press was never reported.
      if (input.Mouse.Button != 0)
        buttons_ |= input.Mouse.Button;
      nextAuto_ = now + kRepeatInterval;
      event.What = evMouseMove;
      break;
    case Action::WheelUp:
    case Action::WheelDown:
      event.What = evMouseWheel;
      event.Mouse.Wheel = input.Mouse.Action == Action::WheelUp ? mwUp : mwDown;
      break;
  }
  event.Mouse.Buttons = buttons_;
  return event;
}

std::optional<std::chrono::milliseconds> MouseTracker::AutoDue(
    Clock::time_point now) const {
  if (buttons_ == 0)
    return std::nullopt;
  // A deadline already passed gives 0, not a negative wait.
  return std::max(
      std::chrono::milliseconds(0),
      std::chrono::duration_cast<std::chrono::milliseconds>(nextAuto_ - now));
}

std::optional<TEvent> MouseTracker::Auto(Clock::time_point now) {
  if (buttons_ == 0 || now < nextAuto_)
    return std::nullopt;
  // Counted from now, not from the old deadline, so a late caller gets one repeat and not a burst.
  nextAuto_ = now + kRepeatInterval;
  TEvent event;
  event.What = evMouseAuto;
  event.Mouse.Where = where_;
  event.Mouse.Buttons = buttons_;
  event.Mouse.ShiftState = shift_;
  return event;
}
