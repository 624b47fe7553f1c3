// A stand-in for the application in view tests: a group without an owner
// that draws into its own screen, maps colours through the application
// palette and feeds nested event loops (drags, menus, modal views) from a
// queue the test fills. Snapshot markers in the queue keep the screen as a
// running loop shows it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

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
    NextEvent(event);
    while (event.What == evBroadcast && event.Message.Command == kSnapshot) {
      Pictures.push_back(Screen);
      TView* top = TopView();
      HelpContexts.push_back(top != nullptr ? top->GetHelpCtx() : 0);
      NextEvent(event);
    }
  }
  void PutEvent(const TEvent& event) override { Events.push_front(event); }

  // Queues a marker: when a loop reads it, the screen as it stands then,
  // and the help context of the modal view, go to Pictures and
  // HelpContexts.
  void Snapshot() { CommandEvent(kSnapshot, evBroadcast); }

  void Key(KeyCode code, uint8_t shift = 0) {
    TEvent e;
    e.What = evKeyDown;
    e.KeyDown.Code = code;
    e.KeyDown.ShiftState = shift;
    Events.push_back(e);
  }
  void MouseAt(uint16_t what,
               TPoint where,
               uint8_t buttons = mbLeftButton,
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
  std::vector<TScreenBuffer> Pictures;
  std::vector<uint16_t> HelpContexts;

 private:
  // Above 255, so always enabled.
  static constexpr Command kSnapshot = 0xFFF0;

  void NextEvent(TEvent& event) {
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

  int dryReads_ = 0;
};

}  // namespace test
