// qvn-key-time: what moving through a catalog costs in the real program,
// and in vim.tiny for the same moves: the time a burst of about 1,000
// presses of a key takes, from the first sent to the last byte of screen
// output they cause, and the bytes written to the terminal per press, run
// in a pseudo terminal through the end-to-end harness.
//
//   qvn-key-time QUIRVANE CATALOG [RUNS]
//   qvn-key-time --vim CATALOG [RUNS]
//
// Down (vim's j) is pressed 1,000 times from the first row. PgDn goes in
// runs of 20 with as many PgUp (Ctrl+F and Ctrl+B), and End in turns with
// Home (G and gg), so that nearly every press scrolls and redraws the
// window on a catalog of any size; these bursts are of 990 and 999
// presses, so that they end on another screen than the one they started
// on, which a program that skips what later keys overwrite still has to
// draw. The time is the median of RUNS bursts (3 by default), given per
// 1,000 presses. The bytes per key are those of the bursts, and those of
// 100 presses each let to finish drawing before the next is sent.
//
// Prints a line a key:  KEY ms-per-1000 N bytes-per-key N paced-bytes N
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "screen_catalog.h"

namespace {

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
  int Presses;
};

// A key as the program under test takes it: the harness's names for
// Quirvane, vim's own keys for vim.
struct Keys {
  bool Vim = false;

  bool Press(e2e::Session& s, const char* key) const {
    if (!Vim)
      return s.Key(key);
    const auto is = [key](const char* name) {
      return std::strcmp(key, name) == 0;
    };
    return s.SendRaw(is("Down")   ? "j"
                     : is("PgDn") ? "\x06"
                     : is("PgUp") ? "\x02"
                     : is("End")  ? "G"
                                  : "gg");
  }
};

// The keys of a burst of `presses`.
std::vector<const char*> Burst(const Motion& m, int presses) {
  std::vector<const char*> keys;
  for (int i = 0; i < presses; ++i)
    keys.push_back(m.Back != nullptr && (i / m.Run) % 2 == 1 ? m.Back : m.Key);
  return keys;
}

// Presses keys, each let to finish drawing.
bool Press(e2e::Session& s,
           const Keys& how,
           const std::vector<const char*>& keys) {
  for (const char* key : keys) {
    if (!how.Press(s, key) || !s.WaitQuiet(kSettle, kLong))
      return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Keys how;
  int arg = 1;
  if (argc > 1 && std::strcmp(argv[1], "--vim") == 0) {
    how.Vim = true;
    ++arg;
  }
  if (argc - arg < (how.Vim ? 1 : 2)) {
    std::fputs(
        "usage: qvn-key-time QUIRVANE CATALOG [RUNS]\n"
        "       qvn-key-time --vim CATALOG [RUNS]\n",
        stderr);
    return 2;
  }
  const std::string program = how.Vim ? "vim.tiny" : argv[arg++];
  const std::filesystem::path catalog = std::filesystem::absolute(argv[arg++]);
  const int runs = argc > arg ? std::max(1, std::atoi(argv[arg])) : 3;
  const std::vector<std::string> rows = bench::RowsInNameOrder(catalog);
  if (rows.size() < 2) {
    std::fputs("qvn-key-time: the catalog needs two rows at least\n", stderr);
    return 1;
  }

  bench::ScratchDir setting;
  e2e::SessionOptions options{.Env = {{"SETTING", setting.Path()}},
                              .WorkDir = catalog.parent_path().string()};
  if (how.Vim)
    options.Argv = {program, "-u", "NONE", "-N", catalog.string()};
  else
    options.Argv = {std::filesystem::absolute(program).string(),
                    catalog.string()};
  e2e::Session s(std::move(options));
  // Quirvane shows the first row in file-name order, vim the file's first.
  if (!s.WaitQuiet(e2e::Millis(1000), kLong))
    return 1;
  // A file with repeated names opens with the box that says they were
  // dropped; Esc closes it, and does nothing in the window (nor in vim).
  if (!s.Key("Esc") || !s.WaitQuiet(e2e::Millis(300), kLong))
    return 1;

  const std::vector<Motion> motions = {
      {"Down", nullptr, 1, 1000},
      {"PgDn", "PgUp", 20, 990},
      {"End", "Home", 1, 999},
  };
  for (const Motion& m : motions) {
    std::vector<double> millis;
    std::vector<double> bytes;
    for (int run = 0; run < runs; ++run) {
      if (!Press(s, how, {"Home"}))
        return 1;
      const std::string before = bench::FocusedRow(s);
      const std::size_t sent = s.BytesReceived();
      const bench::Clock::time_point start = bench::Clock::now();
      for (const char* key : Burst(m, m.Presses)) {
        if (!how.Press(s, key))
          return 1;
      }
      const std::optional<bench::Clock::time_point> end =
          bench::LastOutput(s, kQuiet, kLong);
      if (!end)
        return 1;
      // Quirvane's focus must have moved on: the burst was drawn.
      if (!how.Vim && bench::FocusedRow(s) == before) {
        std::fprintf(stderr,
                     "qvn-key-time: after %d %s the focus is where it "
                     "was\n%s",
                     m.Presses, m.Key, s.Dump().c_str());
        return 1;
      }
      millis.push_back(bench::MillisBetween(start, *end) * 1000 / m.Presses);
      bytes.push_back(static_cast<double>(s.BytesReceived() - sent) /
                      m.Presses);
    }

    if (!Press(s, how, {"Home"}))
      return 1;
    const std::size_t sent = s.BytesReceived();
    for (const char* key : Burst(m, kPacedPresses)) {
      if (!how.Press(s, key) || !s.WaitQuiet(e2e::Millis(20), kLong))
        return 1;
    }
    if (!s.WaitQuiet(e2e::Millis(200), kLong))
      return 1;
    const double paced =
        static_cast<double>(s.BytesReceived() - sent) / kPacedPresses;

    std::sort(millis.begin(), millis.end());
    std::sort(bytes.begin(), bytes.end());
    std::printf("%s ms-per-1000 %.2f bytes-per-key %.1f paced-bytes %.1f\n",
                m.Key, millis[millis.size() / 2], bytes[bytes.size() / 2],
                paced);
  }
  if (how.Vim) {
    s.Key("Esc");
    s.SendRaw(":q!\r");
  } else {
    s.Key("Alt+x");
  }
  return s.WaitForExit(kLong) == e2e::ExitStatus::Exited(0) ? 0 : 1;
}
