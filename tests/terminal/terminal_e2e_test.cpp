// The terminal backend in a pseudo terminal, driven by terminal_probe: keys
// and mouse actions as xterm sends them, and what shows on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <string_view>
#include <utility>

#include "e2e/harness.h"
#include "terminal/probe_session.h"
#include "tui/core/event.h"
#include "tui/core/key_codes.h"

namespace terminal_e2e {
namespace {

using e2e::Button;

// Names level 2 for the table of recorded xterm bytes below, which uses it both to encode each key
// and to send it, so that both checks there are about the same reports.
constexpr KeyReports kMok2 = KeyReports::kModifyOtherKeys2;

// One key press and the answer expected for it. Name and Reports go to the harness, which makes
// the bytes; Code and Shift go through KeyText to become the text the probe shows on row 1.
struct KeyCase {
  const char* Name;
  KeyReports Reports;
  // The PC's key code: the low byte is the character, the high byte the key. "a" is 0x1E61, with
  // 0x61 for the letter; ü is 0x0081, its byte in code page 437, and no key.
  KeyCode Code;
  uint8_t Shift;
};

// The same key may stand here several times, since the report style decides what can be told
// apart. Plain Ctrl+h is the byte 08 and so arrives as kbBack; reported, it keeps its own code
// 0x2308 and the Ctrl state.
const KeyCase kKeys[] = {
    // Enter, keypad Enter and Ctrl+M: alike only where the terminal cannot
    // tell them apart.
    {"Enter", kPlain, kbEnter, 0},
    {"Enter", kKitty, kbEnter, 0},
    {"KPEnter", kPlain, kbKeypadEnter, 0},
    {"KPEnter", kKitty, kbKeypadEnter, 0},
    {"Ctrl+m", kPlain, kbEnter, 0},
    {"Ctrl+m", kMok, kbCtrlM, kbCtrlShift},
    {"Ctrl+m", kKitty, kbCtrlM, kbCtrlShift},
    {"Ctrl+Enter", kMok, kbCtrlEnter, kbCtrlShift},
    {"Tab", kPlain, kbTab, 0},
    {"Shift+Tab", kPlain, kbShiftTab, kbShift},
    {"Shift+Tab", kKitty, kbShiftTab, kbShift},
    {"Esc", kPlain, kbEsc, 0},
    {"Esc", kKitty, kbEsc, 0},
    {"Backspace", kPlain, kbBack, 0},
    {"Backspace", kKitty, kbBack, 0},
    {"Ctrl+Backspace", kPlain, kbBack, 0},
    {"Ctrl+Backspace", kKitty, kbCtrlBack, kbCtrlShift},
    {"Alt+Backspace", kPlain, kbAltBack, kbAltShift},
    {"Ctrl+a", kPlain, kbCtrlA, kbCtrlShift},
    {"Ctrl+a", kMok, kbCtrlA, kbCtrlShift},
    {"Ctrl+a", kKitty, kbCtrlA, kbCtrlShift},
    {"Ctrl+h", kPlain, kbBack, 0},
    {"Ctrl+h", kMok, 0x2308, kbCtrlShift},
    {"Ctrl+h", kKitty, 0x2308, kbCtrlShift},
    {"Alt+x", kPlain, kbAltX, kbAltShift},
    {"Alt+x", kKitty, kbAltX, kbAltShift},
    {"Alt+7", kPlain, 0x7E00, kbAltShift},
    {"a", kPlain, 0x1E61, 0},
    {"Z", kKitty, 0x2C5A, 0},
    {"\xc3\xbc", kPlain, 0x0081, 0},  // ü
    {"Space", kPlain, kbSpace, 0},
    // The rest of what kitty reports once asked, the keys of the command
    // table among them: as without reports.
    {"A", kKitty, 0x1E41, 0},
    {"Tab", kKitty, kbTab, 0},
    {"Ctrl+Tab", kKitty, kbTab, kbCtrlShift},
    {"Alt+Esc", kKitty, kbEsc, kbAltShift},
    {"Alt+Backspace", kKitty, kbAltBack, kbAltShift},
    {"Shift+Enter", kKitty, kbEnter, kbShift},
    {"Ctrl+Enter", kKitty, kbCtrlEnter, kbCtrlShift},
    {"Ctrl+n", kKitty, CtrlCodeOf('n'), kbCtrlShift},
    {"Ctrl+e", kKitty, CtrlCodeOf('e'), kbCtrlShift},
    {"Ctrl+f", kKitty, kbCtrlF, kbCtrlShift},
    {"Ctrl+Shift+a", kKitty, kbCtrlA, kbCtrlShift | kbShift},
    {"Alt+X", kKitty, kbAltX, kbAltShift | kbShift},
    {"Alt+f", kKitty, kbAltF, kbAltShift},
    {"Ctrl+Alt+x", kKitty, CtrlCodeOf('x'), kbCtrlShift | kbAltShift},
    // Function keys, with each modifier.
    {"F1", kPlain, kbF1, 0},
    {"F5", kPlain, kbF5, 0},
    {"F11", kPlain, 0x8500, 0},
    {"F12", kPlain, 0x8600, 0},
    {"Shift+F1", kPlain, kbShiftF1, kbShift},
    {"Shift+F6", kPlain, kbShiftF6, kbShift},
    {"Shift+F12", kPlain, 0x8800, kbShift},
    {"Ctrl+F5", kPlain, kbCtrlF5, kbCtrlShift},
    {"Ctrl+F10", kPlain, kbCtrlF10, kbCtrlShift},
    {"Ctrl+F11", kPlain, 0x8900, kbCtrlShift},
    {"Alt+F3", kPlain, kbAltF3, kbAltShift},
    {"Alt+F10", kPlain, kbAltF10, kbAltShift},
    {"Alt+F12", kPlain, 0x8C00, kbAltShift},
    // Cursor and editing keys.
    {"Up", kPlain, kbUp, 0},
    {"Shift+Up", kPlain, kbUp, kbShift},
    {"Left", kPlain, kbLeft, 0},
    {"Home", kPlain, kbHome, 0},
    {"End", kPlain, kbEnd, 0},
    {"PgUp", kPlain, kbPgUp, 0},
    {"Ins", kPlain, kbIns, 0},
    {"Del", kPlain, kbDel, 0},
    {"Ctrl+Left", kPlain, kbCtrlLeft, kbCtrlShift},
    {"Ctrl+Right", kPlain, kbCtrlRight, kbCtrlShift},
    {"Ctrl+Up", kPlain, kbCtrlUp, kbCtrlShift},
    {"Ctrl+Down", kPlain, kbCtrlDown, kbCtrlShift},
    {"Ctrl+Home", kPlain, kbCtrlHome, kbCtrlShift},
    {"Ctrl+End", kPlain, kbCtrlEnd, kbCtrlShift},
    {"Ctrl+PgUp", kPlain, kbCtrlPgUp, kbCtrlShift},
    {"Ctrl+PgDn", kPlain, kbCtrlPgDn, kbCtrlShift},
    {"Ctrl+Ins", kPlain, kbCtrlIns, kbCtrlShift},
    {"Ctrl+Del", kPlain, kbCtrlDel, kbCtrlShift},
    {"Shift+Ins", kPlain, kbShiftIns, kbShift},
    {"Shift+Del", kPlain, kbShiftDel, kbShift},
};

TEST(TerminalKeys, ArriveWithThePcCodes) {
  // One probe takes the whole table. A key that arrived as two inputs would put the probe's
  // counter ahead of the one kept in After, so it can also upset the rows that follow it.
  Probe probe;
  for (const KeyCase& c : kKeys) {
    // Key waits for the input count to go up before it reads row 1. Neighbours with the same
    // answer, such as Enter plain and Enter reported, therefore still prove that a new key came.
    // The message adds the report style because the name alone is not unique: Ctrl+m occurs three
    // times.
    EXPECT_EQ(probe.Key(c.Name, c.Reports), KeyText(c.Code, c.Shift))
        << c.Name << " reports " << static_cast<int>(c.Reports);
  }
}

// The same keys as xterm 379 sends them once asked for modifyOtherKeys
// level 2, the bytes read from it: the harness sends just those, and each
// arrives as the key, Ctrl+M apart as without reports; letters typed with
// Shift come with it.
TEST(TerminalKeys, XtermLevel2ReportsArriveAsTheKeys) {
  // In the long form the middle number is 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl, and the
  // last is the character. Ctrl+Shift+a is 1 + 1 + 4 = 6 with 65 for "A"; Ctrl+Alt+x is 1 + 2 + 4
  // = 7 with 120 for "x".
  const struct {
    const char* name;
    std::string_view xterm;
    KeyCode code;
    uint8_t shift;
  } cases[] = {
      {"a", "a", 0x1E61, 0},
      {"A", "\x1b[27;2;65~", 0x1E41, kbShift},
      {"Tab", "\t", kbTab, 0},
      {"Shift+Tab", "\x1b[Z", kbShiftTab, kbShift},
      {"Ctrl+Tab", "\x1b[27;5;9~", kbTab, kbCtrlShift},
      {"Alt+Tab", "\x1b[27;3;9~", kbTab, kbAltShift},
      {"Esc", "\x1b", kbEsc, 0},
      {"Alt+Esc", "\x1b[27;3;27~", kbEsc, kbAltShift},
      {"Backspace", "\x7f", kbBack, 0},
      {"Ctrl+Backspace", "\x08", kbBack, 0},
      {"Alt+Backspace", "\x1b[27;3;127~", kbAltBack, kbAltShift},
      {"Ctrl+Alt+Backspace", "\x1b[27;7;8~", kbAltBack,
       kbCtrlShift | kbAltShift},
      {"Enter", "\r", kbEnter, 0},
      {"Shift+Enter", "\x1b[27;2;13~", kbEnter, kbShift},
      {"Ctrl+Enter", "\x1b[27;5;13~", kbCtrlEnter, kbCtrlShift},
      {"Ctrl+m", "\x1b[27;5;109~", kbCtrlM, kbCtrlShift},
      {"Ctrl+n", "\x1b[27;5;110~", CtrlCodeOf('n'), kbCtrlShift},
      {"Ctrl+a", "\x1b[27;5;97~", kbCtrlA, kbCtrlShift},
      {"Ctrl+Shift+a", "\x1b[27;6;65~", kbCtrlA, kbCtrlShift | kbShift},
      {"Ctrl+h", "\x1b[27;5;104~", 0x2308, kbCtrlShift},
      {"Ctrl+Space", "\x1b[27;5;32~", kbSpace, kbCtrlShift},
      {"Alt+x", "\x1b[27;3;120~", kbAltX, kbAltShift},
      {"Alt+X", "\x1b[27;4;88~", kbAltX, kbAltShift | kbShift},
      {"Alt+f", "\x1b[27;3;102~", kbAltF, kbAltShift},
      {"Alt+7", "\x1b[27;3;55~", 0x7E00, kbAltShift},
      {"Ctrl+Alt+x", "\x1b[27;7;120~", CtrlCodeOf('x'),
       kbCtrlShift | kbAltShift},
      {"F5", "\x1b[15~", kbF5, 0},
  };
  Probe probe;
  for (const auto& c : cases) {
    // Holds the harness to the recorded bytes first; otherwise the probe's answer would only show
    // that the harness and the backend agree with each other. A mismatch does not end the loop, so
    // the key is still tried on the probe.
    EXPECT_EQ(e2e::EncodeKey(c.name, {.Reports = kMok2}).Bytes, c.xterm)
        << c.name;
    EXPECT_EQ(probe.Key(c.name, kMok2), KeyText(c.code, c.shift)) << c.name;
  }
}

// The Meta setting goes back to what the terminal had, on or off, on the
// way out as on an ending signal; meanwhile Meta sends ESC.
TEST(TerminalKeys, MetaSendsEscapeIsGivenBackAsItWas) {
  // One ordinary way out and one ending signal. Each function returns whether its key or signal
  // could be sent, which the loop asserts before it waits for the exit.
  const struct {
    const char* name;
    std::function<bool(Session&)> end;
  } ways[] = {
      {"F10", [](Session& s) { return s.Key("F10"); }},
      {"SIGTERM", [](Session& s) { return s.Signal(SIGTERM); }},
  };
  for (const auto& way : ways) {
    // Both starting states are needed: a backend that simply switched the mode off at the end
    // would pass with "off" and fail with "on".
    for (const bool before : {false, true}) {
      SCOPED_TRACE(std::string(way.name) + (before ? ", on" : ", off"));
      const std::string set = before ? "h" : "l";
      // The shell sets the mode before the probe starts, so the probe finds it that way. The path
      // after the script is the script's $0, and exec puts the probe in the shell's place, so that
      // the signal and the exit status are the probe's own.
      Probe probe(
          {.Argv = {"/bin/sh", "-c",
                    "printf '\\033[?1036" + set + "'; exec \"$0\"", kProbe}});
      Session& s = probe.S();
      // The probe is already drawn here, so the mode must be on in both runs; in the "off" run
      // this shows that the probe switched it on itself.
      EXPECT_TRUE(s.Modes().MetaSendsEscape());
      ASSERT_TRUE(way.end(s));
      // The mode is given back on the way out, so it can be read only once the process has ended.
      ASSERT_TRUE(s.WaitForExit());
      EXPECT_EQ(s.Modes().MetaSendsEscape(), before);
    }
  }
}

TEST(TerminalKeys, OtherTerminalsSequencesForTheSameKeys) {
  Probe probe;
  // None of these carries a modifier, so one shift state of 0 serves for all. In the forms ending
  // in "u" the number is the character: 13 is Enter, 9 is Tab, 127 is Backspace.
  const struct {
    std::string_view bytes;
    KeyCode code;
  } cases[] = {
      {"\x1b[1~", kbHome},   {"\x1b[4~", kbEnd}, {"\x1b[13u", kbEnter},
      {"\x1b[127u", kbBack}, {"\x1b[9u", kbTab}, {"\x1b[H", kbHome},
      {"\x1b[A", kbUp},      {"\x08", kbBack},   {"\x1bOM", kbKeypadEnter},
  };
  // The message leaves out the first byte, which is ESC in all rows but one, to keep control codes
  // out of the test's output. For the lone byte 08 that leaves an empty string.
  for (const auto& c : cases)
    EXPECT_EQ(probe.Raw(c.bytes), KeyText(c.code, 0)) << c.bytes.substr(1);
}

TEST(TerminalKeys, StartingSendsNoQueries) {
  Probe probe;
  // Checked by its effect: a terminal's reply to a query would come in as input, and the quiet
  // time gives a late one the chance to arrive before the count and the key row are read.
  ASSERT_TRUE(probe.S().WaitQuiet(Millis{300}));
  EXPECT_EQ(probe.Text(4), "inputs 0");
  EXPECT_EQ(probe.Text(1), "key none");
}

// A paste is one input of its text, line ends left out; one whose end
// never comes ends about a second after its last byte, and what follows
// is keys again.
TEST(TerminalPaste, APasteIsOneInputAndOneCutOffEnds) {
  Probe probe;
  Session& s = probe.S();
  ASSERT_TRUE(s.Modes().BracketedPaste());
  EXPECT_EQ(probe.After([&] { return s.Paste("one\r\ntwo\n"); }, 1),
            "paste onetwo");
  EXPECT_EQ(probe.Raw("\x1b[200~cut"), "paste cut");
  EXPECT_EQ(probe.Key("Up", kPlain), KeyText(kbUp, 0));
}

TEST(TerminalMouse, PressDragReleaseAndWheel) {
  Probe probe;
  Session& s = probe.S();
  // The harness takes row and column, counted from 0, while the probe shows x,y: a press at row 5,
  // column 10 reads "10,5". Row 24, column 79 is the last corner of the 25 by 80 screen. The rows
  // run in order, so each release follows its own press.
  const struct {
    std::function<bool()> send;
    std::string shown;
  } cases[] = {
      {[&] { return s.MousePress(Button::kLeft, 5, 10); },
       MouseText("press", mbLeftButton, 10, 5)},
      {[&] { return s.MouseDrag(Button::kLeft, 6, 12); },
       MouseText("move", mbLeftButton, 12, 6)},
      {[&] { return s.MouseRelease(Button::kLeft, 6, 12); },
       MouseText("release", mbLeftButton, 12, 6)},
      {[&] { return s.MousePress(Button::kRight, 0, 0); },
       MouseText("press", mbRightButton, 0, 0)},
      {[&] { return s.MouseRelease(Button::kRight, 0, 0); },
       MouseText("release", mbRightButton, 0, 0)},
      {[&] { return s.MousePress(Button::kMiddle, 24, 79); },
       MouseText("press", mbMiddleButton, 79, 24)},
      {[&] { return s.MouseRelease(Button::kMiddle, 24, 79); },
       MouseText("release", mbMiddleButton, 79, 24)},
      {[&] { return s.Scroll(e2e::Wheel::kUp, 7, 20); },
       MouseText("wheelup", 0, 20, 7)},
      {[&] { return s.Scroll(e2e::Wheel::kDown, 7, 21); },
       MouseText("wheeldown", 0, 21, 7)},
      {[&] { return s.MousePress(Button::kLeft, 1, 2, e2e::kMouseCtrl); },
       MouseText("press", mbLeftButton, 2, 1, kbCtrlShift)},
      {[&] {
         // Other modifiers than at the press, which had Ctrl: the shift state has to come from
         // each report and not be kept from the one before.
         return s.MouseRelease(Button::kLeft, 1, 2,
                               e2e::kMouseShift | e2e::kMouseAlt);
       },
       MouseText("release", mbLeftButton, 2, 1, kbShift | kbAltShift)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(probe.Mouse(c.send), c.shown);

  // Each report was one input: nothing leaked out of them as keys.
  ASSERT_TRUE(s.WaitQuiet(Millis{200}));
  // Row 4 is the probe's own count and Inputs() the number of actions sent; after the eleven rows
  // above both must be 11.
  EXPECT_EQ(probe.Text(4), "inputs " + std::to_string(probe.Inputs()));
  EXPECT_EQ(probe.Text(1), "key none");
}

// The lines the last DECSTBM in output left to scroll, 1-based.
std::pair<int, int> LastScrollRegion(const std::string& output) {
  // Needs two numbers right after the bracket, so other sequences that end in "r", such as the
  // mode restore "?1036r", do not match.
  static const std::regex kRegion("\x1b\\[([0-9]+);([0-9]+)r");
  // Starts as 0,0, which no screen size equals, so output without a scroll region fails the
  // comparison.
  std::pair<int, int> region;
  // Each match overwrites the one before, which leaves the last region set.
  for (auto it = std::sregex_iterator(output.begin(), output.end(), kRegion);
       it != std::sregex_iterator(); ++it)
    region = {std::stoi((*it)[1]), std::stoi((*it)[2])};
  return region;
}

TEST(TerminalScreen, FollowsResizes) {
  Probe probe;
  Session& s = probe.S();
  EXPECT_EQ(probe.Text(3), "size 80x25");
  // Rows come first here but last in the probe's text: 30 and 100 read "size 100x30". The screen
  // first grows, then shrinks below its starting size.
  for (const auto& [rows, cols] : {std::pair{30, 100}, std::pair{12, 40}}) {
    s.Resize(rows, cols);
    const std::string size =
        "size " + std::to_string(cols) + "x" + std::to_string(rows);
    ASSERT_TRUE(s.WaitForTextOnRow(3, size));
    // The size on row 3 may show before the frame is complete, so the corners are read only after
    // the new last row has arrived.
    ASSERT_TRUE(s.WaitForTextOnRow(rows - 1, "\xe2\x95\x9a"));     // ╚
    EXPECT_EQ(s.CellAt(rows - 1, cols - 1).Text, "\xe2\x95\x9d");  // ╝
    EXPECT_EQ(s.CellAt(0, cols - 1).Text, "\xe2\x95\x97");         // ╗
    // The region must span the new height, 1 to 30 and then 1 to 12; one left from the old size
    // would scroll only part of the screen or reach past its end.
    EXPECT_EQ(LastScrollRegion(s.Output()), std::pair(1, rows));
  }
}

// CGA's order of the 16 colours in the terminal's ANSI numbers.
constexpr int kAnsiOf[16] = {0, 4,  2,  6,  1, 5,  3,  7,
                             8, 12, 10, 14, 9, 13, 11, 15};

// With 256 colours the two greys are the palette's fixed greys nearest
// to the PC's (248 and 240), not the terminal's own colours 7 and 8.
TEST(TerminalScreen, ShowsTheSixteenColours) {
  const struct {
    const char* Term;
    int LightGrey;
    int DarkGrey;
  } cases[] = {{"xterm-256color", 248, 240}, {"xterm-16color", 7, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Term);
    int ansiOf[16];
    std::copy(std::begin(kAnsiOf), std::end(kAnsiOf), ansiOf);
    ansiOf[7] = c.LightGrey;
    ansiOf[8] = c.DarkGrey;
    Probe probe(Env{{"TERM", c.Term}});
    Session& s = probe.S();
    // CGA blue (1) is the terminal's blue (4).
    EXPECT_EQ(s.CellAt(kBackRow, kFirstColumn + 1).Bg.Index, 4);
    for (int i = 0; i < 16; ++i) {
      const e2e::Cell back = s.CellAt(kBackRow, kFirstColumn + i);
      EXPECT_EQ(back.Bg.Index, ansiOf[i]) << i;
      EXPECT_EQ(back.Fg.Index, i == 15 ? 0 : 15) << i;
      const e2e::Cell fore = s.CellAt(kForeRow, kFirstColumn + i);
      EXPECT_EQ(fore.Fg.Index, ansiOf[i]) << i;
      EXPECT_EQ(fore.Bg.Index, 0) << i;
      EXPECT_FALSE(fore.Bold) << i;
    }
  }
}

TEST(TerminalScreen, EightColoursShowBrightForegroundsBold) {
  // This terminal type offers eight colours, so the lower three bits choose the colour: 9, bright
  // blue, becomes 1 and shows as the terminal's 4.
  Probe probe(Env{{"TERM", "xterm"}});
  Session& s = probe.S();
  for (int i = 0; i < 16; ++i) {
    const e2e::Cell back = s.CellAt(kBackRow, kFirstColumn + i);
    // A bright background loses its brightness: cells 1 and 9 look alike here.
    EXPECT_EQ(back.Bg.Index, kAnsiOf[i & 7]) << i;
    const e2e::Cell fore = s.CellAt(kForeRow, kFirstColumn + i);
    EXPECT_EQ(fore.Fg.Index, kAnsiOf[i & 7]) << i;
    // For a foreground the lost bit comes back as bold, from colour 8 on.
    EXPECT_EQ(fore.Bold, i >= 8) << i;
  }
}

TEST(TerminalScreen, NoColorShowsAttributesInMonochrome) {
  Probe probe(Env{{"NO_COLOR", "1"}});
  Session& s = probe.S();
  // Bright white (15) on blue (1): the background shows as reverse video and the bright text as
  // bold.
  const e2e::Cell white_on_blue = s.CellAt(kBackRow, kFirstColumn + 1);
  EXPECT_TRUE(white_on_blue.Reverse);
  EXPECT_TRUE(white_on_blue.Bold);
  const e2e::Cell blue_on_black = s.CellAt(kForeRow, kFirstColumn + 1);
  EXPECT_TRUE(blue_on_black.Underline);
  EXPECT_FALSE(blue_on_black.Reverse);
  const e2e::Cell grey_on_black = s.CellAt(kForeRow, kFirstColumn + 7);
  // Grey on black, colour 7 on 0, is ordinary text and gets no attribute at all.
  EXPECT_FALSE(grey_on_black.Underline || grey_on_black.Reverse ||
               grey_on_black.Bold);
  for (int i = 0; i < 16; ++i) {
    for (const int row : {kBackRow, kForeRow}) {
      const e2e::Cell cell = s.CellAt(row, kFirstColumn + i);
      // The terminal's own default colours are wanted, which is not the same as asking for black
      // or white by number.
      EXPECT_TRUE(cell.Fg.IsDefault && cell.Bg.IsDefault) << row << " " << i;
    }
  }
}

// The probe's glyph row: ░▒▓█ ↓↑→← ☺☻♥•◘◙⌂ │─┌╔═║ éß ▄▀▌▐■
TEST(TerminalScreen, ShowsCodePageGlyphsInUtf8) {
  Probe probe;
  EXPECT_EQ(probe.S().CellAt(kGlyphRow, kFirstColumn).Text, "░");
  // The fifth glyph in the fifth column shows that each glyph takes one cell; the string compared
  // below is joined from the cells.
  EXPECT_EQ(probe.S().CellAt(kGlyphRow, kFirstColumn + 4).Text, "↓");
  EXPECT_EQ(probe.Cells(kGlyphRow, 28), "░▒▓█↓↑→←☺☻♥•◘◙⌂│─┌╔═║éß▄▀▌▐■");
}

// xterm's line-drawing set has the shade and the diamond, no block and no
// arrows: blocks are blanks, not curses' '#', so that a shadow stays a
// shadow.
TEST(TerminalScreen, ShowsLineDrawingAndAsciiOutsideUtf8) {
  // LC_ALL overrides the other locale variables, so the probe runs in the C locale whatever the
  // test's own environment has.
  Probe probe(Env{{"LC_ALL", "C"}, {"LANG", "C"}});
  // Cell by cell against the row above: double lines turn into single ones, é and ß into "e" and
  // "B", the four half blocks into blanks, and ■ into the diamond.
  EXPECT_EQ(probe.Cells(kGlyphRow, 28), "▒▒▒ v^><oo*·##?│─┌┌─│eB    ◆");
  // Typed letters must still arrive outside UTF-8.
  EXPECT_EQ(probe.Key("a", kPlain), KeyText(0x1E61, 0));
}

// Each F4 moves the probe one step on: from hidden to steady, to blinking, and back to hidden.
TEST(TerminalScreen, CursorTakesItsShapeAndPlace) {
  Probe probe;
  Session& s = probe.S();
  EXPECT_FALSE(s.Cursor().Visible);
  probe.Key("F4", kPlain);
  // Key returns as soon as the count on row 4 has changed; the cursor's own sequences may come
  // after it, so the output has to fall quiet before the cursor is read.
  ASSERT_TRUE(s.WaitQuiet(Millis{100}));
  EXPECT_TRUE(s.Cursor().Visible);
  EXPECT_FALSE(s.Props().CursorBlink);
  EXPECT_EQ(s.Cursor().Row, 8);
  EXPECT_EQ(s.Cursor().Col, kFirstColumn);
  probe.Key("F4", kPlain);
  ASSERT_TRUE(s.WaitQuiet(Millis{100}));
  EXPECT_TRUE(s.Cursor().Visible);
  EXPECT_TRUE(s.Props().CursorBlink);
  probe.Key("F4", kPlain);
  ASSERT_TRUE(s.WaitQuiet(Millis{100}));
  EXPECT_FALSE(s.Cursor().Visible);
}

TEST(TerminalScreen, AsksForLines) {
  Probe probe;
  probe.Key("F3", kPlain);
  // Looks for the request itself, 30 lines by 80 columns, in the raw output; whether the terminal
  // then changes its size is not checked.
  EXPECT_NE(probe.S().Output().find("\x1b[8;30;80t"), std::string::npos);
}

}  // namespace
}  // namespace terminal_e2e
