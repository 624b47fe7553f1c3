// qvn-gen: writes a made-up catalog file to load in the benchmarks.
//
//   qvn-gen N OUT [--sorted|--shuffled] [--seed S]
//
// N rows of 16 characters (name part, extension, map code), each ended by
// CR LF. --shuffled, the default, writes them in random order, and about
// one row in a hundred repeats the file-name field of a row before it under
// another map code, as a catalog put together by other means may: loading
// keeps the first. --sorted writes N distinct rows in ascending order of
// their file-name fields, which is how the program saves a catalog; it
// never saves a file name twice, so a sorted file has no repeats. The same
// N, order and seed (1 by default) always give the same file.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "synthetic_rows.h"

namespace {

constexpr std::size_t kLineWidth = kRowWidth + 2;
constexpr std::size_t kLinesPerWrite = 1 << 16;

// Collects lines and writes them in large pieces.
class LineOutput {
 public:
  explicit LineOutput(std::FILE* file) : file_(file), buffer_(kLinesPerWrite * kLineWidth) {}

  void Put(uint64_t key, uint32_t mapCode) {
    if (used_ == buffer_.size()) Flush();
    char* line = buffer_.data() + used_;
    FormatRow(key, mapCode, line);
    line[kRowWidth] = '\r';
    line[kRowWidth + 1] = '\n';
    used_ += kLineWidth;
  }

  // False when any write so far has failed.
  bool Flush() {
    if (ok_ && used_ > 0) ok_ = std::fwrite(buffer_.data(), 1, used_, file_) == used_;
    used_ = 0;
    return ok_;
  }

 private:
  std::FILE* file_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  bool ok_ = true;
};

void WriteShuffled(uint32_t rows, RowRandom& random, LineOutput& out) {
  DistinctKeys distinct(rows);
  // The rows written so far that are no repeats, for the repeats to copy.
  std::vector<uint64_t> keys;
  std::vector<uint16_t> codes;
  keys.reserve(rows);
  codes.reserve(rows);
  for (uint32_t i = 0; i < rows; ++i) {
    if (!keys.empty() && random.Below(100) == 0) {
      const uint32_t earlier = random.Below(static_cast<uint32_t>(keys.size()));
      const uint32_t other =
          (codes[earlier] + 1 + random.Below(kMapCodeCount - 1)) % kMapCodeCount;
      out.Put(keys[earlier], other);
      continue;
    }
    // Keys come out of DistinctKeys in random order, so no shuffle is needed.
    const uint64_t key = distinct.Next(random);
    const auto code = static_cast<uint16_t>(random.Below(kMapCodeCount));
    keys.push_back(key);
    codes.push_back(code);
    out.Put(key, code);
  }
}

void WriteSorted(uint32_t rows, RowRandom& random, LineOutput& out) {
  std::vector<uint64_t> keys(rows);
  {
    DistinctKeys distinct(rows);
    for (uint64_t& key : keys) key = distinct.Next(random);
  }
  std::sort(keys.begin(), keys.end());
  for (const uint64_t key : keys) out.Put(key, random.Below(kMapCodeCount));
}

bool ParseNumber(std::string_view text, uint64_t& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc() && stop == end;
}

int Usage() {
  std::fputs("usage: qvn-gen N OUT [--sorted|--shuffled] [--seed S]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> positional;
  bool sorted = false;
  uint64_t seed = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--sorted") {
      sorted = true;
    } else if (arg == "--shuffled") {
      sorted = false;
    } else if (arg == "--seed") {
      if (++i == argc || !ParseNumber(argv[i], seed)) return Usage();
    } else if (arg.starts_with("--")) {
      return Usage();
    } else {
      positional.push_back(arg);
    }
  }
  uint64_t rows = 0;
  // Collections index their items with 32-bit integers.
  if (positional.size() != 2 || !ParseNumber(positional[0], rows) ||
      rows > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
    return Usage();
  }

  const std::string outName(positional[1]);
  std::FILE* file = std::fopen(outName.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "qvn-gen: %s: %s\n", outName.c_str(), std::strerror(errno));
    return 1;
  }
  RowRandom random(seed);
  LineOutput out(file);
  if (sorted) {
    WriteSorted(static_cast<uint32_t>(rows), random, out);
  } else {
    WriteShuffled(static_cast<uint32_t>(rows), random, out);
  }
  const bool written = out.Flush();
  const int savedErrno = errno;
  if (std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "qvn-gen: %s: %s\n", outName.c_str(),
                 std::strerror(written ? errno : savedErrno));
    return 1;
  }
  return 0;
}
