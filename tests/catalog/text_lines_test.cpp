#include "catalog/text_lines.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog/catalog_collections.h"
#include "catalog/catalog_file.h"
#include "catalog/row_load.h"
#include "platform/file_paths.h"
#include "support/faulty_files.h"
#include "support/temp_dir.h"

namespace {

struct ReadOutcome {
  std::vector<std::string> lines;
  // True only when the reader stopped with Error; a failed open leaves it false and the lines
  // empty.
  bool failed = false;
};

using Lines = std::vector<std::string>;

// The lines that hold text, as the readers of catalogs and map lists walk
// them.
ReadOutcome WalkLines(FileSystem& files, const std::string& path) {
  ReadOutcome out;
  off_t size = 0;
  const int fd = OpenRegularFile(files, path, size);
  if (fd < 0)
    return out;
  const std::atomic<bool> stop = false;
  int error = 0;
  out.failed = !ForEachLineOfFile(
      files, fd, size, stop,
      [&](std::string_view line) { out.lines.emplace_back(line); }, {},
      error);
  files.Close(fd);
  return out;
}

TEST(FileLines, FollowLineRulesWhateverTheReadSizes) {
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
      {"LF alone ends a line", "AB\nCD\n", {"AB", "CD"}},
      {"mixed line ends", "A\nB\r\nC\rD", {"A", "B", "C", "D"}},
      {"LF after LF gives an empty line, skipped", "A\n\nB", {"A", "B"}},
      {"only the first LF after CR is skipped", "A\r\n\nB\r\n", {"A", "B"}},
      {"LF CR gives an empty line, skipped", "A\n\rB", {"A", "B"}},
      {"CR CR LF gives an empty line, skipped", "A\r\r\nB", {"A", "B"}},
      {"lines of NUL bytes only are skipped",
       std::string("A\r\n\0\0\r\nB", 8), {"A", "B"}},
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
      const ReadOutcome out = WalkLines(files, dir / "f");
      EXPECT_FALSE(out.failed);
      EXPECT_EQ(out.lines, c.lines);
    }
  }
}

// What a read of a catalog leaves out of the lines.
TEST(FileLines, TheLoadTellsWhatItLeftOut) {
  struct Case {
    const char* name;
    std::string bytes;
    uint64_t cut;
    bool afterCtrlZ;
  };
  const std::string longLine(300, 'x');
  const std::vector<Case> cases = {
      {"a file read whole", "AB\r\nCD\nEF", 0, false},
      {"a line of exactly 255", std::string(255, 'a') + "\n", 0, false},
      {"two long lines, one with no end", longLine + "\n" + longLine, 2, false},
      {"a long line ended by LF", longLine + "\nB\n", 1, false},
      {"text after Ctrl+Z", "AB\r\n\x1a" "CD\r\n", 0, true},
      {"Ctrl+Z as the last byte", "AB\r\n\x1a", 0, false},
  };
  TempDir dir;
  for (const Case& c : cases) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{0}}) {
      SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(chunk));
      WriteBytes(dir / "f", c.bytes);
      FaultyFiles files;
      files.ShortReads = chunk;
      off_t size = 0;
      const int fd = OpenRegularFile(files, dir / "f", size);
      ASSERT_GE(fd, 0);
      ReadProgress reading(files, {}, static_cast<uint64_t>(size));
      FileOrderCollection rows;
      CatalogReadNotes notes;
      int error = 0;
      EXPECT_TRUE(LoadRows(reading, fd, size, rows, notes, error));
      files.Close(fd);
      EXPECT_EQ(notes.LinesCut, c.cut);
      EXPECT_EQ(notes.TextAfterCtrlZ, c.afterCtrlZ);
    }
  }
}

TEST(FileLines, AReadFailureEndsTheLinesWithAnError) {
  TempDir dir;
  // Large enough to take several reads.
  constexpr std::size_t kLines = 400000;
  std::string bytes;
  for (std::size_t i = 0; i < kLines; ++i)
    bytes += "LINE\r\n";
  WriteBytes(dir / "f", bytes);
  FaultyFiles files;
  files.Fail(FaultyFiles::kRead, 2, EIO);
  const ReadOutcome out = WalkLines(files, dir / "f");
  EXPECT_TRUE(out.failed);
  EXPECT_FALSE(out.lines.empty());
  EXPECT_LT(out.lines.size(), kLines);
}

// The bytes a read asks the system for.
class CountingFiles : public FileSystem {
 public:
  ssize_t Read(int fd, void* buffer, std::size_t size) override {
    const ssize_t n = FileSystem::Read(fd, buffer, size);
    // Counts what was delivered, not what was requested; 0 at the end and -1 on failure add
    // nothing.
    if (n > 0)
      bytesRead += n;
    return n;
  }
  off_t bytesRead = 0;
};

// A sparse file of size bytes holding the pieces (offset, bytes), holes
// elsewhere; false when it cannot be made.
bool WriteSparse(const std::string& path,
                 off_t size,
                 const std::vector<std::pair<off_t, std::string>>& pieces) {
  // The cases reuse one path, so truncating removes the data of the case before.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0)
    return false;
  // Extending the empty file writes no data; what no piece fills later stays a hole.
  bool ok = ::ftruncate(fd, size) == 0;
  for (const auto& [offset, bytes] : pieces) {
    ok = ok && ::pwrite(fd, bytes.data(), bytes.size(), offset) ==
                   static_cast<ssize_t>(bytes.size());
  }
  // The close comes first so that it also happens after a failed write.
  return ::close(fd) == 0 && ok;
}

// The holes of a sparse file read as the NUL bytes they stand for, lines
// running into them, through them and out of them as in the same bytes
// written whole; but the holes are not read.
TEST(FileLines, HolesOfASparseFileReadAsNulBytesWithoutBeingRead) {
  constexpr off_t kMiB = off_t{1} << 20;
  struct Case {
    const char* name;
    off_t size;
    std::vector<std::pair<off_t, std::string>> pieces;
  };
  const Case cases[] = {
      {"a hole between lines",
       2 * kMiB,
       {{0, "AB\r\n"}, {kMiB, "CD\r\nEF\r\n"}}},
      {"a hole in the middle of a line",
       2 * kMiB,
       {{0, "AB"}, {kMiB, "C\r\n"}}},
      {"a hole first", 2 * kMiB, {{kMiB, "\r\nCD\r\n"}}},
      {"a hole last", 2 * kMiB, {{0, "AB\r\nC"}}},
      {"a hole after a CR", 2 * kMiB, {{4095, "\r"}, {kMiB, "\nX\r\n"}}},
      {"only a hole", 2 * kMiB, {}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteSparse(dir / "sparse", c.size, c.pieces));
    std::string whole(static_cast<std::size_t>(c.size), '\0');
    for (const auto& [offset, bytes] : c.pieces)
      whole.replace(static_cast<std::size_t>(offset), bytes.size(), bytes);
    WriteBytes(dir / "whole", whole);

    CountingFiles sparse;
    const ReadOutcome fromSparse = WalkLines(sparse, dir / "sparse");
    FileSystem plain;
    const ReadOutcome fromWhole = WalkLines(plain, dir / "whole");
    EXPECT_FALSE(fromSparse.failed);
    EXPECT_EQ(fromSparse.lines, fromWhole.lines);

    // Where the file system keeps no holes, everything is read.
    const int fd = ::open((dir / "sparse").c_str(), O_RDONLY);
    const bool holes = ::lseek(fd, 0, SEEK_HOLE) < c.size;
    ::close(fd);
    if (holes) {
      EXPECT_LE(sparse.bytesRead, kMiB / 2);
    }
  }
}

}  // namespace
