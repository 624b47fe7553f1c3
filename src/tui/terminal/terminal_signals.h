// The signals the terminal backend answers. Handlers are process-wide, so
// one terminal at a time installs them.
#pragma once

#include <termios.h>

#include <string>

// SIGWINCH, SIGTERM, SIGHUP and SIGINT, each written as one byte (the
// signal number) to a pipe whose reading end poll() can watch. The old
// dispositions come back on Remove.
class SignalPipe {
 public:
  bool Install();
  void Remove();

  int ReadFd() const { return read_fd_; }
  // The next signal caught, or 0 when none is waiting.
  int Take();

 private:
  int read_fd_ = -1;
};

// Crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) give the
// terminal back before the program dies: the reset bytes go to fd, the
// terminal modes saved at start are set again, and the signal goes on to
// the handler that was there before (the default one kills the program).
void ArmCrashRestore(int fd, const std::string& reset, const termios& modes);
void DisarmCrashRestore();
