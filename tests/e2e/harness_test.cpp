/*
 * Runs real programs in a terminal Session and checks both the input they received and the screen
 * they drew. Echo starts key_echo and waits until it is ready; its Received sends something and
 * reads back, from row 1, the bytes key_echo got, in hex. Expected bytes go through the Hex here,
 * so both programs have to format alike. The last two tests start no program and feed OutputModes
 * and SwitchedOff with fixed strings.
 */
#include "e2e/harness.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace {

using e2e::Button;
using e2e::KeyReports;
using e2e::Millis;
using e2e::Session;

const std::string kKeyEcho = KEY_ECHO_PATH;

// Has to give the same format as key_echo's own Hex, since the tests compare the two as text:
// lower case, two digits a byte, one space between. "\x1b[A" becomes "1b 5b 41", and an empty
// string stays empty.
std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    // Where char is signed, 0xc3 is negative, and the shift below would index before the table.
    const auto b = static_cast<unsigned char>(c);
    if (!hex.empty())
      hex += ' ';
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

// key_echo in a session, wide enough for a double click's four reports on
// its echo row.
class Echo {
 public:
  // A double click at row 2, column 3 is four reports of 9 bytes, so 36 bytes or 107 characters of
  // hex; with "in 5: " in front that makes 113 columns, too many for a screen of 80.
  explicit Echo(std::vector<std::string> flags, int rows = 25, int cols = 160)
      : session_(Options(std::move(flags), rows, cols)) {
    // key_echo writes this last in its set-up, so raw mode, the modes asked for and the coloured
    // rows are in place. GoogleTest's ASSERT macros cannot be used in a constructor, so the test
    // body still runs after a failed start.
    EXPECT_TRUE(session_.WaitForTextOnRow(2, "ready"));
  }

  Session& S() { return session_; }

  // What the program received from send, in hex.
  std::string Received(const std::function<bool()>& send) {
    // The number tells this burst from the one before, which may still be on the row when the wait
    // begins. It matches key_echo's count only while input goes through here: bytes sent straight
    // to the session raise that count but not bursts_.
    const std::string tag = "in " + std::to_string(++bursts_) + ": ";
    if (!send())
      return "(nothing sent)";
    if (!session_.WaitForTextOnRow(1, tag)) {
      ADD_FAILURE() << session_.Dump();
      return "(nothing received)";
    }
    return session_.RowText(1).substr(tag.size());
  }
  std::string Key(std::string_view name) {
    return Received([&] { return session_.Key(name); });
  }
  std::string Key(std::string_view name, KeyReports reports) {
    return Received([&] { return session_.Key(name, reports); });
  }

 private:
  static e2e::SessionOptions Options(std::vector<std::string> flags,
                                     int rows,
                                     int cols) {
    flags.insert(flags.begin(), kKeyEcho);
    return {.Argv = std::move(flags), .Rows = rows, .Cols = cols};
  }

  Session session_;
  int bursts_ = 0;
};

// The bytes are std::string, not const char*, because Ctrl+Space sends a single NUL, which a C
// string would take for its end.
struct KeyCase {
  const char* Name;
  std::string Normal;       // Cursor keys and keypad in normal mode.
  std::string Application;  // After CSI ? 1 h and ESC =.
};

// A modified special key carries 1 plus the sum of Shift 1, Alt 2 and Ctrl 4: Ctrl+Alt+Shift+End
// has 1 + 7 = 8. The columns differ just for the unmodified arrows, Home and End and for the
// keypad's Enter; with a modifier the ESC [ form stays.
const KeyCase kXtermKeys[] = {
    {"a", "a", "a"},
    {"Z", "Z", "Z"},
    {"7", "7", "7"},
    {"+", "+", "+"},
    {"\xc3\xa9", "\xc3\xa9", "\xc3\xa9"},
    {"Space", " ", " "},
    {"Enter", "\r", "\r"},
    {"KPEnter", "\r", "\x1bOM"},
    {"Esc", "\x1b", "\x1b"},
    {"Tab", "\t", "\t"},
    {"Shift+Tab", "\x1b[Z", "\x1b[Z"},
    {"Backspace", "\x7f", "\x7f"},
    {"Ctrl+Backspace", "\x08", "\x08"},
    {"Alt+Backspace", "\x1b\x7f", "\x1b\x7f"},
    {"Up", "\x1b[A", "\x1bOA"},
    {"Down", "\x1b[B", "\x1bOB"},
    {"Right", "\x1b[C", "\x1bOC"},
    {"Left", "\x1b[D", "\x1bOD"},
    {"Home", "\x1b[H", "\x1bOH"},
    {"End", "\x1b[F", "\x1bOF"},
    {"Ctrl+Up", "\x1b[1;5A", "\x1b[1;5A"},
    {"Shift+Left", "\x1b[1;2D", "\x1b[1;2D"},
    {"Shift+Alt+Right", "\x1b[1;4C", "\x1b[1;4C"},
    {"Ctrl+Shift+Home", "\x1b[1;6H", "\x1b[1;6H"},
    {"Ctrl+Alt+Shift+End", "\x1b[1;8F", "\x1b[1;8F"},
    {"Ins", "\x1b[2~", "\x1b[2~"},
    {"Del", "\x1b[3~", "\x1b[3~"},
    {"PgUp", "\x1b[5~", "\x1b[5~"},
    {"PgDn", "\x1b[6~", "\x1b[6~"},
    {"Ctrl+PgUp", "\x1b[5;5~", "\x1b[5;5~"},
    {"Shift+Del", "\x1b[3;2~", "\x1b[3;2~"},
    {"Alt+Ins", "\x1b[2;3~", "\x1b[2;3~"},
    {"F1", "\x1bOP", "\x1bOP"},
    {"F2", "\x1bOQ", "\x1bOQ"},
    {"F3", "\x1bOR", "\x1bOR"},
    {"F4", "\x1bOS", "\x1bOS"},
    {"Ctrl+F1", "\x1b[1;5P", "\x1b[1;5P"},
    {"Shift+F4", "\x1b[1;2S", "\x1b[1;2S"},
    {"F5", "\x1b[15~", "\x1b[15~"},
    {"F6", "\x1b[17~", "\x1b[17~"},
    {"F7", "\x1b[18~", "\x1b[18~"},
    {"F8", "\x1b[19~", "\x1b[19~"},
    {"F9", "\x1b[20~", "\x1b[20~"},
    {"F10", "\x1b[21~", "\x1b[21~"},
    {"F11", "\x1b[23~", "\x1b[23~"},
    {"F12", "\x1b[24~", "\x1b[24~"},
    {"Shift+F5", "\x1b[15;2~", "\x1b[15;2~"},
    {"Ctrl+Alt+F12", "\x1b[24;7~", "\x1b[24;7~"},
    {"Alt+x", "\x1bx", "\x1bx"},
    {"Alt+X", "\x1bX", "\x1bX"},
    {"Alt+Enter", "\x1b\r", "\x1b\r"},
    {"Ctrl+a", "\x01", "\x01"},
    {"Ctrl+z", "\x1a", "\x1a"},
    {"Ctrl+c", "\x03", "\x03"},
    {"Ctrl+m", "\r", "\r"},
    {"Ctrl+Alt+c", "\x1b\x03", "\x1b\x03"},
    {"Ctrl+Space", std::string(1, '\0'), std::string(1, '\0')},
    {"Ctrl+]", "\x1d", "\x1d"},
};

// Two sessions take the same keys, and the one with --app has to be noticed by the harness from
// the program's output. Without key_echo's raw mode the terminal would normally turn Ctrl+c into a
// signal and Enter's \r into \n.
TEST(HarnessKeys, ReachTheProgramAsXtermSendsThem) {
  Echo normal({});
  Echo application({"--app"});
  for (const KeyCase& key : kXtermKeys) {
    SCOPED_TRACE(key.Name);
    EXPECT_EQ(normal.Key(key.Name), Hex(key.Normal));
    EXPECT_EQ(application.Key(key.Name), Hex(key.Application));
  }
}

struct ReportCase {
  const char* Name;
  std::string ModifyOtherKeys;
  std::string Kitty;
};

// The first form is ESC [ 27 ; modifiers ; code ~ and the second ESC [ code ; modifiers u, so
// Ctrl+m has 1 + 4 = 5 and code 109 in both. For Ctrl+Shift+a the first gives the shifted letter,
// 65, the second the unshifted one, 97. Unmodified Enter, Tab and Backspace keep their plain
// bytes.
const ReportCase kReportedKeys[] = {
    {"Ctrl+m", "\x1b[27;5;109~", "\x1b[109;5u"},
    {"Ctrl+a", "\x1b[27;5;97~", "\x1b[97;5u"},
    {"Ctrl+Shift+a", "\x1b[27;6;65~", "\x1b[97;6u"},
    {"Ctrl+Alt+x", "\x1b[27;7;120~", "\x1b[120;7u"},
    {"Ctrl+Enter", "\x1b[27;5;13~", "\x1b[13;5u"},
    {"Ctrl+Tab", "\x1b[27;5;9~", "\x1b[9;5u"},
    {"Ctrl+Space", "\x1b[27;5;32~", "\x1b[32;5u"},
    {"Alt+x", "\x1bx", "\x1b[120;3u"},
    {"Shift+Tab", "\x1b[Z", "\x1b[9;2u"},
    {"Esc", "\x1b", "\x1b[27u"},
    {"Enter", "\r", "\r"},
    {"Tab", "\t", "\t"},
    {"Backspace", "\x7f", "\x7f"},
    {"A", "A", "A"},
    {"Ctrl+Up", "\x1b[1;5A", "\x1b[1;5A"},
    {"F5", "\x1b[15~", "\x1b[15~"},
};

TEST(HarnessKeys, ModifiedKeysAreReportedTheWayTheProgramAskedFor) {
  Echo modify_other_keys({"--mok"});
  Echo kitty({"--kitty"});
  for (const ReportCase& key : kReportedKeys) {
    SCOPED_TRACE(key.Name);
    EXPECT_EQ(modify_other_keys.Key(key.Name), Hex(key.ModifyOtherKeys));
    EXPECT_EQ(kitty.Key(key.Name), Hex(key.Kitty));
  }
}

// Plain Ctrl+m is \r, the same byte as Enter, so this key shows which style was used. The last
// check goes the other way: the program asked for reports and kPlain holds them back.
TEST(HarnessKeys, AGivenReportStyleOverridesWhatTheProgramAskedFor) {
  Echo plain({});
  EXPECT_EQ(plain.Key("Ctrl+m", KeyReports::kModifyOtherKeys),
            Hex("\x1b[27;5;109~"));
  EXPECT_EQ(plain.Key("Ctrl+m", KeyReports::kKitty), Hex("\x1b[109;5u"));
  Echo modify_other_keys({"--mok"});
  EXPECT_EQ(modify_other_keys.Key("Ctrl+m", KeyReports::kPlain), Hex("\r"));
}

TEST(HarnessKeys, UnknownNamesFailTheTestAndSendNothing) {
  Echo echo({});
  // "Hyper+q" has no known prefix and "Ctrl+" would leave no key, so both are looked up whole and
  // not found. "Shift+1" fails because Shift goes with letters alone, and "\x01" is one character
  // but not a printable one.
  for (const char* name :
       {"Hyper+q", "Enterr", "", "Ctrl+", "Shift+1", "Ctrl+KPEnter", "\x01"}) {
    SCOPED_TRACE(name);
    EXPECT_NONFATAL_FAILURE(echo.S().Key(name), "key \"");
  }
  EXPECT_EQ(echo.S().BytesSent(), 0u);
}

TEST(HarnessKeys, TextArrivesAsUtf8AsTyped) {
  Echo echo({});
  EXPECT_EQ(
      echo.Received([&] { return echo.S().Type("h\xc3\xa9 \xe4\xb8\x96"); }),
      "68 c3 a9 20 e4 b8 96");
}

TEST(HarnessMouse, ActionsArriveAsSgrReportsAtOneBasedPositions) {
  Echo echo({"--mouse"});
  Session& s = echo.S();
  struct MouseCase {
    const char* What;
    std::function<bool()> Send;
    std::string Report;
  };
  // Arguments are row then column from 0, reports column then row from 1: row 4, column 9 gives
  // 10;5. A press ends in M, a release in m. The first number is the button (left 0, middle 1,
  // right 2) plus 32 for motion and 4, 8 or 16 for Shift, Alt or Ctrl: a right drag is 34, Shift
  // and Ctrl with left 20, an Alt drag with left 40.
  const MouseCase cases[] = {
      {"press", [&] { return s.MousePress(Button::kLeft, 4, 9); },
       "\x1b[<0;10;5M"},
      {"release", [&] { return s.MouseRelease(Button::kLeft, 4, 9); },
       "\x1b[<0;10;5m"},
      {"drag", [&] { return s.MouseDrag(Button::kRight, 0, 0); },
       "\x1b[<34;1;1M"},
      {"middle click", [&] { return s.Click(Button::kMiddle, 24, 159); },
       "\x1b[<1;160;25M\x1b[<1;160;25m"},
      {"double click", [&] { return s.DoubleClick(Button::kLeft, 2, 3); },
       "\x1b[<0;4;3M\x1b[<0;4;3m\x1b[<0;4;3M\x1b[<0;4;3m"},
      {"wheel up", [&] { return s.Scroll(e2e::Wheel::kUp, 1, 1); },
       "\x1b[<64;2;2M"},
      {"wheel down", [&] { return s.Scroll(e2e::Wheel::kDown, 1, 1); },
       "\x1b[<65;2;2M"},
      {"shift+ctrl press",
       [&] {
         return s.MousePress(Button::kLeft, 0, 1,
                             e2e::kMouseShift | e2e::kMouseCtrl);
       },
       "\x1b[<20;2;1M"},
      {"alt drag",
       [&] { return s.MouseDrag(Button::kLeft, 3, 3, e2e::kMouseAlt); },
       "\x1b[<40;4;4M"},
  };
  for (const MouseCase& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(echo.Received(c.Send), Hex(c.Report));
  }
}

// --mouse asks for drags, not for motion without a button, so MouseMove has to fail. Row 25 is one
// past the last row, 24. The sum at the end shows that no rejected call sent even part of a
// report.
TEST(HarnessMouse, ReportsAProgramDidNotAskForFailTheTest) {
  Echo plain({});
  EXPECT_NONFATAL_FAILURE(plain.S().Click(Button::kLeft, 1, 1), "has not");
  Echo drags({"--mouse"});
  EXPECT_NONFATAL_FAILURE(drags.S().MouseMove(1, 1), "all motion");
  EXPECT_NONFATAL_FAILURE(drags.S().Click(Button::kLeft, 25, 0), "off the");
  EXPECT_EQ(plain.S().BytesSent() + drags.S().BytesSent(), 0u);
}

TEST(HarnessResize, ReachesTheProgramAndTheScreen) {
  Echo echo({}, 25, 80);
  ASSERT_TRUE(echo.S().WaitForTextOnRow(0, "size 25x80"));
  // key_echo learns of this by SIGWINCH and rewrites row 0 from its main loop, so the new text has
  // to be waited for.
  echo.S().Resize(30, 100);
  EXPECT_TRUE(echo.S().WaitForTextOnRow(0, "size 30x100"));
  EXPECT_EQ(echo.S().Rows(), 30);
  EXPECT_EQ(echo.S().Cols(), 100);
}

TEST(HarnessScreen, ShowsColoursAsIndexAndRgb) {
  Echo echo({"--colours"});
  Session& s = echo.S();
  // No wait is needed: key_echo writes rows 4 and 5 before "ready", which the Echo constructor has
  // waited for. R, O, T and B stand in columns 0, 2, 4 and 6 with blanks between.
  const e2e::Cell red = s.CellAt(4, 0);
  EXPECT_EQ(red.Text, "R");
  EXPECT_FALSE(red.Fg.IsDefault);
  EXPECT_EQ(red.Fg.Index, 1);
  EXPECT_TRUE(red.Bg.IsDefault);
  const e2e::Cell orange = s.CellAt(4, 2);
  // Index 208 lies in the 6x6x6 cube that starts at 16: 192 = 5 * 36 + 2 * 6 + 0, so the levels
  // are 5, 2 and 0.
  EXPECT_EQ(orange.Fg.Index, 208);
  // libvterm's colour cube steps by 0x33, where xterm's starts at 0x5f.
  EXPECT_EQ((std::vector<int>{orange.Fg.R, orange.Fg.G, orange.Fg.B}),
            (std::vector<int>{255, 102, 0}));
  const e2e::Cell true_colour = s.CellAt(4, 4);
  // A colour given directly as RGB has no palette index, though the background of the same cell,
  // set by index, has one.
  EXPECT_EQ(true_colour.Fg.Index, std::nullopt);
  EXPECT_EQ(
      (std::vector<int>{true_colour.Fg.R, true_colour.Fg.G, true_colour.Fg.B}),
      (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(true_colour.Bg.Index, 4);
  const e2e::Cell bold = s.CellAt(4, 6);
  EXPECT_TRUE(bold.Bold);
  EXPECT_TRUE(bold.Reverse);
  EXPECT_FALSE(red.Bold);
  EXPECT_EQ(s.CellAt(4, 1).Text, " ");
  EXPECT_TRUE(s.CellAt(4, 1).Fg.IsDefault);
}

TEST(HarnessScreen, ReadsUtf8AndWideCharacters) {
  Echo echo({"--colours"});
  Session& s = echo.S();
  // The literal is broken after \x9f because the e that follows is a hex digit and would be read
  // as part of the escape.
  EXPECT_EQ(s.RowText(5),
            "Gr\xc3\xbc\xc3\x9f"
            "e \xe4\xb8\x96\xe7\x95\x8c!");
  EXPECT_EQ(s.CellAt(5, 2).Text, "\xc3\xbc");
  // A wide character fills two columns, and its second cell holds an empty string. Six narrow
  // cells come first, so the wide ones start at columns 6 and 8 and "!" is at 10.
  const e2e::Cell wide = s.CellAt(5, 6);
  EXPECT_EQ(wide.Text, "\xe4\xb8\x96");
  EXPECT_EQ(wide.Width, 2);
  EXPECT_EQ(s.CellAt(5, 7).Text, "");
  EXPECT_EQ(s.CellAt(5, 10).Text, "!");
}

TEST(HarnessScreen, CursorAndModesAreTrackedAndRestored) {
  Echo echo({"--alt"});
  Session& s = echo.S();
  EXPECT_TRUE(s.Props().AltScreen);
  EXPECT_FALSE(s.Cursor().Visible);
  EXPECT_EQ(s.Props().Shape, e2e::CursorShape::kBar);
  // A zero timeout looks at the screen as it is. "primary" was written on the normal screen, so it
  // must be out of sight now and back on row 0 after the exit.
  EXPECT_FALSE(s.WaitForText("primary", Millis{0}));
  const e2e::CursorInfo cursor = s.Cursor();
  EXPECT_EQ(cursor.Row, 2);
  EXPECT_EQ(cursor.Col, 5);

  ASSERT_TRUE(s.Type("exit:0"));
  EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::Exited(0));
  EXPECT_FALSE(s.Props().AltScreen);
  EXPECT_TRUE(s.Cursor().Visible);
  EXPECT_EQ(s.Props().Shape, e2e::CursorShape::kBlock);
  EXPECT_EQ(s.RowText(0), "primary");
}

TEST(HarnessScreen, QueriesOfTheProgramAreAnswered) {
  Echo echo({"--query"});
  // The test sends nothing: the terminal's answer to CSI 6 n comes in as the program's first
  // burst. It is 1-based, so 8;11 means row 7, column 10.
  EXPECT_TRUE(echo.S().WaitForTextOnRow(1, "in 1: " + Hex("\x1b[8;11R")));
}

TEST(HarnessWaiting, AFailedWaitShowsTheScreenWithRowNumbers) {
  Echo echo({});
  const ::testing::AssertionResult found =
      echo.S().WaitForText("absent", Millis{200});
  ASSERT_FALSE(found);
  const std::string message = found.message();
  EXPECT_NE(message.find("\"absent\" did not appear"), std::string::npos);
  EXPECT_NE(message.find(" 0|size 25x160\n"), std::string::npos) << message;
  EXPECT_NE(message.find(" 2|ready\n"), std::string::npos) << message;
  EXPECT_NE(message.find("24|"), std::string::npos) << message;
  EXPECT_FALSE(echo.S().WaitForTextOnRow(0, "ready", Millis{100}));
}

TEST(HarnessWaiting, ForTextToGoAndForQuiet) {
  Echo echo({});
  Session& s = echo.S();
  EXPECT_EQ(echo.Key("a"), "61");
  // Makes key_echo overwrite row 1 with "in 2: 62", which is how "in 1:" goes away.
  ASSERT_TRUE(s.SendRaw("b"));
  EXPECT_TRUE(s.WaitForTextGone("in 1:"));
  EXPECT_TRUE(s.WaitQuiet(Millis{100}));
  EXPECT_FALSE(s.WaitForTextGone("ready", Millis{100}));
}

TEST(HarnessWaiting, EndsAtTheDeadlineWhenTheOutputNeverPauses) {
  Session flood({.Argv = {"yes"}});
  // yes writes without end, so 200 ms of silence does not come and the 500 ms deadline has to end
  // the wait.
  const ::testing::AssertionResult quiet =
      flood.WaitQuiet(Millis{200}, Millis{500});
  EXPECT_FALSE(quiet);
  EXPECT_NE(std::string(quiet.message()).find("did not pause"),
            std::string::npos);
  EXPECT_GT(flood.BytesReceived(), 0u);
}

TEST(HarnessProcess, ReportsExitCodesAndReadsOutputToTheEnd) {
  Echo echo({"--mouse", "--mok", "--kitty", "--app"});
  Session& s = echo.S();
  // With both --mok and --kitty on, the kitty form has to win.
  EXPECT_EQ(echo.Key("Ctrl+m"), Hex("\x1b[109;5u"));
  ASSERT_TRUE(s.Type("exit:7"));
  EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::Exited(7));
  EXPECT_TRUE(s.OutputEnded());
  EXPECT_EQ(s.RowText(3), "bye");
  EXPECT_TRUE(s.TermiosRestored());
  EXPECT_TRUE(e2e::SwitchedOff(s.Output(), "\x1b[?1006h", {"\x1b[?1006l"}));
  EXPECT_TRUE(
      e2e::SwitchedOff(s.Output(), "\x1b[>4;1m", {"\x1b[>4;0m", "\x1b[>4m"}));
  EXPECT_TRUE(
      e2e::SwitchedOff(s.Output(), "\x1b[>1u", {"\x1b[<u", "\x1b[<1u"}));
  EXPECT_FALSE(s.Modes().SgrMouse());
  EXPECT_EQ(s.Modes().ModifyOtherKeys(), 0);
  EXPECT_EQ(s.Modes().KittyFlags(), 0);
  EXPECT_FALSE(s.Modes().AppCursor());
  EXPECT_EQ(s.Props().Mouse, e2e::MouseTracking::kNone);
  EXPECT_EQ(s.BytesReceived(), s.Output().size());
  EXPECT_NONFATAL_FAILURE(s.Key("a"), "has ended");
}

TEST(HarnessProcess, OutputLeftInTheTerminalAtExitIsRead) {
  // Far more than the pseudo terminal holds, so most of it is still to be
  // read when the program ends; a busy sanitizer build takes its time.
  Session s({.Argv = {"/bin/sh", "-c", "seq 20000; echo end; exit 3"}});
  EXPECT_EQ(s.WaitForExit(e2e::Millis(30000)), e2e::ExitStatus::Exited(3));
  EXPECT_EQ(s.RowText(23), "end");
}

TEST(HarnessProcess, AKilledProgramLeavesItsModesBehind) {
  Echo echo({"--mouse", "--kitty"});
  Session& s = echo.S();
  // SIGKILL cannot be caught, so key_echo gets no chance to send its switch-off sequences or put
  // the terminal settings back.
  ASSERT_TRUE(s.Signal(SIGKILL));
  EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::KilledBy(SIGKILL));
  const ::testing::AssertionResult restored = s.TermiosRestored();
  EXPECT_FALSE(restored);
  EXPECT_NE(std::string(restored.message()).find("c_lflag"), std::string::npos);
  EXPECT_FALSE(e2e::SwitchedOff(s.Output(), "\x1b[?1006h", {"\x1b[?1006l"}));
  EXPECT_FALSE(e2e::SwitchedOff(s.Output(), "\x1b[>1u", {"\x1b[<u"}));
  EXPECT_TRUE(s.Modes().SgrMouse());
}

// Ignores and blocks signals in the test runner for as long as it lives.
class SignalsHeldBack {
 public:
  // An ignored signal and a blocked one both survive fork and exec, so a program started now would
  // inherit them unless the harness resets them. One signal stands for each kind: SIGTERM ignored,
  // SIGUSR1 blocked.
  SignalsHeldBack() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGTERM, &ignore, &saved_term_);
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR1);
    sigprocmask(SIG_BLOCK, &block, &saved_mask_);
  }
  ~SignalsHeldBack() {
    sigaction(SIGTERM, &saved_term_, nullptr);
    sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
  }

 private:
  struct sigaction saved_term_ {};
  sigset_t saved_mask_{};
};

TEST(HarnessProcess, TheProgramGetsDefaultSignalHandling) {
  // Has to come before the sessions, so that they start while it is in force.
  SignalsHeldBack held;
  for (const int signal : {SIGTERM, SIGUSR1}) {
    SCOPED_TRACE(strsignal(signal));
    Echo echo({});
    ASSERT_TRUE(echo.S().Signal(signal));
    EXPECT_EQ(echo.S().WaitForExit(Millis{2000}),
              e2e::ExitStatus::KilledBy(signal));
  }
}

TEST(HarnessProcess, WaitingForAnExitThatDoesNotComeFailsTheTest) {
  Echo echo({});
  std::optional<e2e::ExitStatus> status;
  EXPECT_NONFATAL_FAILURE(status = echo.S().WaitForExit(Millis{200}),
                          "still runs");
  EXPECT_EQ(status, std::nullopt);
}

TEST(HarnessProcess, TheDestructorKillsAndReapsARunningProgram) {
  pid_t pid = 0;
  {
    Echo echo({});
    pid = echo.S().Pid();
    // Zero or a negative pid would make the kill below address a process group or many processes.
    ASSERT_GT(pid, 0);
  }
  // A zombie would still take signals; a reaped process is gone.
  EXPECT_EQ(kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

TEST(HarnessProcess, AProgramThatCannotStartFailsTheTest) {
  // The constructor starts the program, so the failure has to show up there. The second case names
  // key_echo, which does exist, so that the directory is what fails.
  EXPECT_NONFATAL_FAILURE(Session({.Argv = {"/nonexistent/program"}}),
                          "cannot run /nonexistent/program");
  EXPECT_NONFATAL_FAILURE(
      Session({.Argv = {kKeyEcho}, .WorkDir = "/nonexistent"}),
      "cannot change to /nonexistent");
  EXPECT_NONFATAL_FAILURE(Session({}), "no program");
}

TEST(HarnessProcess, TheProgramGetsItsEnvironmentAndDirectory) {
  // Set in the runner so that the program could inherit them. LINES and COLUMNS have to be dropped
  // unasked, QVN_E2E_GONE because of the nullopt in Env. ${X-none} prints none just for an unset
  // variable, so an empty value would show up too.
  setenv("LINES", "99", 1);
  setenv("COLUMNS", "99", 1);
  setenv("QVN_E2E_GONE", "still here", 1);
  Session s({.Argv = {"/bin/sh", "-c",
                      "echo \"$TERM|$LANG|$LC_ALL\"; "
                      "echo \"${LINES-none}|${COLUMNS-none}\"; "
                      "echo \"$QVN_E2E_SET|${QVN_E2E_GONE-none}\"; pwd"},
             .Env = {{"QVN_E2E_SET", "set"}, {"QVN_E2E_GONE", std::nullopt}},
             .WorkDir = "/tmp"});
  unsetenv("LINES");
  unsetenv("COLUMNS");
  unsetenv("QVN_E2E_GONE");
  EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::Exited(0));
  const std::vector<std::string> rows = s.ScreenRows();
  EXPECT_EQ(std::vector(rows.begin(), rows.begin() + 5),
            (std::vector<std::string>{"xterm-256color|C.UTF-8|C.UTF-8",
                                      "none|none", "set|none", "/tmp", ""}));
}

TEST(HarnessOutputModes, FollowsSequencesSplitAnywhere) {
  struct ModeCase {
    const char* What;
    std::string Output;
    bool AppCursor, AppKeypad, SgrMouse;
    int ModifyOtherKeys, KittyFlags;
  };
  // Pushes of 1 and 3 and then a pop leave 1. ESC [ = 4 ; 2 u adds bits, so 1 becomes 5. ESC [ > 1
  // ; 2 m sets resource 1 and must leave resource 4 at 2. Byte 0x18 cancels the sequence it is in,
  // so the h after it is text. ESC c is split in the literal because c is a hex digit.
  const ModeCase cases[] = {
      {"cursor keys and mouse in one", "\x1b[?1;1006h", true, false, true, 0,
       0},
      {"keypad", "\x1b=", false, true, false, 0, 0},
      {"keypad off again", "\x1b=x\x1b>", false, false, false, 0, 0},
      {"modifyOtherKeys", "\x1b[>4;1m", false, false, false, 1, 0},
      {"modifyOtherKeys off", "\x1b[>4;2m\x1b[>4m", false, false, false, 0, 0},
      {"other modifier resources", "\x1b[>4;2m\x1b[>1;2m", false, false, false,
       2, 0},
      {"kitty push and pop", "\x1b[>1u\x1b[>3u\x1b[<u", false, false, false, 0,
       1},
      {"kitty set", "\x1b[>1u\x1b[=4;2u", false, false, false, 0, 5},
      {"colours and text do not count", "\x1b[1;31mh\x1b(B\x1b]0;t\x07", false,
       false, false, 0, 0},
      {"soft reset", "\x1b[?1h\x1b=\x1b[!p", false, false, false, 0, 0},
      {"full reset",
       "\x1b[?1006h\x1b[>4;1m\x1b[>1u\x1b"
       "c",
       false, false, false, 0, 0},
      {"an aborted sequence", "\x1b[?1\x18h\x1b[?1006h", false, false, true, 0,
       0},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.What);
    e2e::OutputModes modes;
    // One byte at a time splits the sequences at every possible place, so the parser has to keep
    // its state between calls.
    for (const char byte : c.Output)
      modes.Feed({&byte, 1});
    EXPECT_EQ(modes.AppCursor(), c.AppCursor);
    EXPECT_EQ(modes.AppKeypad(), c.AppKeypad);
    EXPECT_EQ(modes.SgrMouse(), c.SgrMouse);
    EXPECT_EQ(modes.ModifyOtherKeys(), c.ModifyOtherKeys);
    EXPECT_EQ(modes.KittyFlags(), c.KittyFlags);
  }
}

// What counts is whether a switch-off follows the last switch-on: off then on is still on, and so
// is on, off, on. A mode that was not switched on at all passes.
TEST(HarnessSwitchedOff, LooksAtTheLastTimeAModeWasSwitchedOn) {
  const std::string on = "\x1b[?1006h";
  const std::string off = "\x1b[?1006l";
  EXPECT_TRUE(e2e::SwitchedOff("", on, {off}));
  EXPECT_TRUE(e2e::SwitchedOff(on + "x" + off, on, {off}));
  EXPECT_FALSE(e2e::SwitchedOff(on, on, {off}));
  EXPECT_FALSE(e2e::SwitchedOff(on + off + on, on, {off}));
  EXPECT_FALSE(e2e::SwitchedOff(off + on, on, {off}));
  EXPECT_TRUE(e2e::SwitchedOff(on + "\x1b[<1u", on, {"\x1b[<u", "\x1b[<1u"}));
}

}  // namespace
