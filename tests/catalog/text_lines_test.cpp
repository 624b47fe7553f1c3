#include "catalog/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_paths.h"
#include "support/faulty_files.h"
#include "support/temp_dir.h"

namespace {

struct ReadOutcome {
  std::vector<std::string> lines;
  bool failed = false;
};

ReadOutcome ReadLines(FileSystem& files, const std::string& path) {
  ReadOutcome out;
  off_t size = 0;
  const int fd = OpenRegularFile(files, path, size);
  if (fd < 0)
    return out;
  LineReader reader(files, fd, size);
  std::string_view line;
  LineReader::Result result;
  while ((result = reader.Next(line)) == LineReader::Result::Line) {
    out.lines.emplace_back(line);
  }
  out.failed = result == LineReader::Result::Error;
  files.Close(fd);
  return out;
}

using Lines = std::vector<std::string>;

TEST(LineReader, FollowsTheLineRulesWhateverTheReadSizes) {
  const std::string longLine(300, 'x');
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  };
  const std::vector<Case> cases = {
      {"CR LF ends lines", "AB\r\nCD\r\n", {"AB", "CD"}},
      {"last line without end", "AB\r\nCD", {"AB", "CD"}},
      {"CR alone ends a line", "AB\rCD\r", {"AB", "CD"}},
      {"LF not after CR belongs to the line", "A\nB\r\nC\n", {"A\nB", "C\n"}},
      {"only the first LF after CR is skipped", "A\r\n\nB\r\n", {"A", "\nB"}},
      {"CR CR LF gives an empty line", "A\r\r\nB", {"A", "", "B"}},
      {"Ctrl+Z ends the file",
       "AB\r\nC\x1a"
       "D\r\nEF\r\n",
       {"AB", "C"}},
      {"Ctrl+Z at a line start", "AB\r\n\x1aXY", {"AB"}},
      {"NUL and high bytes are characters",
       std::string("A\0B\xb0\xff\r\n", 7),
       {std::string("A\0B\xb0\xff", 5)}},
      {"long line cut to 255, the next read whole",
       longLine + "\r\nNEXT\r\n",
       {std::string(255, 'x'), "NEXT"}},
      {"no line end at all", std::string(1000, 'y'), {std::string(255, 'y')}},
      {"empty file", "", {}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    for (const std::size_t chunk :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
          std::size_t{0}}) {
      SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(chunk));
      WriteBytes(dir / "f", c.bytes);
      FaultyFiles files;
      files.ShortReads = chunk;
      const ReadOutcome out = ReadLines(files, dir / "f");
      EXPECT_FALSE(out.failed);
      EXPECT_EQ(out.lines, c.lines);
    }
  }
}

TEST(LineReader, AReadFailureEndsTheLinesWithAnError) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; i < 20000; ++i)
    bytes += "LINE\r\n";
  WriteBytes(dir / "f", bytes);
  FaultyFiles files;
  files.Fail(FaultyFiles::kRead, 2, EIO);
  const ReadOutcome out = ReadLines(files, dir / "f");
  EXPECT_TRUE(out.failed);
  EXPECT_FALSE(out.lines.empty());
  EXPECT_LT(out.lines.size(), 20000u);
}

}  // namespace
