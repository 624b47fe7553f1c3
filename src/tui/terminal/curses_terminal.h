// The terminal backend: ncursesw draws, libtermkey reads keys and mouse
// reports from the controlling terminal.
#pragma once

#include <memory>

#include "tui/terminal/terminal.h"

struct TerminalOptions {
  bool NoColor = false;  // Draw in monochrome even on a colour terminal.
};

// NO_COLOR set and not empty refuses colour.
TerminalOptions TerminalOptionsFromEnvironment();

// Takes over the controlling terminal (/dev/tty) until the object is
// destroyed, the program exits or it crashes; each of these gives the
// terminal back as it was. Sets the locale from the environment. Nothing
// when there is no terminal or its type is unknown, or when a terminal is
// open already.
std::unique_ptr<Terminal> OpenCursesTerminal(const TerminalOptions& options);
