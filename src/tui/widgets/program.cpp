#include "tui/widgets/program.h"

#include <csignal>

#include "tui/widgets/desktop.h"
#include "tui/widgets/menu_bar.h"
#include "tui/widgets/status_line.h"
#include "tui/widgets/window.h"

TProgram* TProgram::Application = nullptr;
TDesktop* TProgram::Desktop = nullptr;
TMenuBar* TProgram::MenuBar = nullptr;
TStatusLine* TProgram::StatusLine = nullptr;
uint16_t TProgram::ScreenMode = smCO80;

TProgram::TProgram(Terminal& terminal, const Parts& parts)
    : TGroup(TRect(0, 0, terminal.Size().x, terminal.Size().y)),
      terminal_(terminal) {
  Application = this;
  InitScreen();
  Buffer = &screen_;
  State = sfVisible | sfSelected | sfFocused | sfModal | sfExposed;
  Options = 0;
  const TRect extent = GetExtent();
  if (parts.Desktop != nullptr) {
    if (auto desktop = parts.Desktop(extent))
      Desktop = Insert(std::move(desktop));
  }
  if (parts.StatusLine != nullptr) {
    if (auto line = parts.StatusLine(extent))
      StatusLine = Insert(std::move(line));
  }
  if (parts.MenuBar != nullptr) {
    if (auto bar = parts.MenuBar(extent))
      MenuBar = Insert(std::move(bar));
  }
  if (Desktop != nullptr)
    SetCurrent(Desktop, SelectMode::Normal);
  GetCommands(toldCommands_);
  viewsMadeWhenTold_ = ViewsMade();
  DrawView();
}

TProgram::~TProgram() {
  // The parts go first, while the program they belong to still exists.
  if (Desktop != nullptr)
    Delete(Desktop);
  if (StatusLine != nullptr)
    Delete(StatusLine);
  if (MenuBar != nullptr)
    Delete(MenuBar);
  CollectDestroyed();
  Desktop = nullptr;
  StatusLine = nullptr;
  MenuBar = nullptr;
  Application = nullptr;
}

std::unique_ptr<TStatusLine> TProgram::InitStatusLine(TRect r) {
  r.a.y = r.b.y - 1;
  std::vector<TStatusDef> defs;
  defs.push_back(TStatusDef{0, 0xFFFF, StdStatusKeys()});
  return std::make_unique<TStatusLine>(r, std::move(defs));
}

std::unique_ptr<TMenuBar> TProgram::InitMenuBar(TRect r) {
  r.b.y = r.a.y + 1;
  return std::make_unique<TMenuBar>(r, nullptr);
}

std::unique_ptr<TDesktop> TProgram::InitDesktop(TRect r) {
  // Leaves the first row to the menu bar and the last to the status line: on 25 rows the desktop
  // gets rows 1 to 23.
  r.a.y += 1;
  r.b.y -= 1;
  return std::make_unique<TDesktop>(r);
}

void TProgram::HandleEvent(TEvent& event) {
  if (event.What == evKeyDown) {
    // Alt+1 .. Alt+9 select the window of that number.
    const char c = AltCharOf(event.KeyDown.Code);
    // The number travels as the pointer's value, so Alt+3 sends 3. The key is used up only if
    // something answers; otherwise it goes on to the views.
    if (c >= '1' && c <= '9' && Desktop != nullptr &&
        Message(Desktop, evBroadcast, cmSelectWindowNum,
                reinterpret_cast<void*>(static_cast<intptr_t>(c - '0'))) !=
            nullptr)
      ClearEvent(event);
  }
  // The views see the event first, so cmQuit ends the program only if none of them has cleared it.
  TGroup::HandleEvent(event);
  if (event.What == evCommand && event.Message.Command == cmQuit) {
    EndModal(cmQuit);
    ClearEvent(event);
  }
}

void TProgram::GetEvent(TEvent& event) {
  CollectDestroyed();
  if (!pending_.empty()) {
    event = pending_.front();
    pending_.pop_front();
  } else {
    event = ReadEvent();
  }
  // A note on the status line tells of the last command only.
  if (StatusLine != nullptr && (event.What & (evKeyDown | evMouseDown)) != 0)
    StatusLine->ClearNote();
  // The status line sees keys and presses on it before anyone else, so
  // its keys work wherever the focus is.
  if (StatusLine != nullptr &&
      (event.What == evKeyDown ||
       (event.What == evMouseDown && FirstThat([&](TView* v) {
                                       return (v->State & sfVisible) &&
                                              v->MouseInView(event.Mouse.Where);
                                     }) == StatusLine)))
    StatusLine->HandleEvent(event);
}

TEvent TProgram::ReadEvent() {
  if (!held_.empty()) {
    const TerminalInput input = held_.front();
    held_.pop_front();
    return EventOf(input);
  }
  const auto now = MouseTracker::Clock::now();
  if (auto automatic = mouse_.Auto(now))
    return *automatic;
  Idle();
  // Input that is there already is handled before the screen is shown:
  // keys that came together are drawn once, after the last of them, and
  // a key alone is shown before the program waits for the next.
  if (!terminal_.InputWaiting())
    FlushScreen();
  const auto due = mouse_.AutoDue(MouseTracker::Clock::now());
  int timeout = IdleWaitMs();
  if (due && (timeout < 0 || due->count() < timeout))
    timeout = static_cast<int>(due->count());
  const std::optional<TerminalInput> input = terminal_.Read(timeout);
  if (!input) {
    if (auto automatic = mouse_.Auto(MouseTracker::Clock::now()))
      return *automatic;
    return TEvent{};
  }
  return EventOf(*input);
}

TEvent TProgram::EventOf(const TerminalInput& input) {
  TEvent event;
  switch (input.What) {
    case TerminalInput::Kind::Key:
      event.What = evKeyDown;
      event.KeyDown = input.Key;
      break;
    case TerminalInput::Kind::Mouse:
      event = mouse_.Report(input, MouseTracker::Clock::now());
      break;
    case TerminalInput::Kind::Resize:
      ApplyTerminalSize();
      break;
    case TerminalInput::Kind::Signal:
      EndBySignal(input.Signal);
      break;
    case TerminalInput::Kind::Paste:
      pasted_ = input.Text;
      event.What = evPaste;
      event.Paste.Text = pasted_;
      break;
  }
  return event;
}

void TProgram::EndBySignal(int signal) {
  // Runs while the terminal is still in the program's hands, before Suspend gives it back.
  Terminated(signal);
  // Give the terminal back and end the way the signal asks.
  terminal_.Suspend();
  // Without the default action restored, raise would enter an installed handler again instead of
  // acting as the system does by default.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

std::optional<KeyDownEvent> TProgram::PollKey(int timeoutMs) {
  const std::optional<TerminalInput> input = terminal_.Read(timeoutMs);
  if (!input)
    return std::nullopt;
  switch (input->What) {
    case TerminalInput::Kind::Key:
      return input->Key;
    case TerminalInput::Kind::Signal:
      EndBySignal(input->Signal);
      break;
    case TerminalInput::Kind::Mouse:
    case TerminalInput::Kind::Resize:
    case TerminalInput::Kind::Paste:
      held_.push_back(*input);
      break;
  }
  return std::nullopt;
}

void TProgram::PutEvent(const TEvent& event) {
  pending_.push_back(event);
}

TPalette TProgram::GetPalette() const {
  return ApplicationPalette(color_ ? AppPalette::Color
                                   : AppPalette::Monochrome);
}

void TProgram::InitScreen() {
  color_ = terminal_.HasColor();
  ScreenMode = color_ ? smCO80 : smMono;
  screen_.Resize(Size.x, Size.y);
}

void TProgram::Run() {
  Execute();
}

void TProgram::Idle() {
  if (StatusLine != nullptr)
    StatusLine->Update();
  if (CommandSetChanged) {
    CommandSetChanged = false;
    TCommandSet now;
    GetCommands(now);
    if (now != toldCommands_ || ViewsMade() != viewsMadeWhenTold_) {
      toldCommands_ = now;
      Message(this, evBroadcast, cmCommandSetChanged, nullptr);
    }
  }
  // Every view there is now knows the set: views made from here on are
  // made with it, until it changes.
  viewsMadeWhenTold_ = ViewsMade();
}

int TProgram::IdleWaitMs() const {
  return -1;
}

void TProgram::OutOfMemory() {}

void TProgram::Terminated(int) {}

std::unique_ptr<TView> TProgram::ValidView(std::unique_ptr<TView> view) {
  if (view == nullptr)
    return nullptr;
  // The view is owned here, so one that fails the check is destroyed on return.
  if (!view->Valid(cmValid))
    return nullptr;
  return view;
}

TWindow* TProgram::InsertWindow(std::unique_ptr<TWindow> window) {
  if (Desktop == nullptr || Desktop->SubViewCount() >= TDesktop::kMaxViews)
    return nullptr;
  std::unique_ptr<TView> valid = ValidView(std::move(window));
  if (valid == nullptr || !Desktop->Valid(cmReleasedFocus))
    return nullptr;
  auto* w = static_cast<TWindow*>(valid.get());
  Desktop->InsertBefore(std::move(valid), Desktop->Front());
  return w;
}

Command TProgram::ExecuteDialog(std::unique_ptr<TView> dialog, void* data) {
  std::unique_ptr<TView> d = ValidView(std::move(dialog));
  // A dialog that cannot be shown looks to the caller like one the user cancelled.
  if (d == nullptr || Desktop == nullptr)
    return cmCancel;
  if (data != nullptr)
    d->SetData(data);
  const Command result = Desktop->ExecView(d.get());
  // Read back before d is destroyed on return; after cmCancel the caller's data stays as it was.
  if (result != cmCancel && data != nullptr)
    d->GetData(data);
  return result;
}

void TProgram::SetScreenMode(uint16_t mode) {
  ScreenMode = mode;
  terminal_.RequestLines((mode & smFont8x8) ? 50 : 25);
  // The size is read back from the terminal, not assumed to be the number of lines requested.
  ApplyTerminalSize();
}

void TProgram::ApplyTerminalSize() {
  const TPoint size = terminal_.Size();
  if (size == Size)
    return;
  // The buffer changes size first, so that views given the new bounds have cells to draw into.
  screen_.Resize(size.x, size.y);
  ChangeBounds(TRect(0, 0, size.x, size.y));
}

void TProgram::FlushScreen() {
  screen_.Cursor = FindCursor(this);
  terminal_.Flush(screen_);
}

void TProgram::Suspend() {
  terminal_.Suspend();
}

void TProgram::Resume() {
  terminal_.Resume();
  // The terminal may have changed size meanwhile. When it has not, this returns early, so Redraw
  // is still needed.
  ApplyTerminalSize();
  Redraw();
}
