#include "screen_catalog.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string_view>

namespace bench {

namespace {

constexpr std::size_t kRowWidth = 16;
constexpr std::size_t kNameWidth = 12;

}  // namespace

double MillisBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

std::vector<std::string> RowsInNameOrder(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    line.resize(kRowWidth, ' ');
    rows.push_back(std::move(line));
  }
  // A stable sort on the name keeps the first line of each name ahead of
  // its repeats.
  const auto byName = [](const std::string& a, const std::string& b) {
    return std::string_view(a).substr(0, kNameWidth) <
           std::string_view(b).substr(0, kNameWidth);
  };
  std::stable_sort(rows.begin(), rows.end(), byName);
  rows.erase(std::unique(rows.begin(), rows.end(),
                         [](const std::string& a, const std::string& b) {
                           return a.compare(0, kNameWidth, b, 0, kNameWidth) ==
                                  0;
                         }),
             rows.end());
  return rows;
}

std::string FirstLine(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  return line;
}

std::string FocusedRow(const e2e::Session& s) {
  // The focused row is the one whose background differs from that of all
  // the other lines of the window, rows and blank lines alike.
  const int top = 2;
  const int bottom = s.Rows() - 2;
  std::map<std::optional<int>, int> count;
  for (int row = top; row < bottom; ++row)
    ++count[s.CellAt(row, 1).Bg.Index];
  for (int row = top; row < bottom; ++row) {
    if (count.size() < 2 || count[s.CellAt(row, 1).Bg.Index] != 1)
      continue;
    std::string text;
    for (int col = 1; col <= static_cast<int>(kRowWidth); ++col)
      text += s.CellAt(row, col).Text;
    return text;
  }
  return "";
}

std::optional<Clock::time_point> LastOutput(e2e::Session& s,
                                            e2e::Millis quiet,
                                            e2e::Millis timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  Clock::time_point last = Clock::now();
  std::size_t seen = s.BytesReceived();
  // Short quiet waits read whatever has come; the time of the read that
  // brought the last bytes is the time of the last output, to within a
  // millisecond or two.
  while (Clock::now() - last < quiet) {
    if (Clock::now() >= deadline)
      return std::nullopt;
    s.WaitQuiet(e2e::Millis(1), timeout);
    if (s.BytesReceived() != seen) {
      seen = s.BytesReceived();
      last = Clock::now();
    }
    if (s.OutputEnded())
      break;
  }
  return last;
}

ScratchDir::ScratchDir() {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  std::string pattern = (base / "qvn-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr)
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
  if (!path_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
}

}  // namespace bench
