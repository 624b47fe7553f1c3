/*
 * Adds the window commands and the shell escape to the program's own event handling. A command
 * left over by TProgram is matched here, carried out and cleared. Without a desktop, tiling and
 * cascading do nothing.
 */
#include "tui/widgets/application.h"

#include <cstdio>
#include <cstdlib>

#include "platform/shell.h"
#include "tui/widgets/desktop.h"

TApplication::TApplication(Terminal& terminal, const Parts& parts)
    : TProgram(terminal, parts) {}

void TApplication::HandleEvent(TEvent& event) {
  TProgram::HandleEvent(event);
  if (event.What != evCommand)
    return;
  switch (event.Message.Command) {
    case cmTile:
      Tile();
      break;
    case cmCascade:
      Cascade();
      break;
    case cmDosShell:
      DosShell();
      break;
    default:
      // Leaves unknown commands uncleared for others to handle.
      return;
  }
  ClearEvent(event);
}

TRect TApplication::GetTileRect() {
  return Desktop != nullptr ? Desktop->GetExtent() : TRect();
}

void TApplication::Tile() {
  if (Desktop != nullptr)
    Desktop->Tile(GetTileRect());
}

void TApplication::Cascade() {
  if (Desktop != nullptr)
    Desktop->Cascade(GetTileRect());
}

void TApplication::DosShell() {
  // Must come before the first output, which goes straight to stdout.
  Suspend();
  WriteShellMsg();
  const std::string shell = ShellPath(std::getenv("SHELL"));
  if (!RunShell(shell)) {
    // The screen comes back at once: let the user read why first.
    std::fprintf(stdout, "Cannot run %s. Press Enter to return.\n",
                 shell.c_str());
    std::fflush(stdout);
    // Eats the rest of the line; EOF ends the wait too, or a closed input would loop forever.
    for (int c = std::getchar(); c != '\n' && c != EOF; c = std::getchar()) {
    }
  }
  // Runs whether or not the shell started.
  Resume();
}

void TApplication::WriteShellMsg() {
  std::fputs("Type exit to return.\n", stdout);
  std::fflush(stdout);
}
