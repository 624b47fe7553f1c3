// qvn-edit-time: how long an edit holds the screen in the real program:
// Add, Change and Delete of one row through their dialogs, the Undo
// (Alt+Backspace) and Redo (Ctrl+Y) of each, and Save (F2), each timed
// from the key that confirms it to the screen showing the result, in a
// pseudo terminal through the end-to-end harness.
//
//   qvn-edit-time QUIRVANE CATALOG [RUNS]
//
// CATALOG is saved over, RUNS times (5 by default); each run adds a row of
// its own, changes its map code, deletes it and saves. The save includes
// its fsync; qvn-load times a save apart from it.
//
// Prints a line an operation:  OP median-ms N max-ms N
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "screen_catalog.h"

namespace {

const e2e::Millis kLong(120000);
const e2e::Millis kSettle(150);

class Timer {
 public:
  void Start() { start_ = bench::Clock::now(); }
  double Stop() const {
    return bench::MillisBetween(start_, bench::Clock::now());
  }

 private:
  bench::Clock::time_point start_;
};

// Opens an entry dialog with `key` and waits until it is drawn.
bool Open(e2e::Session& s, const char* key, const std::string& title) {
  return s.Key(key) && s.WaitForText(title, kLong) && s.WaitQuiet(kSettle);
}

// Presses key and returns the time until `done` holds; negative when it
// did not.
template <typename Done>
double Press(e2e::Session& s, const char* key, Done done) {
  Timer t;
  t.Start();
  if (!s.Key(key) || !done())
    return -1;
  const double ms = t.Stop();
  return s.WaitQuiet(kSettle) ? ms : -1;
}

// Confirms the dialog titled `title` with Enter and returns the time until
// it is gone and `done` holds; a negative time when either did not happen.
template <typename Done>
double Confirm(e2e::Session& s, const std::string& title, Done done) {
  Timer t;
  t.Start();
  if (!s.Key("Enter") || !s.WaitForTextGone(title, kLong) || !done())
    return -1;
  return t.Stop();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: qvn-edit-time QUIRVANE CATALOG [RUNS]\n", stderr);
    return 2;
  }
  const std::filesystem::path catalog =
      std::filesystem::canonical(std::filesystem::absolute(argv[2]));
  const int runs = argc > 3 ? std::clamp(std::atoi(argv[3]), 1, 9) : 5;
  const std::string first = bench::FirstLine(catalog.string());
  const std::string path = catalog.string();

  bench::ScratchDir setting;
  e2e::Session s(e2e::SessionOptions{
      .Argv = {std::filesystem::absolute(argv[1]).string(), path},
      .Env = {{"SETTING", setting.Path()}},
      .WorkDir = catalog.parent_path().string()});
  if (!s.WaitForText(" " + path + " ", kLong) ||
      !s.WaitQuiet(e2e::Millis(300), kLong))
    return 1;

  std::map<std::string, std::vector<double>> millis;
  const auto record = [&](const char* op, double ms) {
    if (ms < 0) {
      std::fprintf(stderr, "qvn-edit-time: %s did not show its result\n%s", op,
                   s.Dump().c_str());
      return false;
    }
    millis[op].push_back(ms);
    return true;
  };
  const auto shows = [&](const std::string& text) {
    return [&s, text] { return s.WaitForText(text, kLong); };
  };
  const auto gone = [&](const std::string& text) {
    return [&s, text] { return s.WaitForTextGone(text, kLong); };
  };
  // Undo and then Redo of the step just made: before is what the screen
  // showed before it, after what it shows after it.
  const auto undoRedo = [&](const std::function<bool()>& before,
                            const std::function<bool()>& after) {
    return record("Undo", Press(s, "Alt+Backspace", before)) &&
           record("Redo", Press(s, "Ctrl+y", after));
  };
  for (int run = 1; run <= runs; ++run) {
    const std::string name = "QQBENCH" + std::to_string(run);
    const std::string added = name + " TXT A01";
    const std::string changed = name + " TXT B02";

    if (!Open(s, "Ins", " Add ") || !s.Type(name + ".txt") || !s.Key("Tab") ||
        !s.Type("a01") || !s.WaitQuiet(kSettle))
      return 1;
    if (!record("Add", Confirm(s, " Add ",
                               [&] { return s.WaitForText(added, kLong); })))
      return 1;
    if (!s.WaitQuiet(kSettle) || !undoRedo(gone(added), shows(added)))
      return 1;

    if (!Open(s, "Enter", " Change ") || !s.Key("Tab") || !s.Key("Ctrl+y") ||
        !s.Type("b02") || !s.WaitQuiet(kSettle))
      return 1;
    if (!record("Change", Confirm(s, " Change ", [&] {
                  return s.WaitForText(changed, kLong);
                })))
      return 1;
    if (!s.WaitQuiet(kSettle) || !undoRedo(shows(added), shows(changed)))
      return 1;

    if (!Open(s, "Del", " Delete "))
      return 1;
    if (!record("Delete", Confirm(s, " Delete ", [&] {
                  return s.WaitForTextGone(changed, kLong);
                })))
      return 1;
    if (!s.WaitForText("<" + path + ">", kLong) || !s.WaitQuiet(kSettle) ||
        !undoRedo(shows(changed), gone(changed)))
      return 1;

    Timer save;
    save.Start();
    if (!s.Key("F2") || !s.WaitForText(" " + path + " ", kLong))
      return 1;
    millis["Save"].push_back(save.Stop());
    if (!s.WaitQuiet(kSettle))
      return 1;
  }
  s.Key("Alt+x");
  if (s.WaitForExit(kLong) != e2e::ExitStatus::Exited(0))
    return 1;
  for (const char* op : {"Add", "Change", "Delete", "Undo", "Redo", "Save"}) {
    std::vector<double>& v = millis[op];
    std::sort(v.begin(), v.end());
    std::printf("%s median-ms %.2f max-ms %.2f\n", op, v[v.size() / 2],
                v.back());
  }
  return 0;
}
