// A Terminal for tests: inputs come from a queue the test fills, flushed
// screens are kept, and a read with nothing queued reports a time-out at
// once (or the scripted idle action runs). A loop that keeps reading an
// empty queue stops the test binary rather than spin for ever.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>

#include "tui/terminal/terminal.h"

namespace test {

class MemoryTerminal : public Terminal {
 public:
  explicit MemoryTerminal(TPoint size) : size_(size) {}

  TPoint Size() const override { return size_; }
  bool HasColor() const override { return color_; }
  void Flush(const TScreenBuffer& screen) override {
    Shown = screen;
    ++Flushes;
  }
  std::optional<TerminalInput> Read(int timeoutMs) override {
    LastTimeout = timeoutMs;
    if (Inputs.empty() && WhenEmpty)
      WhenEmpty();
    if (Inputs.empty()) {
      if (++dryReads_ > 10000) {
        std::fputs("MemoryTerminal: input queue ran dry in a loop\n", stderr);
        std::abort();
      }
      return std::nullopt;
    }
    TerminalInput input = Inputs.front();
    Inputs.pop_front();
    if (input.What == TerminalInput::Kind::Resize)
      size_ = pendingSize_;
    return input;
  }
  void Suspend() override { ++Suspends; }
  void Resume() override { ++Resumes; }
  void RequestLines(int lines) override { RequestedLines = lines; }

  void SetColor(bool color) { color_ = color; }

  void Key(KeyCode code, uint8_t shift = 0) {
    TerminalInput in;
    in.What = TerminalInput::Kind::Key;
    in.Key.Code = code;
    in.Key.ShiftState = shift;
    Inputs.push_back(in);
  }
  void Mouse(TerminalInput::MouseAction action,
             int x,
             int y,
             uint8_t button = mbLeftButton) {
    TerminalInput in;
    in.What = TerminalInput::Kind::Mouse;
    in.Mouse.Action = action;
    in.Mouse.Button = button;
    in.Mouse.Where = {x, y};
    Inputs.push_back(in);
  }
  void Resize(TPoint size) {
    pendingSize_ = size;
    TerminalInput in;
    in.What = TerminalInput::Kind::Resize;
    Inputs.push_back(in);
  }
  void Signal(int signal) {
    TerminalInput in;
    in.What = TerminalInput::Kind::Signal;
    in.Signal = signal;
    Inputs.push_back(in);
  }

  std::deque<TerminalInput> Inputs;
  // Runs when a read finds the queue empty; it may queue more input.
  std::function<void()> WhenEmpty;
  TScreenBuffer Shown;
  int Flushes = 0;
  int Suspends = 0;
  int Resumes = 0;
  int RequestedLines = 0;
  int LastTimeout = 0;

 private:
  TPoint size_;
  TPoint pendingSize_;
  bool color_ = true;
  int dryReads_ = 0;
};

}  // namespace test
