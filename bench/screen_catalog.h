// What the screen benchmarks share: a catalog's rows in the order the
// program lists them, the catalog window's focused row, and the moment a
// program's output last changed, each read through the end-to-end harness.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace bench {

using Clock = std::chrono::steady_clock;

double MillisBetween(Clock::time_point from, Clock::time_point to);

// The rows of a catalog file as the program lists them in file-name order:
// the first line of each file name (the first 12 columns) kept, the others
// dropped, as loading does, and sorted by that name. Each row is the line's
// first 16 characters, as the catalog window shows it.
std::vector<std::string> RowsInNameOrder(const std::string& path);

// The first line of a file, without its line end.
std::string FirstLine(const std::string& path);

// The first 16 columns of the catalog window's focused row, the one line
// of the window drawn on its own background, or "" when none is.
std::string FocusedRow(const e2e::Session& s);

// Reads the program's output until it has been quiet for `quiet`, and
// returns when its last byte came in: the time a burst of keys took is
// then free of the quiet wait itself. Returns nullopt when the output did
// not pause within `timeout`.
std::optional<Clock::time_point> LastOutput(e2e::Session& s,
                                            e2e::Millis quiet,
                                            e2e::Millis timeout);

// A fresh empty directory for the program's settings, removed with the
// object, so that no saved desktop is restored from an earlier run.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace bench
