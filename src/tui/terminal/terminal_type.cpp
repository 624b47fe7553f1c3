#include "tui/terminal/terminal_type.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

std::string TerminalTypeProblem(const char* term, int fd) {
  // Curses' own start would find out too, but a failed newterm leaks what
  // it had set up.
  int found = 0;
  if (setupterm(term, fd, &found) != OK) {
    // Found, but a printing terminal.
    if (found == 1)
      return std::string("TERM=") + term + " cannot show a full-screen program";
    return std::string("unknown terminal type \"") + term + "\"";
  }
  const char* cup = tigetstr("cup");
  const bool placesCursor =
      cup != nullptr && cup != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  if (!placesCursor)
    return std::string("TERM=") + term + " cannot show a full-screen program";
  return {};
}
