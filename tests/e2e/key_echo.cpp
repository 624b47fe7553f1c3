// A program for the harness's own tests to drive: it puts the terminal in
// raw mode and shows, in hex, each burst of bytes it receives.
//
//   row 0: "size ROWSxCOLS", rewritten on SIGWINCH
//   row 1: "in N: 1b 5b 41" for the N-th burst of input
//   row 2: "ready" once set up
//   row 3: "bye" on the way out
// (rows and columns 0-based here).
//
// Options switch on terminal modes at start and off again at exit:
//   --app     application cursor keys and keypad (CSI ? 1 h, ESC =)
//   --mouse   drag tracking in SGR form (CSI ? 1002 h, CSI ? 1006 h)
//   --mok     xterm modifyOtherKeys (CSI > 4 ; 1 m)
//   --kitty   kitty's key disambiguation (CSI > 1 u)
//   --alt     alternate screen, hidden cursor, bar cursor; "primary" is
//             written on the normal screen first
//   --query   asks for the cursor position (CSI 6 n) at row 7, column 10
//   --colours coloured text on row 4, wide text on row 5
// Typing "exit:N" ends it with exit code N after restoring the terminal.
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

volatile std::sig_atomic_t resized = 0;

void OnWinch(int) {
  resized = 1;
}

void Put(std::string_view s) {
  while (!s.empty()) {
    const ssize_t put = write(STDOUT_FILENO, s.data(), s.size());
    if (put <= 0)
      return;
    s.remove_prefix(static_cast<std::size_t>(put));
  }
}

void ShowSize() {
  winsize size{};
  ioctl(STDIN_FILENO, TIOCGWINSZ, &size);
  Put("\x1b[1;1H\x1b[2Ksize " + std::to_string(size.ws_row) + "x" +
      std::to_string(size.ws_col));
}

std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (!hex.empty())
      hex += ' ';
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

// Bytes that arrive within this of each other belong to one burst.
constexpr int kBurstGapMs = 25;

}  // namespace

int main(int argc, char** argv) {
  std::string on;
  std::string off;
  bool query = false;
  bool colours = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--app") {
      on += "\x1b[?1h\x1b=";
      off = "\x1b[?1l\x1b>" + off;
    } else if (arg == "--mouse") {
      on += "\x1b[?1002h\x1b[?1006h";
      off = "\x1b[?1006l\x1b[?1002l" + off;
    } else if (arg == "--mok") {
      on += "\x1b[>4;1m";
      off = "\x1b[>4;0m" + off;
    } else if (arg == "--kitty") {
      on += "\x1b[>1u";
      off = "\x1b[<u" + off;
    } else if (arg == "--alt") {
      on += "\x1b[?1049h\x1b[?25l\x1b[6 q";
      off = "\x1b[0 q\x1b[?25h\x1b[?1049l" + off;
    } else if (arg == "--query") {
      query = true;
    } else if (arg == "--colours") {
      colours = true;
    } else {
      std::fprintf(stderr, "key_echo: unknown option %s\n", argv[i]);
      return 2;
    }
  }

  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) {
    std::perror("key_echo: tcgetattr");
    return 2;
  }
  termios raw = saved;
  cfmakeraw(&raw);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);

  struct sigaction winch {};
  winch.sa_handler = OnWinch;
  sigemptyset(&winch.sa_mask);
  sigaction(SIGWINCH, &winch, nullptr);

  if (on.find("\x1b[?1049h") != std::string::npos)
    Put("\x1b[H\x1b[2Jprimary");
  Put(on + "\x1b[H\x1b[2J");
  ShowSize();
  if (colours) {
    Put("\x1b[5;1H\x1b[31mR\x1b[0m \x1b[38;5;208mO\x1b[0m "
        "\x1b[38;2;10;20;30;48;5;4mT\x1b[0m \x1b[1;7mB\x1b[0m");
    Put("\x1b[6;1HGr\xc3\xbc\xc3\x9f"
        "e \xe4\xb8\x96\xe7\x95\x8c!");
  }
  if (query)
    Put("\x1b[8;11H\x1b[6n");
  Put("\x1b[3;1Hready");

  int count = 0;
  int code = 0;
  while (true) {
    if (resized != 0) {
      resized = 0;
      ShowSize();
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 100) <= 0)
      continue;
    std::string burst;
    char buffer[4096];
    do {
      const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
      if (got <= 0)
        break;
      burst.append(buffer, static_cast<std::size_t>(got));
    } while (poll(&input, 1, kBurstGapMs) == 1);
    if (burst.empty())
      break;
    if (burst.starts_with("exit:")) {
      code = std::atoi(burst.c_str() + 5);
      break;
    }
    Put("\x1b[2;1H\x1b[2Kin " + std::to_string(++count) + ": " + Hex(burst));
  }
  Put(off + "\x1b[4;1Hbye");
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  return code;
}
