// TDialogHost: what a view needs of the program it runs in, beyond its
// owner: dialogs and message boxes run modally, the screen shown at once,
// a look for Esc while work runs outside the event loop, and the group over
// which such work shows its progress. TProgramHost is the running
// program's; a test can hand views one of its own.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <string_view>

#include "tui/core/commands.h"
#include "tui/dialogs/dialog.h"

class TGroup;
class TProgram;

class TDialogHost {
 public:
  virtual ~TDialogHost() = default;

  // Runs dialog modally with record as its data (set before, read back
  // unless cancelled), destroys it and returns the command that ended it.
  // The record's type must be as large as the data of the dialog's
  // controls: a control added or moved that the record does not follow
  // would shift it silently, so a Debug build checks.
  template <class Record>
  Command Execute(std::unique_ptr<TDialog> dialog, Record& record) {
    assert(dialog->DataSize() == sizeof(Record));
    return Run(std::move(dialog), &record);
  }
  // The same for a dialog without data.
  Command Execute(std::unique_ptr<TDialog> dialog) {
    assert(dialog->DataSize() == 0);
    return Run(std::move(dialog), nullptr);
  }
  // A message box as MessageBox shows it; its answer.
  virtual Command MessageBox(std::string_view text, uint16_t options) = 0;
  // Shows the screen now, as it stands.
  virtual void FlushScreen() = 0;
  // Whether Esc was typed since the last look; other input is kept for the
  // event loop.
  virtual bool EscTyped() = 0;
  // The group on which boxes show, the desktop; null while there is none.
  virtual TGroup* Desk() = 0;
  // A note on the status line until the next key or mouse press.
  virtual void Note(std::string_view text) = 0;

 protected:
  virtual Command Run(std::unique_ptr<TDialog> dialog, void* data) = 0;
};

// The host of program, which outlives it; without one (null) nothing
// shows, every dialog and box answers cmCancel and Esc is never typed.
class TProgramHost final : public TDialogHost {
 public:
  explicit TProgramHost(TProgram* program) : program_(program) {}

  Command MessageBox(std::string_view text, uint16_t options) override;
  void FlushScreen() override;
  bool EscTyped() override;
  TGroup* Desk() override;
  void Note(std::string_view text) override;

 protected:
  Command Run(std::unique_ptr<TDialog> dialog, void* data) override;

 private:
  TProgram* program_;
};
