#include "tui/terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

namespace {

constexpr int kPipeSignals[] = {SIGWINCH, SIGTERM, SIGHUP, SIGINT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

int g_pipe_write = -1;
struct sigaction g_pipe_previous[std::size(kPipeSignals)];

void OnPipeSignal(int signal) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(signal);
  // A full pipe already holds enough to wake the reader, so a failed
  // write loses nothing.
  if (g_pipe_write >= 0) {
    [[maybe_unused]] const ssize_t n = write(g_pipe_write, &byte, 1);
  }
  errno = saved;
}

// What the crash handler needs, prepared while it is safe to allocate.
volatile sig_atomic_t g_crash_armed = 0;
int g_crash_fd = -1;
char g_crash_reset[512];
size_t g_crash_reset_size = 0;
termios g_crash_modes;
struct sigaction g_crash_previous[std::size(kCrashSignals)];
bool g_crash_installed = false;

void OnCrash(int signal) {
  if (g_crash_armed) {
    g_crash_armed = 0;
    size_t done = 0;
    while (done < g_crash_reset_size) {
      const ssize_t n =
          write(g_crash_fd, g_crash_reset + done, g_crash_reset_size - done);
      if (n <= 0 && errno != EINTR)
        break;
      if (n > 0)
        done += static_cast<size_t>(n);
    }
    tcsetattr(g_crash_fd, TCSANOW, &g_crash_modes);
  }
  for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
    if (kCrashSignals[i] == signal)
      sigaction(signal, &g_crash_previous[i], nullptr);
  }
  raise(signal);
}

bool SetNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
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
  read_fd_ = fds[0];
  g_pipe_write = fds[1];
  struct sigaction action {};
  action.sa_handler = OnPipeSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kPipeSignals); ++i)
    sigaction(kPipeSignals[i], &action, &g_pipe_previous[i]);
  return true;
}

void SignalPipe::Remove() {
  if (read_fd_ < 0)
    return;
  for (size_t i = 0; i < std::size(kPipeSignals); ++i)
    sigaction(kPipeSignals[i], &g_pipe_previous[i], nullptr);
  close(g_pipe_write);
  g_pipe_write = -1;
  close(read_fd_);
  read_fd_ = -1;
}

int SignalPipe::Take() {
  unsigned char byte;
  if (read_fd_ >= 0 && read(read_fd_, &byte, 1) == 1)
    return byte;
  return 0;
}

void ArmCrashRestore(int fd, const std::string& reset, const termios& modes) {
  g_crash_armed = 0;
  g_crash_fd = fd;
  g_crash_reset_size = std::min(reset.size(), sizeof(g_crash_reset));
  std::memcpy(g_crash_reset, reset.data(), g_crash_reset_size);
  g_crash_modes = modes;
  if (!g_crash_installed) {
    struct sigaction action {};
    action.sa_handler = OnCrash;
    sigemptyset(&action.sa_mask);
    // The handler puts the old disposition back itself (the default one,
    // should that fail) and raises the signal again at once, so it must
    // not be blocked meanwhile.
    action.sa_flags = SA_NODEFER | SA_RESETHAND;
    for (size_t i = 0; i < std::size(kCrashSignals); ++i)
      sigaction(kCrashSignals[i], &action, &g_crash_previous[i]);
    g_crash_installed = true;
  }
  g_crash_armed = 1;
}

void DisarmCrashRestore() {
  g_crash_armed = 0;
  if (!g_crash_installed)
    return;
  for (size_t i = 0; i < std::size(kCrashSignals); ++i)
    sigaction(kCrashSignals[i], &g_crash_previous[i], nullptr);
  g_crash_installed = false;
}
