#include "tui/dialogs/dialog_host.h"

#include "tui/dialogs/message_box.h"
#include "tui/widgets/desktop.h"
#include "tui/widgets/program.h"
#include "tui/widgets/status_line.h"

Command TProgramHost::MessageBox(std::string_view text, uint16_t options) {
  if (program_ == nullptr)
    return cmCancel;
  return ::MessageBox(text, options);
}

void TProgramHost::FlushScreen() {
  if (program_ != nullptr)
    program_->FlushScreen();
}

bool TProgramHost::EscTyped() {
  if (program_ == nullptr)
    return false;
  while (const std::optional<KeyDownEvent> key = program_->PollKey(0)) {
    if (key->Code == kbEsc)
      return true;
  }
  return false;
}

TGroup* TProgramHost::Desk() {
  return program_ != nullptr ? TProgram::Desktop : nullptr;
}

void TProgramHost::Note(std::string_view text) {
  if (program_ != nullptr && TProgram::StatusLine != nullptr)
    TProgram::StatusLine->SetNote(text);
}

Command TProgramHost::Run(std::unique_ptr<TDialog> dialog, void* data) {
  if (program_ == nullptr)
    return cmCancel;
  return program_->ExecuteDialog(std::move(dialog), data);
}
