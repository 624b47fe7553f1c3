// Measures how long the catalog program takes from the Open File dialog to
// the first row of a catalog on screen: runs the program in a pseudo
// terminal, opens the dialog with F3, types the catalog's name, and times
// from Enter until the catalog's first row shows.
//
//   qvn-open-time PATH_TO_QUIRVANE CATALOG [RUNS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "screen_catalog.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s QUIRVANE CATALOG [RUNS]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path catalog = std::filesystem::absolute(argv[2]);
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  const std::string firstRow = bench::FirstLine(catalog.string());
  const bench::ScratchDir settings;
  if (settings.Path().empty())
    return 1;

  std::vector<double> millis;
  for (int run = 0; run < runs; ++run) {
    // Each run starts fresh: no desktop restored with the catalog in it.
    std::filesystem::remove(settings.Path() + "/QUIRVANE.SET");
    e2e::Session s(
        e2e::SessionOptions{.Argv = {argv[1]},
                            .Rows = 25,
                            .Cols = 80,
                            .Env = {{"SETTING", settings.Path()}},
                            .WorkDir = catalog.parent_path().string()});
    if (!s.WaitForText("QUIRVANE v1.6") || !s.WaitQuiet(e2e::Millis(200)) ||
        !s.Key("F3") || !s.WaitForText("Open File") ||
        !s.WaitQuiet(e2e::Millis(200)) || !s.Type(catalog.filename().string()))
      return 1;
    if (!s.WaitQuiet(e2e::Millis(200)))
      return 1;
    const auto start = bench::Clock::now();
    if (!s.Key("Enter") || !s.WaitForText(firstRow, e2e::Millis(60000)))
      return 1;
    millis.push_back(bench::MillisBetween(start, bench::Clock::now()));
    s.Key("Alt+x");
    s.WaitForExit(e2e::Millis(60000));
  }
  std::sort(millis.begin(), millis.end());
  std::printf("open to first row: median %.1f ms of %d runs (%.1f .. %.1f)\n",
              millis[millis.size() / 2], runs, millis.front(), millis.back());
  return 0;
}
