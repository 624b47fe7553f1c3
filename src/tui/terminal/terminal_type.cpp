#include "tui/terminal/terminal_type.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace {

// Why no file could be opened just now, when it is for want of a
// descriptor (the process's or the system's); empty otherwise. terminfo
// says only that it found no entry, and leaves errno to its last look-up.
std::string NoDescriptorLeft() {
  const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return {};
  }
  return errno == EMFILE || errno == ENFILE ? std::strerror(errno)
                                            : std::string();
}

}  // namespace

std::string TerminalTypeProblem(const char* term, int fd) {
  // Curses' own start would find out too, but a failed newterm leaks what
  // it had set up.
  int found = 0;
  if (setupterm(term, fd, &found) != OK) {
    // Found, but a printing terminal.
    if (found == 1)
      return std::string("TERM=") + term + " cannot show a full-screen program";
    if (const std::string why = NoDescriptorLeft(); !why.empty())
      return std::string("cannot read the entry of TERM=") + term + " (" + why +
             ")";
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
