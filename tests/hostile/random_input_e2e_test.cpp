// Random keys, text and mouse actions sent to the real program with three
// small catalogs and their map lists open. After each burst the program
// still runs, its screen is whole (the menu bar on the first line, the
// status line on the last, nothing written outside the screen), and it
// still takes input. A Debug build of the program (the ASan build is one)
// checks before and after each edit that a window's file-name order and map
// order hold the same rows, and aborts when they do not, which this test
// then reports with the events that led there.
//
// The input never reaches what would leave the program or reach files
// outside the test's directory: no Alt+X, no Ctrl+Z, no menus (no Alt with
// a menu's letter, no F10, no clicks on the menu bar or the status line)
// and so no DOS shell, Open, Save as or Change dir; F3 is left out too.
// Writes go only to the three catalogs, through F2 and "Save changes?".
// When every window is closed, the program is left and started again.
//
// QVN_RANDOM_EVENTS sets the number of events (default 4000) and
// QVN_RANDOM_SEED the seed (default 1), for longer runs on demand, e.g.
// QVN_RANDOM_EVENTS=100000 QVN_RANDOM_SEED=7 with the test binary
// build-asan/tests/hostile/hostile_random_tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "app/quirvane_session.h"

namespace {

using test::QuirvaneRun;
using test::Row;
using test::Rows;

constexpr int kRows = 25;
constexpr int kCols = 80;

uint64_t FromEnvironment(const char* name, uint64_t fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0')
    return fallback;
  return std::strtoull(value, nullptr, 10);
}

// Keys that do something in a window or a dialog and cannot open a menu,
// a file dialog or a shell, nor end the program.
const char* const kKeys[] = {
    "Up",        "Down",       "Left",       "Right",       "PgUp",
    "PgDn",      "Home",       "End",        "Ctrl+PgUp",   "Ctrl+PgDn",
    "Tab",       "Shift+Tab",  "Enter",      "Backspace",   "Ins",
    "Del",       "Space",      "F1",         "F2",          "F4",
    "F5",        "F6",         "Alt+F3",     "Ctrl+F5",     "Ctrl+F",
    "Ctrl+A",    "Ctrl+N",     "Ctrl+M",     "Ctrl+E",      "Ctrl+Y",
    "Ctrl+Left", "Ctrl+Right", "Shift+Left", "Shift+Right", "Shift+Ins",
    "Shift+Del", "Ctrl+Ins",   "Alt+y",      "Alt+n",       "Alt+c",
    "Alt+a",     "Alt+r",      "Alt+1",      "F7",          "F8",
    "F11",       "F12",        "Alt+Backspace",
};

// What the random text is made of: the characters of catalog rows and
// map codes, and a few a catalog never holds.
const char kCharacters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
    "          ._-*?~!#$%&()+,;=[]{}'\"\\/<>|^`@";
const char* const kWideCharacters[] = {"é", "ß", "Ж", "€", "中"};

class RandomInput {
 public:
  RandomInput(e2e::Session& s, uint64_t seed) : s_(&s), random_(seed) {}

  // The program started again.
  void Use(e2e::Session& s) { s_ = &s; }

  // Sends one event; false when the program could not take it.
  bool Event() {
    const int kind = Pick(100);
    if (kind < 45) {
      const char* key = kKeys[Pick(std::size(kKeys))];
      Log(key);
      return s_->Key(key);
    }
    if (kind < 75)
      return Type();
    return Mouse();
  }
  // Esc only ever ends a burst: anything sent right after it would read
  // as an Alt combination, Alt+X and Alt+F among them.
  bool Esc() {
    Log("Esc");
    return s_->Key("Esc");
  }
  // The last events sent, oldest first, one a line.
  std::string Recent() const {
    std::string text;
    for (const std::string& event : recent_)
      text += event + "\n";
    return text;
  }
  int Pick(size_t n) {
    return static_cast<int>(
        std::uniform_int_distribution<size_t>(0, n - 1)(random_));
  }

 private:
  bool Type() {
    std::string text;
    const int length = 1 + Pick(4);
    for (int i = 0; i < length; ++i) {
      if (Pick(20) == 0)
        text += kWideCharacters[Pick(std::size(kWideCharacters))];
      else
        text += kCharacters[Pick(sizeof kCharacters - 1)];
    }
    Log("type \"" + text + "\"");
    return s_->Type(text);
  }
  void Log(std::string event) {
    if (recent_.size() == kRecent)
      recent_.pop_front();
    recent_.push_back(std::move(event));
  }
  bool Mouse() {
    // Between the menu bar and the status line.
    const int row = 1 + Pick(kRows - 2);
    const int col = Pick(kCols);
    const e2e::Button button =
        Pick(8) == 0 ? e2e::Button::kRight : e2e::Button::kLeft;
    const int action = Pick(10);
    const std::string at = std::to_string(row) + "," + std::to_string(col) +
                           (button == e2e::Button::kRight ? " right" : "");
    Log((action < 5   ? "click "
         : action < 6 ? "double click "
         : action < 8 ? "wheel "
                      : "drag from ") +
        at);
    if (action < 5)
      return s_->Click(button, row, col);
    if (action < 6)
      return s_->DoubleClick(button, row, col);
    if (action < 8)
      return s_->Scroll(Pick(2) == 0 ? e2e::Wheel::kUp : e2e::Wheel::kDown, row,
                        col);
    if (s_->Props().Mouse == e2e::MouseTracking::kClick ||
        s_->Props().Mouse == e2e::MouseTracking::kNone)
      return s_->Click(button, row, col);
    // A drag of a few steps, as a window's title or corner is dragged.
    bool ok = s_->MousePress(button, row, col);
    int r = row, c = col;
    for (int step = Pick(5); ok && step >= 0; --step) {
      r = std::clamp(r + Pick(5) - 2, 1, kRows - 2);
      c = std::clamp(c + Pick(9) - 4, 0, kCols - 1);
      ok = s_->MouseDrag(button, r, c);
    }
    return ok && s_->MouseRelease(button, r, c);
  }

  static constexpr size_t kRecent = 200;

  e2e::Session* s_;
  std::mt19937_64 random_;
  std::deque<std::string> recent_;
};

// Every place the program moved the cursor to in output, 1-based as sent;
// each must lie within the screen.
::testing::AssertionResult MovesInsideTheScreen(const std::string& output) {
  static const std::regex kMove("\x1b\\[([0-9]+);([0-9]+)H");
  for (auto it = std::sregex_iterator(output.begin(), output.end(), kMove);
       it != std::sregex_iterator(); ++it) {
    const int row = std::stoi((*it)[1]);
    const int col = std::stoi((*it)[2]);
    if (row < 1 || row > kRows || col < 1 || col > kCols)
      return ::testing::AssertionFailure()
             << "the cursor sent to row " << row << ", column " << col;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult Whole(const e2e::Session& s) {
  if (s.OutputEnded())
    return ::testing::AssertionFailure() << "the program ended";
  const e2e::CursorInfo cursor = s.Cursor();
  if (cursor.Row < 0 || cursor.Row >= kRows || cursor.Col < 0 ||
      cursor.Col >= kCols)
    return ::testing::AssertionFailure() << "the cursor is off the screen";
  if (s.RowText(0).find(test::kMenuBarLabel) == std::string::npos)
    return ::testing::AssertionFailure() << "the menu bar is not on line 1";
  if (s.RowText(kRows - 1).find("Alt+X Exit") == std::string::npos)
    return ::testing::AssertionFailure()
           << "the status line is not on the last line";
  return ::testing::AssertionSuccess();
}

// Whether a corner of a frame or a close box shows on the desktop: a
// window dragged partly off the screen may hide some of them, not all.
bool AnyWindowShows(const e2e::Session& s) {
  for (int row = 1; row < s.Rows() - 1; ++row) {
    const std::string text = s.RowText(row);
    for (const char* mark : {"┌", "╔", "┐", "╗", "└", "╚", "┘", "╝", "[■]"}) {
      if (text.find(mark) != std::string::npos)
        return true;
    }
  }
  return false;
}

const char* const kCatalogs[] = {"ALPHA", "BRAVO", "CHARLIE"};

void WriteCatalogs(const QuirvaneRun& run) {
  run.Write("ALPHA.QVN",
            Rows({Row("ZETA", "TXT", "A01"), Row("ALPHA", "TXT", "B07"),
                  Row("MIKE", "DOC", "A01"), Row("OSCAR", "", "C3"),
                  Row("KILO", "BAS", "B07")}));
  run.Write("ALPHA.MAP",
            Rows({"A01 Top drawer", "B07 Attic", "C3  Shelf", "D99 Cellar"}));
  run.Write("BRAVO.QVN",
            Rows({Row("README", "TXT", "X1"), Row("SETUP", "EXE", "X1"),
                  Row("GAME", "COM", "Y22")}));
  run.Write("BRAVO.MAP", Rows({"X1  Box one", "Y22 Box two"}));
  run.Write("CHARLIE.QVN", Rows({Row("A", "B", "C")}));
  run.Write("CHARLIE.MAP", Rows({"C   Only"}));
}

// The catalogs hold rows that are not in row form, which the opening of
// each tells in a box (until the random input saves them otherwise); the
// boxes are answered.
std::unique_ptr<e2e::Session> StartWithCatalogs(const QuirvaneRun& run) {
  auto s = run.Start({kCatalogs[0], kCatalogs[1], kCatalogs[2]}, kRows, kCols,
                     {{"SHELL", "/bin/false"}});
  for (int box = 0;
       box < 3 && test::Where(*s, "not in row form").first >= 0; ++box) {
    EXPECT_TRUE(s->Key("Enter"));
    EXPECT_TRUE(s->WaitQuiet(e2e::Millis(100)));
  }
  return s;
}

// Leaves the program, giving up the changes; the boxes left open go first.
void Leave(e2e::Session& s) {
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(s.Key("Esc"));
    ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));
  }
  ASSERT_TRUE(s.Key("Alt+x"));
  for (int box = 0; box < 10; ++box) {
    ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));
    if (s.OutputEnded())
      break;
    if (test::Where(s, "Save changes?").first >= 0) {
      ASSERT_TRUE(s.Key("n"));
    }
  }
  EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::Exited(0));
}

TEST(RandomInput, TheProgramStaysWholeThroughEveryBurst) {
  const uint64_t events = FromEnvironment("QVN_RANDOM_EVENTS", 4000);
  const uint64_t seed = FromEnvironment("QVN_RANDOM_SEED", 1);
  RecordProperty("seed", std::to_string(seed));
  QuirvaneRun run;
  WriteCatalogs(run);
  std::unique_ptr<e2e::Session> s = StartWithCatalogs(run);
  ASSERT_EQ(test::WindowCorners(*s).size(), 3u) << s->Dump();
  RandomInput input(*s, seed);
  size_t checked = s->Output().size();
  int restarts = 0;
  uint64_t sent = 0;
  while (sent < events) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", after event " +
                 std::to_string(sent) + ", " + std::to_string(restarts) +
                 " restarts");
    const int burst = 10 + input.Pick(60);
    for (int i = 0; i < burst && sent < events; ++i, ++sent)
      ASSERT_TRUE(input.Event()) << s->Output().substr(checked);
    if (input.Pick(3) == 0) {
      ASSERT_TRUE(input.Esc());
    }
    ASSERT_TRUE(s->WaitQuiet(e2e::Millis(100)));
    ASSERT_TRUE(Whole(*s)) << s->Dump() << "\n"
                           << s->Output().substr(checked)
                           << "\nthe last events:\n"
                           << input.Recent();
    ASSERT_TRUE(MovesInsideTheScreen(s->Output().substr(checked)))
        << s->Dump() << "\nthe last events:\n"
        << input.Recent();
    checked = s->Output().size();
    if (!AnyWindowShows(*s)) {
      // Every window is closed: a fresh start opens the three again.
      SCOPED_TRACE("the last events:\n" + input.Recent());
      Leave(*s);
      s = StartWithCatalogs(run);
      input.Use(*s);
      checked = s->Output().size();
      ++restarts;
    }
  }
  RecordProperty("restarts", restarts);
  Leave(*s);
}

}  // namespace
