// Keys typed ahead in the real program: a burst of keys sent in one write
// is handled before the screen is shown, and leaves the screen exactly as
// the same keys sent one at a time, each drawn before the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/quirvane_session.h"
#include "e2e/harness.h"
#include "support/temp_dir.h"

namespace {

using e2e::Millis;
using e2e::Session;
using test::FocusedRow;
using test::QuirvaneRun;
using test::Row;

constexpr int kRows = 250;

// "F007", the name of row 7; the map codes go round three maps.
std::string NumberedRow(int i) {
  char name[8];
  std::snprintf(name, sizeof name, "F%03d", i);
  const char* const maps[] = {"A01", "B07", "C12"};
  return Row(name, i % 2 == 0 ? "TXT" : "DOC", maps[i % 3]);
}

std::string Catalog() {
  std::string bytes;
  for (int i = 0; i < kRows; ++i)
    bytes += NumberedRow(i) + "\r\n";
  return bytes;
}

// Moves down that scroll the window and back up by less than its height,
// so that which row is on top depends on every key before; a Find dialog
// typed into; Find again by key; the map order and back; and Find again
// from the menu, which the map order turns off until Idle turns it on
// again: keys for the window, a dialog and a menu, each a modal loop of
// its own. The last moves start from where the menu's Find again went.
const std::vector<std::string> kKeys = {
    "Down", "Down",   "Down",   "Down",   "Down", "Down",  "Down", "Down",
    "Down", "Down",   "Down",   "Down",   "Up",   "Up",    "Up",   "PgDn",
    "PgDn", "Up",     "Up",     "End",    "PgUp", "Up",    "Home", "Down",
    "Down", "Down",   "Down",   "Ctrl+f", "F",    "1",     "5",    "Enter",
    "Down", "Down",   "Ctrl+a", "Ctrl+m", "Down", "Down",  "Down", "PgDn",
    "Up",   "Ctrl+n", "Home",   "Alt+s",  "Down", "Enter", "Up",   "Up",
    "Up",   "Down",
};

// The bytes of keys as Session::Key sends them, all in one piece.
std::string Burst(const Session& s, const std::vector<std::string>& keys) {
  const e2e::OutputModes& m = s.Modes();
  const e2e::KeyReports reports =
      (m.KittyFlags() & 1) != 0 ? e2e::KeyReports::kKitty
      : m.ModifyOtherKeys() > 0 ? e2e::KeyReports::kModifyOtherKeys
                                : e2e::KeyReports::kPlain;
  std::string bytes;
  for (const std::string& key : keys) {
    const e2e::EncodedKey encoded =
        e2e::EncodeKey(key, {m.AppCursor(), m.AppKeypad(), reports});
    EXPECT_TRUE(encoded.Ok) << encoded.Error;
    bytes += encoded.Bytes;
  }
  return bytes;
}

std::string Colour(const e2e::Color& c) {
  if (c.IsDefault)
    return "d";
  if (c.Index)
    return std::to_string(*c.Index);
  char rgb[8];
  std::snprintf(rgb, sizeof rgb, "#%02x%02x%02x", c.R, c.G, c.B);
  return rgb;
}

// The screen in full: each row's text, then each row's looks as runs of
// cells alike (foreground/background, bold, underline, reverse, and how
// many), then the cursor where it shows.
std::vector<std::string> Picture(const Session& s) {
  std::vector<std::string> lines = s.ScreenRows();
  for (int row = 0; row < s.Rows(); ++row) {
    std::string looks;
    std::string last;
    int run = 0;
    for (int col = 0; col <= s.Cols(); ++col) {
      std::string look;
      if (col < s.Cols()) {
        const e2e::Cell c = s.CellAt(row, col);
        look = Colour(c.Fg) + "/" + Colour(c.Bg) + (c.Bold ? "b" : "") +
               (c.Underline ? "u" : "") + (c.Reverse ? "r" : "");
      }
      if (look == last) {
        ++run;
        continue;
      }
      if (run > 0)
        looks += last + "x" + std::to_string(run) + " ";
      last = look;
      run = 1;
    }
    lines.push_back(looks);
  }
  // Where a hidden cursor was left shows nowhere.
  const e2e::CursorInfo cursor = s.Cursor();
  lines.push_back(cursor.Visible ? "cursor at " + std::to_string(cursor.Row) +
                                       "," + std::to_string(cursor.Col)
                                 : "cursor hidden");
  return lines;
}

// Which lines of two pictures differ, each shown both ways.
::testing::AssertionResult SamePicture(const std::vector<std::string>& shown,
                                       const std::vector<std::string>& want) {
  if (shown == want)
    return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  for (size_t i = 0; i < std::max(shown.size(), want.size()); ++i) {
    const std::string a = i < shown.size() ? shown[i] : "(none)";
    const std::string b = i < want.size() ? want[i] : "(none)";
    if (a != b)
      failure << "line " << i << ":\n  burst:      " << a
              << "\n  one by one: " << b << "\n";
  }
  return failure;
}

TEST(TypeAhead, ABurstOfKeysEndsOnTheScreenOfTheKeysOneByOne) {
  QuirvaneRun run;
  run.Write("CAT.QVN", Catalog());
  run.Write("CAT.MAP",
            "A01 Harbour and old town\r\nB07 Northern hills\r\n"
            "C12 Coast road\r\n");
  // Each session keeps its desktop apart, so that both start alike.
  const TempDir pacedSetting;
  const TempDir burstSetting;

  auto paced = run.Start({"CAT"}, 25, 80, {{"SETTING", pacedSetting.Path()}});
  ASSERT_TRUE(paced->WaitForTextOnRow(2, NumberedRow(0)));
  const std::size_t pacedStart = paced->BytesReceived();
  for (const std::string& key : kKeys) {
    ASSERT_TRUE(paced->Key(key));
    ASSERT_TRUE(paced->WaitQuiet(Millis(100)));
  }
  const std::size_t pacedBytes = paced->BytesReceived() - pacedStart;
  // The keys went where they were meant to: the menu's Find again found
  // F150 from the top, and the last moves went up three rows and down one.
  ASSERT_EQ(FocusedRow(*paced), NumberedRow(148)) << paced->Dump();
  const std::vector<std::string> expected = Picture(*paced);
  test::Quit(*paced);

  auto burst = run.Start({"CAT"}, 25, 80, {{"SETTING", burstSetting.Path()}});
  ASSERT_TRUE(burst->WaitForTextOnRow(2, NumberedRow(0)));
  const std::size_t burstStart = burst->BytesReceived();
  ASSERT_TRUE(burst->SendRaw(Burst(*burst, kKeys)));
  // However slow the machine, the screen gets there in the end.
  const auto deadline = std::chrono::steady_clock::now() + Millis(30000);
  while (Picture(*burst) != expected &&
         std::chrono::steady_clock::now() < deadline)
    ASSERT_TRUE(burst->WaitQuiet(Millis(100), Millis(30000)));
  EXPECT_TRUE(SamePicture(Picture(*burst), expected));
  // Drawn once, not once a key: far less is written.
  EXPECT_LT(burst->BytesReceived() - burstStart, pacedBytes / 4);
  test::Quit(*burst);
}

}  // namespace
