#include "tui/terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

namespace {

constexpr int kPipeSignals[] = {SIGWINCH, SIGCONT, SIGTERM, SIGHUP, SIGINT};
// The other signals that end the program by default and come from outside
// (kill, a timer, a CPU limit), besides the real-time signals: while
// nothing else handles them, they go through the pipe too and end the
// program as SIGTERM does, after its last words.
constexpr int kSentSignals[] = {
    SIGQUIT,   SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// What else ends the program by default: faults of its own (SIGSYS,
// SIGTRAP) and SIGXFSZ, which the program ignores where it can. SIGPIPE is
// not among them: it is ignored while the pipe is installed, so that a
// write to a terminal that is gone is an error the writer sees.
constexpr int kEndingSignals[] = {SIGXFSZ, SIGSYS, SIGTRAP};

int g_pipeWrite = -1;
struct sigaction g_pipePrevious[std::size(kPipeSignals)];
// The sent signals the pipe took, with what they had before.
bool g_pipeTook[NSIG];
struct sigaction g_pipeTookPrevious[NSIG];
struct sigaction g_pipeSigpipePrevious;
struct sigaction g_stopPrevious;
struct sigaction g_stopAction;

void WriteSignal(int signal) {
  const auto byte = static_cast<unsigned char>(signal);
  // A full pipe already holds enough to wake the reader, so a failed
  // write loses nothing.
  if (g_pipeWrite >= 0) {
    [[maybe_unused]] const ssize_t n = write(g_pipeWrite, &byte, 1);
  }
}

void OnPipeSignal(int signal) {
  const int saved = errno;
  WriteSignal(signal);
  errno = saved;
}

// What the handlers need to give the terminal back, prepared while it is
// safe to allocate.
volatile sig_atomic_t g_armed = 0;
int g_restoreFd = -1;
char g_reset[1024];
size_t g_resetSize = 0;
termios g_modes;
// The dispositions our handler replaced, by signal number.
struct sigaction g_previous[NSIG];
bool g_taken[NSIG];
bool g_installed = false;

void Restore() {
  if (!g_armed)
    return;
  g_armed = 0;
  size_t done = 0;
  while (done < g_resetSize) {
    const ssize_t n = write(g_restoreFd, g_reset + done, g_resetSize - done);
    if (n <= 0 && errno != EINTR)
      break;
    if (n > 0)
      done += static_cast<size_t>(n);
  }
  tcsetattr(g_restoreFd, TCSANOW, &g_modes);
}

// Set once and read in a handler.
LastWords volatile g_lastWords = nullptr;
// A stack for the crash handler, which may run because the program's own
// stack is used up.
alignas(16) char g_crashStack[1 << 18];

bool IsCrash(int signal) {
  return std::find(std::begin(kCrashSignals), std::end(kCrashSignals),
                   signal) != std::end(kCrashSignals);
}

void OnEndingSignal(int signal) {
  Restore();
  if (IsCrash(signal)) {
    if (const LastWords words = g_lastWords)
      words(signal);
  }
  sigaction(signal, &g_previous[signal], nullptr);
  raise(signal);
}

void OnStop(int) {
  const int saved = errno;
  Restore();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, nullptr);
  raise(SIGTSTP);
  // Here after SIGCONT, or at once where the kernel drops the stop (a
  // process group no shell waits for).
  sigaction(SIGTSTP, &g_stopAction, nullptr);
  WriteSignal(SIGTSTP);
  errno = saved;
}

bool SetNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

void Take(int signal, const struct sigaction& action) {
  sigaction(signal, &action, &g_previous[signal]);
  g_taken[signal] = true;
}

void TakeIfDefault(int signal, const struct sigaction& action) {
  struct sigaction current {};
  if (sigaction(signal, nullptr, &current) == 0 &&
      !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL)
    Take(signal, action);
}

}  // namespace

bool SignalPipe::Install() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0)
    return false;
  if (!SetNonBlocking(fds[0]) || !SetNonBlocking(fds[1])) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  readFd_ = fds[0];
  g_pipeWrite = fds[1];
  struct sigaction action {};
  action.sa_handler = OnPipeSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kPipeSignals); ++i)
    sigaction(kPipeSignals[i], &action, &g_pipePrevious[i]);
  const auto takeSent = [&](int signal) {
    struct sigaction current {};
    g_pipeTook[signal] =
        sigaction(signal, nullptr, &current) == 0 &&
        !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL &&
        sigaction(signal, &action, &g_pipeTookPrevious[signal]) == 0;
  };
  for (const int signal : kSentSignals)
    takeSent(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
    takeSent(signal);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &g_pipeSigpipePrevious);

  catchesStop_ = false;
  if (sigaction(SIGTSTP, nullptr, &g_stopPrevious) == 0 &&
      !(g_stopPrevious.sa_flags & SA_SIGINFO) &&
      g_stopPrevious.sa_handler == SIG_DFL) {
    g_stopAction = {};
    g_stopAction.sa_handler = OnStop;
    sigemptyset(&g_stopAction.sa_mask);
    // The handler raises SIGTSTP itself to stop.
    g_stopAction.sa_flags = SA_RESTART | SA_NODEFER;
    catchesStop_ = sigaction(SIGTSTP, &g_stopAction, nullptr) == 0;
  }
  return true;
}

void SignalPipe::Remove() {
  if (readFd_ < 0)
    return;
  if (catchesStop_)
    sigaction(SIGTSTP, &g_stopPrevious, nullptr);
  catchesStop_ = false;
  for (size_t i = 0; i < std::size(kPipeSignals); ++i)
    sigaction(kPipeSignals[i], &g_pipePrevious[i], nullptr);
  for (int signal = 1; signal < NSIG; ++signal) {
    if (g_pipeTook[signal])
      sigaction(signal, &g_pipeTookPrevious[signal], nullptr);
    g_pipeTook[signal] = false;
  }
  sigaction(SIGPIPE, &g_pipeSigpipePrevious, nullptr);
  close(g_pipeWrite);
  g_pipeWrite = -1;
  close(readFd_);
  readFd_ = -1;
}

int SignalPipe::Take() {
  unsigned char byte;
  if (readFd_ >= 0 && read(readFd_, &byte, 1) == 1)
    return byte;
  return 0;
}

void ArmRestore(int fd, const std::string& reset, const termios& modes) {
  g_armed = 0;
  g_restoreFd = fd;
  g_resetSize = std::min(reset.size(), sizeof(g_reset));
  std::memcpy(g_reset, reset.data(), g_resetSize);
  g_modes = modes;
  if (!g_installed) {
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    // The handler puts the old disposition back itself (the default one,
    // should that fail) and raises the signal again at once, so it must
    // not be blocked meanwhile.
    action.sa_flags = SA_NODEFER | SA_RESETHAND;
    stack_t crashStack {};
    crashStack.ss_sp = g_crashStack;
    crashStack.ss_size = sizeof g_crashStack;
    struct sigaction crash = action;
    crash.sa_flags |= sigaltstack(&crashStack, nullptr) == 0 ? SA_ONSTACK : 0;
    for (const int signal : kCrashSignals)
      Take(signal, crash);
    // Where no pipe has taken the sent signals, they give the terminal
    // back too.
    for (const int signal : kEndingSignals)
      TakeIfDefault(signal, action);
    for (const int signal : kSentSignals)
      TakeIfDefault(signal, action);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
      TakeIfDefault(signal, action);
    g_installed = true;
  }
  g_armed = 1;
}

void DisarmRestore() {
  g_armed = 0;
  if (!g_installed)
    return;
  // A handler the program set since stays.
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction current {};
    if (g_taken[signal] && sigaction(signal, nullptr, &current) == 0 &&
        !(current.sa_flags & SA_SIGINFO) &&
        current.sa_handler == OnEndingSignal)
      sigaction(signal, &g_previous[signal], nullptr);
    g_taken[signal] = false;
  }
  g_installed = false;
}

void SetLastWords(LastWords words) {
  g_lastWords = words;
}

bool GiveTerminalBack() {
  if (!g_armed)
    return false;
  Restore();
  return true;
}
