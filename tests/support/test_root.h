// A stand-in for the application in view tests: a group without an owner
// that draws into its own screen, maps colours through the application
// palette and feeds nested event loops (drags, menus, modal views) from a
// queue the test fills.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <deque>

#include "tui/widgets/group.h"

namespace test {

class TestRoot : public TGroup {
 public:
  explicit TestRoot(TPoint size)
      : TGroup(TRect(0, 0, size.x, size.y)), Screen(size.x, size.y) {
    Buffer = &Screen;
    State = sfVisible | sfSelected | sfFocused | sfActive | sfExposed;
  }

  TPalette GetPalette() const override {
    return ApplicationPalette(AppPalette::Color);
  }
  void GetEvent(TEvent& event) override {
    if (Events.empty()) {
      // A loop that waits for more than the test queued would spin for
      // ever; stop the test binary instead.
      if (++dryReads_ > 1000) {
        std::fputs("TestRoot: event queue ran dry in a loop\n", stderr);
        std::abort();
      }
      event = TEvent{};
      return;
    }
    event = Events.front();
    Events.pop_front();
  }
  void PutEvent(const TEvent& event) override { Events.push_front(event); }

  void Key(KeyCode code, uint8_t shift = 0) {
    TEvent e;
    e.What = evKeyDown;
    e.KeyDown.Code = code;
    e.KeyDown.ShiftState = shift;
    Events.push_back(e);
  }
  void MouseAt(uint16_t what, TPoint where, uint8_t buttons = mbLeftButton,
               bool isDouble = false) {
    TEvent e;
    e.What = what;
    e.Mouse.Where = where;
    e.Mouse.Buttons = what == evMouseUp ? 0 : buttons;
    e.Mouse.Double = isDouble;
    Events.push_back(e);
  }
  void CommandEvent(Command command, uint16_t what = evCommand) {
    TEvent e;
    e.What = what;
    e.Message.Command = command;
    Events.push_back(e);
  }
  // Hands the next queued event to the root, as the application's loop
  // does.
  void Dispatch() {
    TEvent e;
    GetEvent(e);
    HandleEvent(e);
  }
  void DispatchAll() {
    while (!Events.empty())
      Dispatch();
  }

  std::deque<TEvent> Events;
  TScreenBuffer Screen;

 private:
  int dryReads_ = 0;
};

}  // namespace test
