// The catalog program as a user meets it in the terminals users run, each
// with its default settings, keys pressed through the X server: xterm,
// rxvt-unicode, st, mlterm, and kitty where it starts (it draws with
// OpenGL, which Xvfb has only through Mesa's software renderer). In each,
// Alt+letter opens its menu, Shift+F6 goes to the window behind, Ctrl+Left
// moves by words in an input line, and Ctrl+M shows map order where the
// terminal tells it from Enter and is Enter where it cannot; Alt+X ends
// the program with status 0 and the catalog saved, and the terminal is the
// shell's again, its modes and its keys alike. In xterm also: the Meta
// setting of a user's resources stays, and SIGTERM gives the terminal back
// too. The emulator of the other end-to-end tests is not a terminal users
// run; these are.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "xterm/terminal_lane.h"

namespace terminal_lane {
namespace {

const std::string kQuirvane = QUIRVANE_PATH;

std::string Row(std::string name, std::string ext, const std::string& map) {
  name.resize(8, ' ');
  ext.resize(3, ' ');
  return name + " " + ext + " " + map;
}

std::string Rows(const std::vector<std::string>& rows) {
  std::string bytes;
  for (const std::string& row : rows)
    bytes += row + "\r\n";
  return bytes;
}

// In file-name order ALPHA comes first, in map order ZETA.
const std::string kAlpha = Row("ALPHA", "TXT", "B07");
const std::string kZeta = Row("ZETA", "TXT", "A01");

std::vector<std::string> Keys(const std::string& names) {
  std::vector<std::string> keys;
  size_t at = 0;
  while (at < names.size()) {
    const size_t end = names.find(' ', at);
    keys.push_back(names.substr(at, end - at));
    if (end == std::string::npos)
      break;
    at = end + 1;
  }
  return keys;
}

// Pressed once the program has ended, in raw mode.
const std::string kKeysAfter = "alt+x ctrl+m";

struct Lane {
  const TerminalProgram* Terminal;
  // Whether Ctrl+M reaches the program as itself (with the reports the
  // program asks for), not as the CR of Enter.
  bool TellsCtrlM;
  // What kKeysAfter sends in the terminal as it was before the program,
  // in a UTF-8 locale: xterm and mlterm set the eighth bit for Alt (x
  // becomes ø), the others send ESC before the key.
  std::string KeysSent;
  // Whether the terminal may fail to start here, skipping the test.
  bool MayNotStart;
};

const Lane kLanes[] = {
    {&kXterm, true, "\xc3\xb8\r", false},
    {&kRxvtUnicode, false, "\x1bx\r", false},
    {&kSt, false, "\x1bx\r", false},
    {&kMlterm, true, "\xc3\xb8\r", false},
    {&kKitty, true, "\x1bx\r", true},
};

struct Catalog {
  std::string Name;
  std::vector<std::string> Rows;
};

class LaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    x_ = std::make_unique<XServer>(dir_.Path());
    if (x_->Display().empty())
      GTEST_SKIP() << "no X server can be started here, so the program is "
                      "not tried in real terminals: "
                   << x_->Problem();
  }

  // The program on the catalogs (the last one in front), in a terminal of
  // its own, once it waits for keys; nothing when the terminal may not
  // start here and did not (the test is skipped then), or when the
  // program did not get that far.
  TerminalRun* Start(const Lane& lane,
                     const std::vector<Catalog>& catalogs,
                     std::vector<std::string> terminalOptions = {}) {
    run_.reset();
    run_dir_ = std::make_unique<TempDir>();
    std::vector<std::string> command = {kQuirvane};
    for (const Catalog& catalog : catalogs) {
      WriteBytes(Path(catalog.Name), Rows(catalog.Rows));
      command.push_back(catalog.Name);
    }
    run_ = std::make_unique<TerminalRun>(
        *x_, *lane.Terminal, run_dir_->Path(),
        RunOptions{.Command = command,
                   .TerminalOptions = std::move(terminalOptions),
                   .Env = {{"SETTING", run_dir_->Path()}}});
    if (lane.MayNotStart) {
      if (::testing::AssertionResult started = run_->Started(); !started) {
        [&] {
          GTEST_SKIP() << lane.Terminal->Name
                       << " does not start here, so the program is not "
                          "tried in it: "
                       << started.message();
        }();
        return nullptr;
      }
    }
    if (::testing::AssertionResult waiting = run_->WaitForProgram(); !waiting) {
      ADD_FAILURE() << waiting.message();
      return nullptr;
    }
    return run_.get();
  }

  // After Alt+X: status 0, the terminal's modes and keys as before, the
  // desktop saved with the window of the catalog in front.
  void ExpectEndedByAltX(const Lane& lane, const std::string& front) {
    const std::optional<Ending> end = run_->Finish(Keys(kKeysAfter));
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->Status, 0);
    EXPECT_EQ(end->SttyAfter, end->SttyBefore);
    EXPECT_EQ(end->KeysAfter, lane.KeysSent);
    EXPECT_NE(ReadBytes(Path("QUIRVANE.SET")).find("/" + front),
              std::string::npos);
  }

  std::string Path(const std::string& name) const { return *run_dir_ / name; }

  TempDir dir_;
  std::unique_ptr<XServer> x_;
  std::unique_ptr<TempDir> run_dir_;
  std::unique_ptr<TerminalRun> run_;
};

class TerminalLane : public LaneTest,
                     public ::testing::WithParamInterface<Lane> {};

// Alt+O M is the Options menu's Map order, Alt+F S the File menu's Save:
// the row Del then deletes is the one first in map order.
TEST_P(TerminalLane, MenusOpenByAltAndTheirLetter) {
  TerminalRun* run = Start(GetParam(), {{"CAT.QVN", {kAlpha, kZeta}}});
  if (run == nullptr)
    return;
  ASSERT_TRUE(run->Press(Keys("alt+o m Delete Return alt+f s alt+x")));
  ExpectEndedByAltX(GetParam(), "CAT.QVN");
  EXPECT_EQ(ReadBytes(Path("CAT.QVN")), Rows({kAlpha}));
}

// Shift+F6 sends the window in front to the back: the one behind it
// takes the Del and the F2, and the others stay as they were. (F6 would
// bring the window at the back to the front instead.)
TEST_P(TerminalLane, ShiftF6GoesToTheWindowBehind) {
  TerminalRun* run =
      Start(GetParam(),
            {{"A.QVN", {kAlpha}}, {"B.QVN", {kAlpha}}, {"C.QVN", {kAlpha}}});
  if (run == nullptr)
    return;
  ASSERT_TRUE(run->Press(Keys("shift+F6 Delete Return F2 alt+x")));
  ExpectEndedByAltX(GetParam(), "B.QVN");
  EXPECT_EQ(ReadBytes(Path("A.QVN")), Rows({kAlpha}));
  EXPECT_EQ(ReadBytes(Path("B.QVN")), "");
  EXPECT_EQ(ReadBytes(Path("C.QVN")), Rows({kAlpha}));
}

// Ins opens the Add dialog; in its name, typed with Shift and without,
// Ctrl+Left goes back to the start of the word, where X goes in; the map
// code after Tab, Enter adds the row, F2 saves it.
TEST_P(TerminalLane, CtrlLeftMovesByWordsInAnInputLine) {
  TerminalRun* run = Start(GetParam(), {{"CAT.QVN", {kAlpha}}});
  if (run == nullptr)
    return;
  ASSERT_TRUE(
      run->Press(Keys("Insert shift+a b shift+c d ctrl+Left x End period t x "
                      "t Tab shift+a 0 1 Return F2 alt+x")));
  ExpectEndedByAltX(GetParam(), "CAT.QVN");
  EXPECT_EQ(ReadBytes(Path("CAT.QVN")),
            Rows({kAlpha, Row("XABCD", "TXT", "A01")}));
}

// Ctrl+M shows map order, as the Options menu's Map order does, where the
// terminal reports it: the row Del then deletes is the one first in map
// order. Where the terminal sends CR for it, it is Enter: the Change
// dialog of the focused row takes the name typed.
TEST_P(TerminalLane, CtrlMShowsMapOrderOrIsEnter) {
  const Lane& lane = GetParam();
  TerminalRun* run = Start(lane, {{"CAT.QVN", {kAlpha, kZeta}}});
  if (run == nullptr)
    return;
  if (lane.TellsCtrlM) {
    ASSERT_TRUE(run->Press(Keys("ctrl+m Delete Return F2 alt+x")));
  } else {
    ASSERT_TRUE(
        run->Press(Keys("ctrl+m shift+b e t a period t x t Return F2 alt+x")));
  }
  ExpectEndedByAltX(lane, "CAT.QVN");
  EXPECT_EQ(ReadBytes(Path("CAT.QVN")),
            lane.TellsCtrlM ? Rows({kAlpha})
                            : Rows({Row("BETA", "TXT", "B07"), kZeta}));
}

INSTANTIATE_TEST_SUITE_P(Terminals,
                         TerminalLane,
                         ::testing::ValuesIn(kLanes),
                         [](const ::testing::TestParamInfo<Lane>& info) {
                           return info.param.Terminal->Name;
                         });

using XtermLane = LaneTest;

// Alt+X ends the program, and so does SIGTERM; either way the terminal's
// modes are as before and its keys send what they sent before: the Meta
// setting the user's resources gave included.
TEST_F(XtermLane, AltXAndSigtermGiveTheTerminalBack) {
  const Lane& xterm = kLanes[0];
  const struct {
    const char* name;
    std::vector<std::string> options;
    bool sigterm;
    int status;
    std::string keysSent;
  } cases[] = {
      {"Alt+X", {}, false, 0, xterm.KeysSent},
      {"Alt+X, metaSendsEscape set by the user",
       {"-xrm", "XTerm*metaSendsEscape: true"},
       false,
       0,
       "\x1bx\r"},
      {"SIGTERM", {}, true, 128 + SIGTERM, xterm.KeysSent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalRun* run = Start(xterm, {{"CAT.QVN", {kAlpha}}}, c.options);
    ASSERT_NE(run, nullptr);
    if (c.sigterm)
      ASSERT_TRUE(run->Signal(SIGTERM));
    else
      ASSERT_TRUE(run->Press({"alt+x"}));
    const std::optional<Ending> end = run->Finish(Keys(kKeysAfter));
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->Status, c.status);
    EXPECT_EQ(end->SttyAfter, end->SttyBefore);
    EXPECT_EQ(end->KeysAfter, c.keysSent);
    EXPECT_EQ(ReadBytes(Path("CAT.QVN")), Rows({kAlpha}));
    // Alt+X saves the desktop, the catalog's window in it, on the way out.
    if (!c.sigterm) {
      EXPECT_NE(ReadBytes(Path("QUIRVANE.SET")).find("/CAT.QVN"),
                std::string::npos);
    }
  }
}

}  // namespace
}  // namespace terminal_lane
