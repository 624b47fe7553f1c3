// The signals the terminal backend answers. Handlers are process-wide, so
// one terminal at a time installs them.
#pragma once

#include <termios.h>

#include <string>

// SIGWINCH, SIGCONT, SIGTERM, SIGHUP and SIGINT, each written as one byte
// (the signal number) to a pipe whose reading end poll() can watch; so are
// the other signals that end a program by default and are sent from
// outside (SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
// SIGIO, the real-time signals ...), where nothing else handles or ignores
// them, so that the program ends on them as on SIGTERM. SIGPIPE is ignored
// meanwhile: a write to a terminal that is gone fails instead.
//
// SIGTSTP too, when it is at its default action (a shell with job control
// leaves it there; one without sets it ignored): the handler gives the
// terminal back (see ArmRestore), stops the process as the default action
// would, and writes SIGTSTP once the process goes on, so that the reader
// takes the terminal again. The old dispositions come back on Remove.
class SignalPipe {
 public:
  bool Install();
  void Remove();

  int ReadFd() const { return readFd_; }
  // The next signal caught, or 0 when none is waiting.
  int Take();
  // Whether SIGTSTP stops the program with the terminal given back.
  bool CatchesStop() const { return catchesStop_; }

 private:
  int readFd_ = -1;
  bool catchesStop_ = false;
};

// While armed, every signal whose default action ends the process, but
// those the pipe takes, gives the terminal back before the program dies:
// the reset bytes go to fd, the terminal modes saved at start are set
// again, and the signal goes on. The crash signals (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT) go on to the handler that was there before;
// the others (SIGSYS, SIGTRAP, SIGXFSZ, and the sent signals the pipe did
// not take) are taken only where nothing handles or ignores them, and end
// the process by their default action. Arming again replaces the bytes.
void ArmRestore(int fd, const std::string& reset, const termios& modes);
void DisarmRestore();

// Gives the terminal back as those handlers do, when armed, and disarms;
// false when there was nothing to give back.
bool GiveTerminalBack();

// What a crash signal's handler does once the terminal is given back and
// before the signal goes on: the program's last effort (a null function
// for none). It runs in the handler, on a stack of its own, so it must use
// only async-signal-safe calls and ask for no memory.
using LastWords = void (*)(int signal);
void SetLastWords(LastWords words);
