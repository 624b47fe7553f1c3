/*
 * Gives the terminal to an interactive shell and takes it back afterwards. RunShell ignores the
 * keyboard's signals, forks, learns through a close-on-exec pipe whether the exec worked, waits
 * for the child, then reclaims the foreground and restores the saved signal actions.
 */
#include "platform/shell.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

std::string ShellPath(const char* shellVariable) {
  if (shellVariable != nullptr && *shellVariable != '\0')
    return shellVariable;
  return "/bin/sh";
}

namespace {

// In the child, before exec: only async-signal-safe calls.
[[noreturn]] void ExecShell(const char* shell, int failurePipe) {
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  // An ignored signal stays ignored across exec, so without this loop the shell would inherit the
  // SIGINT and SIGQUIT settings RunShell made before the fork.
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig != SIGKILL && sig != SIGSTOP)
      sigaction(sig, &dfl, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execl(shell, shell, static_cast<char*>(nullptr));
  // The pipe closes on a successful exec; a byte in it says exec failed.
  const char failed = 1;
  (void)!write(failurePipe, &failed, 1);
  _exit(127);
}

}  // namespace

bool RunShell(const std::string& shell) {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction oldInt, oldQuit;
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  int failure[2];
  bool started = pipe2(failure, O_CLOEXEC) == 0;
  if (started) {
    const pid_t child = fork();
    if (child == 0)
      ExecShell(shell.c_str(), failure[1]);
    // The parent must drop its write end before reading, or the read would never reach end of file
    // after a successful exec.
    close(failure[1]);
    started = child > 0;
    if (started) {
      char failed = 0;
      ssize_t n;
      while ((n = read(failure[0], &failed, 1)) < 0 && errno == EINTR) {
      }
      started = n == 0;
      int status = 0;
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
    }
    close(failure[0]);
  }

  // A shell with job control may leave its own group in the foreground.
  const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (tty >= 0) {
    struct sigaction oldTtou;
    // If the shell left another group in front, tcsetpgrp raises SIGTTOU here, whose default
    // action would stop the program.
    sigaction(SIGTTOU, &ignore, &oldTtou);
    tcsetpgrp(tty, getpgrp());
    sigaction(SIGTTOU, &oldTtou, nullptr);
    close(tty);
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return started;
}
