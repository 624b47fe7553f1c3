// Running the user's command interpreter while the program waits.
#pragma once

#include <string>

// The shell to run: $SHELL when it is set and not empty, else /bin/sh.
std::string ShellPath(const char* shellVariable);

// Runs shell interactively on the controlling terminal and waits for it
// to end. The shell starts with every signal at its default action and
// none blocked; while it runs, the program ignores the terminal's
// interrupt and quit keys, which are meant for the shell. Afterwards the
// program's process group is put back in the terminal's foreground, in
// case the shell left another there. Returns false when the shell could
// not be started.
bool RunShell(const std::string& shell);
