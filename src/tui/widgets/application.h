// TApplication: the program with the standard window commands, tile and
// cascade, over the desktop's tile rectangle.
#pragma once

#include "tui/widgets/program.h"

class TApplication : public TProgram {
 public:
  TApplication(Terminal& terminal, const Parts& parts);

  void HandleEvent(TEvent& event) override;

  // Where Tile and Cascade arrange the windows: the desktop's extent.
  virtual TRect GetTileRect();
  void Tile();
  void Cascade();
  // Gives the terminal to the user's shell until it ends, then takes the
  // screen back (cmDosShell).
  void DosShell();
  // What the user sees before the shell starts.
  virtual void WriteShellMsg();
};
