// TProgram: the root of the view tree. It owns the screen buffer, the
// desktop, the menu bar and the status line, reads events from the
// terminal and runs the application's modal loop.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "tui/terminal/terminal.h"
#include "tui/widgets/group.h"
#include "tui/widgets/mouse_tracker.h"

class TDesktop;
class TMenuBar;
class TStatusLine;
class TWindow;

// Screen modes: the 8x8 font bit asks for 43 or 50 lines instead of 25.
enum : uint16_t {
  smBW80 = 0x0002,
  smCO80 = 0x0003,
  smMono = 0x0007,
  smFont8x8 = 0x0100,
};

class TProgram : public TGroup {
 public:
  // How the program builds its parts; each gets the program's extent and
  // returns the part within it. A program overrides any of them with a
  // static function of its own.
  struct Parts {
    std::unique_ptr<TStatusLine> (*StatusLine)(TRect) = &InitStatusLine;
    std::unique_ptr<TMenuBar> (*MenuBar)(TRect) = &InitMenuBar;
    std::unique_ptr<TDesktop> (*Desktop)(TRect) = &InitDesktop;
  };

  // Sets up the screen from the terminal, then builds the desktop, the
  // status line and the menu bar. The terminal outlives the program.
  TProgram(Terminal& terminal, const Parts& parts);
  ~TProgram() override;

  // The standard parts: a status line with the standard keys, an empty
  // menu bar, a desktop between the first and the last line.
  static std::unique_ptr<TStatusLine> InitStatusLine(TRect r);
  static std::unique_ptr<TMenuBar> InitMenuBar(TRect r);
  static std::unique_ptr<TDesktop> InitDesktop(TRect r);

  void HandleEvent(TEvent& event) override;
  void GetEvent(TEvent& event) override;
  void PutEvent(const TEvent& event) override;
  TPalette GetPalette() const override;

  // Takes the screen's size and the palette from the terminal: colour, or
  // monochrome when the terminal shows no colour.
  virtual void InitScreen();
  // Runs the modal loop until cmQuit is accepted.
  virtual void Run();
  // Runs before each event is read from the terminal, whether or not one
  // is waiting already, so that each key meets the state the keys before
  // it left: the status line follows the help context, and a
  // changed command set is broadcast as cmCommandSetChanged, unless it
  // changed back to the set the views were last told of and no view was
  // made since (a window that takes the focus from another turns the
  // window commands off and on again, and every view would hear of it).
  virtual void Idle();
  // How long the program may wait for input before its next idle moment,
  // in milliseconds: -1 here, as long as it takes. A program whose idle
  // moments look at work going on elsewhere gives a limit meanwhile.
  virtual int IdleWaitMs() const;
  // Called when a view could not be made, or an event could not be
  // handled, for lack of memory; does nothing here.
  void OutOfMemory() override;
  // Called once a termination signal (SIGTERM, SIGHUP, SIGINT) arrives,
  // before the terminal is given back and the program ends by the signal.
  virtual void Terminated(int signal);

  // The view when it may be used: null for null, and for a view whose
  // Valid(cmValid) fails, which is destroyed.
  std::unique_ptr<TView> ValidView(std::unique_ptr<TView> view);
  // Puts a valid window on the desktop, in front and selected; destroys it
  // and returns null when it is not valid, the focus cannot move or the
  // desktop holds TDesktop::kMaxViews views already.
  TWindow* InsertWindow(std::unique_ptr<TWindow> window);
  // Runs a dialog modally on the desktop with data as its record (set
  // before, read back unless cancelled), destroys it and returns the
  // command that ended it.
  Command ExecuteDialog(std::unique_ptr<TView> dialog, void* data);

  // Switches between 25 and 43/50 lines (smFont8x8) as far as the terminal
  // follows; the program takes the size the terminal really has.
  void SetScreenMode(uint16_t mode);
  // Shows the screen now, as it stands.
  void FlushScreen();
  // For work that runs outside the event loop and lets the user stop it:
  // the next key typed within timeoutMs, or nothing. Other input (mouse
  // reports, size changes, pastes) is kept, in order, for the event loop; a
  // termination signal is handled at once, as the event loop would.
  std::optional<KeyDownEvent> PollKey(int timeoutMs);
  // Gives the terminal back for an outside program, and takes it again.
  void Suspend();
  void Resume();

  Terminal& GetTerminal() { return terminal_; }
  const TScreenBuffer& Screen() const { return screen_; }

  // The running program and its parts.
  static TProgram* Application;
  static TDesktop* Desktop;
  static TMenuBar* MenuBar;
  static TStatusLine* StatusLine;
  static uint16_t ScreenMode;

 private:
  void ApplyTerminalSize();
  // The next event from the terminal or the mouse timing; evNothing when a
  // wait ended without one. The screen is shown only when no input is
  // waiting, before the wait.
  TEvent ReadEvent();
  // The event of one input from the terminal; evNothing for a size change
  // or a mouse report that makes none.
  TEvent EventOf(const TerminalInput& input);
  // Ends the program the way a termination signal asks.
  void EndBySignal(int signal);

  Terminal& terminal_;
  TScreenBuffer screen_;
  MouseTracker mouse_;
  std::deque<TEvent> pending_;
  // Input that arrived while PollKey looked for keys.
  std::deque<TerminalInput> held_;
  // The text of the last paste, which its event points to.
  std::string pasted_;
  bool color_ = true;
  // The command set the views were last told of, and the count of views
  // made by then.
  TCommandSet toldCommands_;
  uint64_t viewsMadeWhenTold_ = 0;
};
