// A program for the terminal backend's end-to-end tests: it opens the real
// terminal and shows what reaches it (rows 0-based):
//
//   row 1  "key XXXX shift SS"           the last key, code and shift state,
//          or "paste TEXT"               the last paste
//   row 2  "mouse ACTION B X,Y shift SS"  the last mouse report
//   row 3  "size WxH"                     the size, following resizes
//   row 4  "inputs N"                     inputs so far, to wait on
//   row 5  glyphs: from column 10 the bytes of kGlyphs, one a column
//   row 6  backgrounds: from column 10, background i (white on it, black
//          on white), one a column, each showing its hex digit
//   row 7  foregrounds: from column 10, foreground i on black, 'X'
//   row 9  "pid N"                       its process id, to send signals to
//   rows 0 and H-1, columns 0 and W-1: a double-line frame, with a gap
//   before the right corners
//
// Keys: F10 ends it (code 0); F9 calls std::exit(3) with the terminal open;
// F8 aborts; F2 suspends and resumes at once; F3 asks for 30 lines; F4
// steps the cursor (at row 8, column 10) through hidden, underline and
// block. SIGTERM, SIGHUP and SIGINT give the terminal back and end the
// program by that signal. It leaves no core files, as the tests end it by
// signals that would write them.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tui/terminal/curses_terminal.h"

namespace {

constexpr uint8_t kGlyphs[] = {176, 177, 178, 219, 25,  24,  26,  27,  1,   2,
                               3,   7,   8,   10,  127, 179, 196, 218, 201, 205,
                               186, 130, 225, 220, 223, 221, 222, 254, 0};
constexpr int kFirstColumn = 10;
constexpr uint8_t kText = 0x07;

void Put(TScreenBuffer& screen, int x, int y, const std::string& text) {
  for (char c : text) {
    if (x >= 1 && x < screen.Width() - 1 && y >= 1 && y < screen.Height() - 1)
      screen.At(x, y) = {static_cast<uint8_t>(c), kText};
    ++x;
  }
}

std::string Hex(unsigned value, int digits) {
  char text[8];
  std::snprintf(text, sizeof(text), "%0*X", digits, value);
  return text;
}

const char* ActionName(TerminalInput::MouseAction action) {
  switch (action) {
    case TerminalInput::MouseAction::Press:
      return "press";
    case TerminalInput::MouseAction::Release:
      return "release";
    case TerminalInput::MouseAction::Move:
      return "move";
    case TerminalInput::MouseAction::WheelUp:
      return "wheelup";
    case TerminalInput::MouseAction::WheelDown:
      return "wheeldown";
  }
  return "?";
}

struct Shown {
  std::string Key = "key none";
  std::string Mouse = "mouse none";
  int Inputs = 0;
  CursorShape Cursor = CursorShape::Hidden;
};

void Draw(TScreenBuffer& screen, const Shown& shown) {
  const int w = screen.Width();
  const int h = screen.Height();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t c = ' ';
      if (y == 0 || y == h - 1)
        c = 205;
      else if (x == 0 || x == w - 1)
        c = 186;
      if (x == 0 && y == 0)
        c = 201;
      else if (x == w - 1 && y == 0)
        c = 187;
      else if (x == 0 && y == h - 1)
        c = 200;
      else if (x == w - 1 && y == h - 1)
        c = 188;
      screen.At(x, y) = {c, kText};
    }
  }
  // A run of one character up to the column before the last, sent as a
  // repeat (REP) outside UTF-8, leaves libvterm believing the cursor past
  // the last column: the corner after it would go to the next line, and
  // at the bottom scroll the screen. A blank before the right corners
  // keeps curses from sending such a run.
  if (w > 2 && h > 1) {
    screen.At(w - 2, 0).Char = ' ';
    screen.At(w - 2, h - 1).Char = ' ';
  }
  Put(screen, 2, 1, shown.Key);
  Put(screen, 2, 2, shown.Mouse);
  Put(screen, 2, 3, "size " + std::to_string(w) + "x" + std::to_string(h));
  Put(screen, 2, 4, "inputs " + std::to_string(shown.Inputs));
  Put(screen, 2, 5, "glyphs");
  for (int i = 0; kGlyphs[i] != 0; ++i) {
    if (kFirstColumn + i < w - 1 && h > 6)
      screen.At(kFirstColumn + i, 5) = {kGlyphs[i], kText};
  }
  Put(screen, 2, 6, "back");
  Put(screen, 2, 7, "fore");
  Put(screen, 2, 9, "pid " + std::to_string(getpid()));
  for (int i = 0; i < 16 && kFirstColumn + i < w - 1 && h > 8; ++i) {
    const auto fg = static_cast<uint8_t>(i == 15 ? 0x0 : 0xF);
    screen.At(kFirstColumn + i, 6) = {static_cast<uint8_t>(Hex(i, 1)[0]),
                                      static_cast<uint8_t>((i << 4) | fg)};
    screen.At(kFirstColumn + i, 7) = {'X', static_cast<uint8_t>(i)};
  }
  screen.Cursor = {{kFirstColumn, 8}, shown.Cursor};
}

CursorShape NextShape(CursorShape shape) {
  switch (shape) {
    case CursorShape::Hidden:
      return CursorShape::Underline;
    case CursorShape::Underline:
      return CursorShape::Block;
    case CursorShape::Block:
      return CursorShape::Hidden;
  }
  return CursorShape::Hidden;
}

}  // namespace

int main() {
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  std::string whyNot;
  std::unique_ptr<Terminal> terminal =
      OpenCursesTerminal(TerminalOptionsFromEnvironment(), &whyNot);
  if (terminal == nullptr) {
    std::fprintf(stderr, "terminal_probe: cannot use this terminal: %s\n",
                 whyNot.c_str());
    return 1;
  }
  Shown shown;
  TScreenBuffer screen(terminal->Size().x, terminal->Size().y);
  for (;;) {
    Draw(screen, shown);
    terminal->Flush(screen);
    const std::optional<TerminalInput> input = terminal->Read(-1);
    if (!input)
      continue;
    ++shown.Inputs;
    switch (input->What) {
      case TerminalInput::Kind::Key: {
        const KeyDownEvent& key = input->Key;
        shown.Key =
            "key " + Hex(key.Code, 4) + " shift " + Hex(key.ShiftState, 2);
        if (key.Code == kbF10)
          return 0;
        if (key.Code == kbF9)
          std::exit(3);
        if (key.Code == kbF8)
          std::abort();
        if (key.Code == kbF2) {
          terminal->Suspend();
          terminal->Resume();
        }
        if (key.Code == kbF3)
          terminal->RequestLines(30);
        if (key.Code == kbF4)
          shown.Cursor = NextShape(shown.Cursor);
        break;
      }
      case TerminalInput::Kind::Mouse: {
        const auto& mouse = input->Mouse;
        shown.Mouse = std::string("mouse ") + ActionName(mouse.Action) + " " +
                      std::to_string(mouse.Button) + " " +
                      std::to_string(mouse.Where.x) + "," +
                      std::to_string(mouse.Where.y) + " shift " +
                      Hex(mouse.ShiftState, 2);
        break;
      }
      case TerminalInput::Kind::Resize:
        screen.Resize(terminal->Size().x, terminal->Size().y);
        break;
      case TerminalInput::Kind::Paste:
        shown.Key = "paste " + input->Text;
        break;
      case TerminalInput::Kind::Signal:
        terminal.reset();
        std::signal(input->Signal, SIG_DFL);
        std::raise(input->Signal);
        return 1;
    }
  }
}
