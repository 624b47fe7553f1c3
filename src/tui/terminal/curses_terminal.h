// The terminal backend: ncursesw draws, libtermkey reads keys and mouse
// reports from the controlling terminal.
#pragma once

#include <memory>
#include <string>

#include "tui/terminal/terminal.h"

struct TerminalOptions {
  bool NoColor = false;  // Draw in monochrome even on a colour terminal.
};

// NO_COLOR set and not empty refuses colour.
TerminalOptions TerminalOptionsFromEnvironment();

// Takes over the controlling terminal (/dev/tty, or a terminal on standard
// input or output when there is no controlling one) until the object is
// destroyed, the program exits, crashes or is ended by a signal; each of
// these gives the terminal back as it was, and so does a stop (SIGTSTP,
// or the suspend key under a shell with job control) until the program
// goes on. Sets the locale from the environment.
//
// Nothing when there is no terminal, TERM is not set or names a type that
// is unknown or cannot place the cursor, or a terminal is open already;
// whyNot then tells which, in a few lower-case words.
std::unique_ptr<Terminal> OpenCursesTerminal(const TerminalOptions& options,
                                             std::string* whyNot = nullptr);
