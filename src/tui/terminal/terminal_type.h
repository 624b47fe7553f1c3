// Whether a terminal type, by its terminfo entry, can show a full-screen
// program. Apart from the backend so that terminfo's capability names,
// which <term.h> makes macros, stay out of it.
#pragma once

#include <string>

// Why TERM=term cannot show the program (unknown, its entry unreadable
// for want of a file descriptor, or without cursor addressing), in a few
// lower-case words; empty when it can. fd is the
// terminal. Leaves no terminal set up.
std::string TerminalTypeProblem(const char* term, int fd);
