#include "catalog/row_load.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "catalog/catalog_collections.h"
#include "catalog/text_lines.h"
#include "support/collection_texts.h"
#include "support/temp_dir.h"
#include "tui/objects/counted_str.h"

namespace {

using Texts = std::vector<std::string>;

// What the load must give: the lines inserted one by one, the first of
// equal file-name fields kept, lines of no text left out.
Texts Inserted(const std::string& bytes) {
  FileOrderCollection rows;
  ForEachLineIn(bytes.data(), bytes.size(), [&](const char* text,
                                               std::size_t length) {
    const std::string_view line(text, std::min<std::size_t>(length, 255));
    if (!HoldsText(line))
      return;
    char* row = rows.NewRow(line);
    const int32_t before = rows.Count();
    rows.Insert(row);
    if (rows.Count() == before)
      rows.DisposeRow(row);
  });
  return TextsOf(rows);
}

struct Loaded {
  Texts Rows;
  CatalogReadNotes Notes;
};

Loaded Load(const std::string& path, const RowLoadOptions& options) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  struct stat info {};
  ::fstat(fd, &info);
  ReadProgress files(SystemFiles(), {}, static_cast<uint64_t>(info.st_size));
  FileOrderCollection rows;
  Loaded loaded;
  int error = 0;
  EXPECT_TRUE(LoadRows(files, fd, info.st_size, rows, loaded.Notes, error,
                       options));
  ::close(fd);
  loaded.Rows = TextsOf(rows);
  return loaded;
}

std::string Row(unsigned name, char map) {
  char row[32];
  std::snprintf(row, sizeof row, "N%07u TXT %c01", name, map);
  return row;
}

// Catalog files of every shape, and lines of every kind, over chunks of a
// few bytes to a few MiB, on one thread and on several: each load gives
// the rows of inserting the lines one by one.
TEST(LoadRows, GivesWhatInsertingTheLinesOneByOneGives) {
  std::mt19937 random(7);
  struct Shape {
    const char* name;
    std::string bytes;
  };
  std::vector<Shape> shapes;
  const auto lines = [&](int count, auto nameOf, const char* end = "\r\n") {
    std::string bytes;
    for (int i = 0; i < count; ++i)
      bytes += Row(nameOf(i), static_cast<char>('A' + i % 3)) + end;
    return bytes;
  };
  shapes.push_back({"sorted", lines(20000, [](int i) { return i; })});
  shapes.push_back({"reversed", lines(20000, [](int i) { return 20000 - i; })});
  shapes.push_back(
      {"shuffled", lines(20000, [&](int) { return random() % 15000; })});
  shapes.push_back({"all repeats", lines(20000, [](int) { return 5; })});
  shapes.push_back({"one row", Row(1, 'A')});
  shapes.push_back({"empty", ""});
  shapes.push_back({"LF and CR ends",
                    lines(3000, [&](int) { return random() % 2000; }, "\n") +
                        lines(3000, [&](int) { return random() % 2000; }, "\r")});
  std::string odd;
  for (int i = 0; i < 4000; ++i) {
    const unsigned name = random() % 3000;
    switch (i % 7) {
      case 0:  // longer than a row, cut
        odd += Row(name, 'B') + std::string(300 + random() % 700, 'x');
        break;
      case 1:  // short, and differing only in trailing NUL bytes
        odd += std::string("AB") + std::string(random() % 3, '\0');
        break;
      case 2:  // NUL bytes only
        odd += std::string(1 + random() % 400, '\0');
        break;
      default:
        odd += Row(name, 'C');
    }
    odd += i % 5 == 0 ? "\r\n\r\n" : "\n";
  }
  shapes.push_back({"cut, short and empty lines", odd});
  // Two look for repeats between chunks, and merge them, as soon as the
  // chunks hold more than a few KiB; the last two pack the rows anew as
  // they are merged, as a large catalog's are, giving back the chunks'
  // memory meanwhile.
  const RowLoadOptions options[] = {
      {1, 7},          {1, 1000},       {4, 300},
      {4, 64 << 10},   {3, 0},          {0, 0},
      {1, 2000, 4096}, {4, 700, 4096},  {1, 8 << 10, 0, 1},
      {4, 32 << 10, 0, 1}};
  TempDir dir;
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    WriteBytes(dir / "CAT.QVN", shape.bytes);
    const Texts expected = Inserted(shape.bytes);
    for (const RowLoadOptions& o : options) {
      SCOPED_TRACE(std::to_string(o.Threads) + " threads, chunks of " +
                   std::to_string(o.ChunkBytes) + ", merged from " +
                   std::to_string(o.CompactBytes) + ", packed from " +
                   std::to_string(o.PackFrom));
      const Loaded loaded = Load(dir / "CAT.QVN", o);
      EXPECT_EQ(loaded.Rows, expected);
      uint64_t withText = 0;
      uint64_t cut = 0;
      uint64_t nul = 0;
      ForEachLineIn(shape.bytes.data(), shape.bytes.size(),
                    [&](const char* text, std::size_t length) {
                      const bool holds = HoldsText(
                          {text, std::min<std::size_t>(length, 255)});
                      withText += holds ? 1 : 0;
                      cut += holds && length > 255 ? 1 : 0;
                      nul += holds ? 0 : 1;
                    });
      EXPECT_EQ(loaded.Notes.RepeatsDropped, withText - expected.size());
      EXPECT_EQ(loaded.Notes.LinesCut, cut);
      EXPECT_EQ(loaded.Notes.NulLinesSkipped, nul);
    }
  }
}

// The rows a window shows first are the first and the last of the whole
// load, as the whole load has them.
TEST(SelectFirstRows, PicksTheRowsAtBothEndsOfTheOrder) {
  std::mt19937 random(3);
  struct Shape {
    const char* name;
    int lines;
    std::function<unsigned(int)> nameOf;
  };
  const Shape shapes[] = {
      {"sorted", 5000, [](int i) { return i; }},
      {"reversed", 5000, [](int i) { return 5000 - i; }},
      {"shuffled with repeats", 5000, [&](int) { return random() % 3000; }},
      {"fewer rows than asked for", 30, [](int i) { return i % 20; }},
  };
  TempDir dir;
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    std::string bytes;
    for (int i = 0; i < shape.lines; ++i)
      bytes += Row(shape.nameOf(i), static_cast<char>('A' + i % 26)) + "\r\n";
    WriteBytes(dir / "CAT.QVN", bytes);
    const Texts all = Inserted(bytes);
    const std::size_t count = std::min<std::size_t>(100, all.size());
    const int fd = ::open((dir / "CAT.QVN").c_str(), O_RDONLY);
    FirstRows first;
    const std::atomic<bool> stop = false;
    ASSERT_TRUE(SelectFirstRows(SystemFiles(), fd,
                                static_cast<off_t>(bytes.size()), 100, stop,
                                first));
    ::close(fd);
    EXPECT_EQ(first.Head, Texts(all.begin(), all.begin() + count));
    EXPECT_EQ(first.Tail, Texts(all.end() - count, all.end()));
  }
}

}  // namespace

namespace {

// Rows packed anew as they are merged in several parts, the runs' memory
// given back behind the parts done while later parts still read theirs:
// the same rows as when they stay where the chunks left them.
TEST(LoadRows, RowsPackedAnewInPartsAreTheRowsMerged) {
  std::mt19937 random(17);
  std::string bytes;
  for (int i = 0; i < 300000; ++i)
    bytes += Row(random() % 250000, static_cast<char>('A' + i % 26)) + "\r\n";
  TempDir dir;
  WriteBytes(dir / "CAT.QVN", bytes);
  const Loaded kept = Load(dir / "CAT.QVN", {4, 128 << 10, 0, ~std::size_t{0}});
  const Loaded packed = Load(dir / "CAT.QVN", {4, 128 << 10, 0, 1});
  EXPECT_EQ(packed.Rows, kept.Rows);
  EXPECT_EQ(packed.Notes.RepeatsDropped, kept.Notes.RepeatsDropped);
  EXPECT_GT(kept.Rows.size(), 150000u);
}

}  // namespace
