// qvn-key-time: what moving through a catalog costs in the real program:
// the time 1,000 presses of a key take, from the first sent to the last
// byte of screen output they cause, and the bytes written to the terminal
// per press, run in a pseudo terminal through the end-to-end harness.
//
//   qvn-key-time QUIRVANE CATALOG [RUNS]
//
// Down is pressed 1,000 times from the first row (999 of them move on a
// catalog of 1,000 rows). PgDn goes in runs of 20 with as many PgUp, and
// End in turns with Home, so that nearly every press scrolls and redraws
// the window on a catalog of any size (the first PgDn or PgUp of a run
// only moves the focus to the window's other edge); these bursts end on
// the first row where they started. The time is the median of RUNS bursts
// (3 by default).
// The bytes per key are those of the bursts, where the program may skip
// drawing what later keys overwrite, and those of 100 presses each let to
// finish drawing before the next is sent.
//
// Prints a line a key:  KEY ms-per-1000 N bytes-per-key N paced-bytes N
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "screen_catalog.h"

namespace {

constexpr int kPresses = 1000;
constexpr int kPacedPresses = 100;
const e2e::Millis kQuiet(500);
const e2e::Millis kSettle(200);
const e2e::Millis kLong(120000);

struct Motion {
  const char* Key;
  // Pressed Run times after each Run presses of Key, so that Key moves
  // again; null: Key alone.
  const char* Back;
  int Run;
};

// The keys of a burst of `presses`, for Session::Key.
std::vector<const char*> Burst(const Motion& m, int presses) {
  std::vector<const char*> keys;
  for (int i = 0; i < presses; ++i)
    keys.push_back(m.Back != nullptr && (i / m.Run) % 2 == 1 ? m.Back : m.Key);
  return keys;
}

// Presses keys, each let to finish drawing, and returns the focused row.
std::optional<std::string> Press(e2e::Session& s,
                                 const std::vector<const char*>& keys) {
  for (const char* key : keys) {
    if (!s.Key(key) || !s.WaitQuiet(kSettle, kLong))
      return std::nullopt;
  }
  return bench::FocusedRow(s);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: qvn-key-time QUIRVANE CATALOG [RUNS]\n", stderr);
    return 2;
  }
  const std::filesystem::path catalog = std::filesystem::absolute(argv[2]);
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  const std::vector<std::string> rows = bench::RowsInNameOrder(catalog);
  if (rows.size() < 2) {
    std::fputs("qvn-key-time: the catalog needs two rows at least\n", stderr);
    return 1;
  }

  bench::ScratchDir setting;
  e2e::Session s(e2e::SessionOptions{
      .Argv = {std::filesystem::absolute(argv[1]).string(), catalog.string()},
      .Env = {{"SETTING", setting.Path()}},
      .WorkDir = catalog.parent_path().string()});
  if (!s.WaitForText(rows.front(), kLong) ||
      !s.WaitQuiet(e2e::Millis(300), kLong))
    return 1;
  // A file with repeated names opens with the box that says they were
  // dropped; Esc closes it, and does nothing in the window.
  if (!s.Key("Esc") || !s.WaitQuiet(e2e::Millis(300), kLong))
    return 1;

  const std::vector<Motion> motions = {
      {"Down", nullptr, kPresses},
      {"PgDn", "PgUp", 20},
      {"End", "Home", 1},
  };

  for (const Motion& m : motions) {
    // Where the bursts end: Down 1,000 rows down, the others where they
    // started, on the first row.
    const std::vector<const char*> setup = {"Home"};
    const std::string& first = rows.front();
    const std::string& expected =
        m.Back != nullptr
            ? first
            : rows[std::min<std::size_t>(kPresses, rows.size() - 1)];
    std::vector<double> millis;
    std::vector<double> bytes;
    for (int run = 0; run < runs; ++run) {
      if (Press(s, setup) != first)
        return 1;
      const std::vector<const char*> keys = Burst(m, kPresses);
      const std::size_t before = s.BytesReceived();
      const bench::Clock::time_point start = bench::Clock::now();
      for (const char* key : keys) {
        if (!s.Key(key))
          return 1;
      }
      const std::optional<bench::Clock::time_point> end =
          bench::LastOutput(s, kQuiet, kLong);
      if (!end)
        return 1;
      if (bench::FocusedRow(s) != expected) {
        std::fprintf(stderr,
                     "qvn-key-time: after %d %s the focus is on "
                     "\"%s\", not \"%s\"\n%s",
                     kPresses, m.Key, bench::FocusedRow(s).c_str(),
                     expected.c_str(), s.Dump().c_str());
        return 1;
      }
      millis.push_back(bench::MillisBetween(start, *end));
      bytes.push_back(static_cast<double>(s.BytesReceived() - before) /
                      kPresses);
    }

    if (Press(s, setup) != first)
      return 1;
    const std::size_t before = s.BytesReceived();
    for (const char* key : Burst(m, kPacedPresses)) {
      if (!s.Key(key) || !s.WaitQuiet(e2e::Millis(20), kLong))
        return 1;
    }
    if (!s.WaitQuiet(e2e::Millis(200), kLong))
      return 1;
    const double paced =
        static_cast<double>(s.BytesReceived() - before) / kPacedPresses;

    std::sort(millis.begin(), millis.end());
    std::sort(bytes.begin(), bytes.end());
    std::printf("%s ms-per-1000 %.2f bytes-per-key %.1f paced-bytes %.1f\n",
                m.Key, millis[millis.size() / 2], bytes[bytes.size() / 2],
                paced);
  }
  s.Key("Alt+x");
  return s.WaitForExit(kLong) == e2e::ExitStatus::Exited(0) ? 0 : 1;
}
