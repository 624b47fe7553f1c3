#include "catalog/catalog_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "generated_file.h"
#include "support/collection_texts.h"
#include "support/faulty_files.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"
#include "tui/objects/counted_str.h"

namespace {

using Rows = std::vector<std::string>;

class CatalogFileTest : public ::testing::Test {
 protected:
  Rows Read(const std::string& bytes) {
    WriteBytes(dir / "CAT.QVN", bytes);
    return TextsOf(*ReadCatalogFile(dir / "CAT.QVN", context));
  }

  // The order of the rows given is free, but their names must differ: unlike the loop in
  // LargeShuffledFilesMatchRowByRowInsertion, nothing here disposes of a row that Insert refuses.
  std::unique_ptr<FileOrderCollection> Collection(const Rows& rows) {
    auto c = std::make_unique<FileOrderCollection>();
    for (const std::string& r : rows)
      c->Insert(c->NewRow(r));
    return c;
  }

  TempDir dir;
  FaultyFiles files;
  RecordingSink sink;
  // Refers to files and sink, so a test can arm a fault or look at messages after this was built.
  // Members are constructed in the order of their declaration, so both must stay above it.
  FileContext context{files, sink, {}};
};

TEST_F(CatalogFileTest, ReadsRowsIntoFileNameOrder) {
  const std::string row300 = "LONG     TXT A01" + std::string(284, '-');
  struct Case {
    const char* name;
    std::string bytes;
    Rows rows;
  };
  const std::vector<Case> cases = {
      {"sorted",
       "NOTES    TXT B07\r\nREADME       A05\r\n",
       {"NOTES    TXT B07", "README       A05"}},
      {"unsorted",
       "README       A05\r\nNOTES    TXT B07\r\nABC      C   A01\r\n",
       {"ABC      C   A01", "NOTES    TXT B07", "README       A05"}},
      {"the first of equal file names wins",
       "README   TXT B01\r\nNOTES    TXT B07\r\nREADME   TXT A05\r\n",
       {"NOTES    TXT B07", "README   TXT B01"}},
      {"a repeat right after its first",
       "A        TXT B01\r\nA        TXT A01\r\n",
       {"A        TXT B01"}},
      {"lower case after capitals, kept as read",
       "notes    txt b07\r\nZ        TXT A01\r\n",
       {"Z        TXT A01", "notes    txt b07"}},
      {"a long line gives its first 255 characters",
       row300 + "\r\nNEXT     TXT A01\r\n",
       {row300.substr(0, 255), "NEXT     TXT A01"}},
      {"text after Ctrl+Z is ignored",
       "B        TXT A01\r\n\x1a"
       "A        TXT A01\r\n",
       {"B        TXT A01"}},
      {"the last line may lack CR LF",
       "B        TXT A01\r\nA        TXT A01",
       {"A        TXT A01", "B        TXT A01"}},
      {"empty lines are skipped",
       "\r\n\r\nB        TXT A01\r\n\r\n",
       {"B        TXT A01"}},
      {"lines of NUL bytes only are skipped as empty lines",
       std::string("\0\0\r\nB        TXT A01\r\n\0\r\n", 25) +
           std::string(300, '\0'),
       {"B        TXT A01"}},
      {"LF-ended lines are rows",
       "B        TXT A01\nA        TXT A01\n",
       {"A        TXT A01", "B        TXT A01"}},
      {"CR-ended and mixed lines are rows",
       "C        TXT A01\rB        TXT A01\nA        TXT A01\r\n",
       {"A        TXT A01", "B        TXT A01", "C        TXT A01"}},
      {"short and odd rows are held as read",
       "B\r\n  x\r\nB        TXT\r\n",
       {"  x", "B", "B        TXT"}},
      {"fields that differ only in trailing NUL bytes are distinct",
       std::string("AB\0\r\nAB\r\nAB\0\0\r\nAB\0 2\r\nAB 2\r\n", 26),
       {"AB", std::string("AB\0", 3), std::string("AB\0\0", 4),
        std::string("AB\0 2", 5), "AB 2"}},
      {"repeats of rows read in order, after the order broke",
       "B        TXT A01\r\nC        TXT A01\r\nA        TXT A01\r\n"
       "C        TXT B02\r\nB        TXT B02\r\nA        TXT B02\r\n",
       {"A        TXT A01", "B        TXT A01", "C        TXT A01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(c.bytes), c.rows);
  }
  EXPECT_TRUE(sink.messages.empty());
}

TEST_F(CatalogFileTest, NotesWhatTheReadLeftOutAndWhatIsNotARow) {
  const std::string a = "A        TXT A01";
  const std::string b = "B        TXT A01";
  const std::string c = "C        TXT A01";
  struct Case {
    const char* name;
    std::string bytes;
    CatalogReadNotes notes;
  };
  const std::vector<Case> cases = {
      {"rows in order, LF-ended", a + "\n" + b + "\n", {}},
      {"lower case, empty lines and a last line without end",
       "\r\na        txt b07\r\n\n" + b, {}},
      {"repeats in order", a + "\r\n" + a + "\r\n" + b + "\r\n", {1}},
      {"repeats out of order",
       c + "\r\n" + a + "\r\n" + c + "\r\n" + a + "\r\n" + b, {2}},
      {"a long line, not a row either",
       a + std::string(300, '-') + "\r\n" + b, {0, 1, false, 0, 1}},
      {"text after Ctrl+Z", a + "\r\n\x1a" + b + "\r\n", {0, 0, true}},
      {"a Ctrl+Z as the last byte", a + "\r\n\x1a", {}},
      {"lines of NUL bytes", std::string("\0\0\r\n", 4) + a, {0, 0, false, 1}},
      {"lines not in row form, in order",
       "A\r\nB        TXT  A01\r\nC   \t    TXT A01\r\n", {0, 0, false, 0, 3}},
      {"lines not in row form, out of order",
       c + "\r\n" + std::string("B\0       TXT A01\r\n", 18) + "A\r\n" + b +
           "\r\n" + c,
       {1, 0, false, 0, 2}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    WriteBytes(dir / "CAT.QVN", k.bytes);
    CatalogReadNotes notes;
    notes.NotRows = 99;
    ReadCatalogFile(dir / "CAT.QVN", context, &notes);
    EXPECT_EQ(notes.RepeatsDropped, k.notes.RepeatsDropped);
    EXPECT_EQ(notes.LinesCut, k.notes.LinesCut);
    EXPECT_EQ(notes.TextAfterCtrlZ, k.notes.TextAfterCtrlZ);
    EXPECT_EQ(notes.NulLinesSkipped, k.notes.NulLinesSkipped);
    EXPECT_EQ(notes.NotRows, k.notes.NotRows);
  }
  EXPECT_TRUE(sink.messages.empty());
}

TEST(DescribeReadNotes, OneSentenceForEachThingNoted) {
  EXPECT_TRUE(DescribeReadNotes({}).empty());
  EXPECT_EQ(DescribeReadNotes({1, 1, false, 1, 1}),
            Rows({"1 repeated file name was dropped",
                  "1 line was cut to 255 characters",
                  "1 line of NUL bytes only left out",
                  "1 line is not in row form"}));
  EXPECT_EQ(DescribeReadNotes({3, 2, true, 0, 5}),
            Rows({"3 repeated file names were dropped",
                  "2 lines were cut to 255 characters",
                  "the text after a Ctrl+Z was ignored",
                  "5 lines are not in row form"}));
  EXPECT_FALSE(CatalogReadNotes({0, 0, false, 0, 5}).LeftOut());
  EXPECT_TRUE(CatalogReadNotes({0, 0, false, 0, 5}).Any());
  EXPECT_TRUE(CatalogReadNotes({0, 0, true}).LeftOut());
}

TEST_F(CatalogFileTest, AMissingFileIsANewCatalogWhatIsNoFileIsRefused) {
  EXPECT_TRUE(TextsOf(*ReadCatalogFile(dir / "MISSING.QVN", context)).empty());
  EXPECT_TRUE(sink.messages.empty());
  ::mkdir((dir / "SUB.QVN").c_str(), 0755);
  // A FIFO with no writer would block a plain open.
  ASSERT_EQ(::mkfifo((dir / "PIPE.QVN").c_str(), 0644), 0);
  const std::pair<std::string, const char*> refused[] = {
      {dir / "SUB.QVN", "Is a directory"},
      {dir / "PIPE.QVN", "Is a named pipe (FIFO)"},
      {"/dev/null", "Is a device"},
  };
  for (const auto& [name, reason] : refused) {
    SCOPED_TRACE(name);
    sink.messages.clear();
    EXPECT_TRUE(TextsOf(*ReadCatalogFile(name, context)).empty());
    EXPECT_EQ(sink.messages,
              Rows{"\x03Open error\r\r\x03" + name + "\r\x03" + reason});
  }
  sink.messages.clear();
  files.Fail(FaultyFiles::kOpen, 1, EACCES);
  WriteBytes(dir / "LOCKED.QVN", "A        TXT A01\r\n");
  EXPECT_TRUE(TextsOf(*ReadCatalogFile(dir / "LOCKED.QVN", context)).empty());
  EXPECT_EQ(sink.messages, Rows{"\x03Open error\r\r\x03" +
                                (dir / "LOCKED.QVN") +
                                "\r\x03Permission denied"});
}

TEST_F(CatalogFileTest, AReadFailureIsReportedAndKeepsTheRowsBeforeIt) {
  // Large enough to take several reads.
  constexpr int kRows = 200000;
  std::string bytes;
  for (int i = 0; i < kRows; ++i) {
    char row[32];
    std::snprintf(row, sizeof row, "F%07d TXT A01\r\n", i);
    bytes += row;
  }
  files.Fail(FaultyFiles::kRead, 2, EIO);
  const Rows rows = Read(bytes);
  EXPECT_GT(rows.size(), 0u);
  EXPECT_LT(rows.size(), static_cast<std::size_t>(kRows));
  EXPECT_EQ(rows.front(), "F0000000 TXT A01");
  EXPECT_EQ(sink.messages, Rows{"\x03"
                                "Error reading file\r\r\x03" +
                                (dir / "CAT.QVN") +
                                "\r\x03Input/output error"});
}

// What reading a generated catalog gave: its rows, or their count when
// there are many, and the messages.
std::string ReadSummary(FileSystem& files, const std::string& name) {
  RecordingSink sink;
  const auto rows = ReadCatalogFile(name, {files, sink, {}});
  std::string summary = std::to_string(rows->Count()) + " rows";
  if (rows->Count() <= 3) {
    for (const std::string& row : TextsOf(*rows))
      summary += " " + row;
  }
  for (const std::string& message : sink.messages)
    summary += "; " + message;
  return summary;
}

// The limit leaves room for the rows a catalog keeps but never for every
// line of the file: the memory of a read follows the rows kept, and a read
// that finds no more memory gives an empty catalog and says why.
TEST(CatalogFileMemory, AReadKeepsWithinTheRowsItKeepsOrSaysMemoryRanOut) {
  if (!kAddressSpaceLimitWorks)
    GTEST_SKIP() << "no address space limit under AddressSanitizer";
  constexpr std::size_t kHeadroom = std::size_t{32} << 20;
  const std::string name = "/generated/CAT.QVN";
  const std::string noMemory =
      "; \x03Not enough memory to read the file\r\r\x03" + name;
  const auto numbered = [](uint64_t n) {
    char row[16];
    std::snprintf(row, sizeof row, "R%011llu\r",
                  static_cast<unsigned long long>(n));
    return std::string(row);
  };
  struct Case {
    const char* name;
    off_t size;
    std::function<std::string(uint64_t)> line;
    std::string summary;
  };
  // The first file has 8388608 lines of two bytes; an 8-byte pointer for each would already take
  // 64 MiB, twice the headroom, so repeats must be dropped during the read. 1 GiB of 13-byte lines
  // gives over 82 million distinct rows, which cannot fit. Counting down from 99999999999 keeps 11
  // digits and puts each line before the previous one.
  const Case cases[] = {
      {"two names repeated far past the limit", off_t{16} << 20,
       [](uint64_t i) { return std::string(i % 2 ? "A\r" : "B\r"); },
       "2 rows A B"},
      {"more distinct rows than fit, in order", off_t{1} << 30, numbered,
       "0 rows" + noMemory},
      {"more distinct rows than fit, out of order", off_t{1} << 30,
       [&](uint64_t i) { return numbered(99999999999 - i); },
       "0 rows" + noMemory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(InChildWithAddressLimit(kHeadroom,
                                      [&] {
                                        GeneratedFile files(name, c.size,
                                                            c.line);
                                        return ReadSummary(files, name);
                                      }),
              c.summary);
  }
}

// Whatever allocation fails in a read, the file is closed, the catalog is
// empty and the failure is told.
TEST(CatalogFileMemory, AnAllocationFailingMidReadIsReported) {
  const std::string name = "/generated/CAT.QVN";
  // The first read fails before there is any row, a later one when rows are already held; both
  // must end in the same empty catalog.
  for (const int failing : {1, 3}) {
    SCOPED_TRACE(failing);
    // Lines are 20 bytes, so 1 MiB holds about 52429 of them. 7919 shares no factor with 70000, so
    // their names are all distinct, and the order first breaks at the tenth line: i = 8 gives
    // ROW163352, i = 9 gives ROW101271.
    GeneratedFile files(name, 1 << 20, [](uint64_t i) {
      return "ROW" + std::to_string(100000 + i * 7919 % 70000) +
             "  TXT A01\r\n";
    });
    files.ExhaustAtRead = failing;
    EXPECT_EQ(ReadSummary(files, name),
              "0 rows; \x03Not enough memory to read the file\r\r\x03" + name);
    EXPECT_EQ(files.Opens, 1);
    EXPECT_EQ(files.Closes, 1);
  }
}

// Large files with repeated names give exactly what inserting their lines
// one by one gives, whether repeats are few or most lines.
TEST_F(CatalogFileTest, LargeShuffledFilesMatchRowByRowInsertion) {
  struct Case {
    const char* name;
    unsigned names;  // the names the lines draw from
    int sortedLead;  // lines in ascending order before the shuffled ones
  };
  const Case cases[] = {
      {"few repeats", 45000, 0},
      {"mostly repeats", 300, 0},
      {"a long sorted run first", 45000, 20000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 random(1);
    std::string bytes;
    FileOrderCollection reference;
    for (int i = 0; i < 50000; ++i) {
      char row[32];
      const unsigned name = i < c.sortedLead
                                ? static_cast<unsigned>(i)
                                : static_cast<unsigned>(random() % c.names);
      // The two letters after the number belong to the file name too, so 300 numbers give at most
      // 1800 full names for 50000 lines.
      std::snprintf(row, sizeof row, "N%06u  %c%c  %c%02u", name,
                    static_cast<int>('A' + random() % 3),
                    static_cast<int>('A' + random() % 2),
                    static_cast<int>('A' + random() % 26),
                    static_cast<unsigned>(random() % 100));
      // Every 1000th line is cut to 5 to 16 characters, so it can end inside any field. The sorted
      // lead is left alone, since it must stay ascending.
      std::string line = row;
      if (i >= c.sortedLead && i % 1000 == 0)
        line.resize(5 + random() % 12);
      // With 300 names the four characters kept are N000 each time, so zero to three NULs make
      // only four such names for some 65 lines; with 45000 they run from N000 to N044.
      if (i >= c.sortedLead && i % 777 == 0) {
        line.resize(4);  // names that differ only in trailing NUL bytes
        line.append(random() % 4, '\0');
      }
      bytes += line + "\r\n";
      char* item = reference.NewRow(line);
      // Insert leaves the count alone when the name is already there, and the row then still
      // belongs to the caller, who must dispose of it.
      const int32_t before = reference.Count();
      reference.Insert(item);
      if (reference.Count() == before)
        reference.DisposeRow(item);
    }
    EXPECT_EQ(Read(bytes), TextsOf(reference));
  }
}

TEST_F(CatalogFileTest, WritesRowsWithCrLfAndReadsThemBack) {
  auto rows = Collection({"README       A05", "NOTES    TXT B07"});
  ASSERT_TRUE(WriteCatalogFile(dir / "OUT.QVN", *rows, context));
  EXPECT_EQ(ReadBytes(dir / "OUT.QVN"),
            "NOTES    TXT B07\r\nREADME       A05\r\n");
  EXPECT_EQ(TextsOf(*ReadCatalogFile(dir / "OUT.QVN", context)),
            TextsOf(*rows));

  FileOrderCollection empty;
  ASSERT_TRUE(WriteCatalogFile(dir / "OUT.QVN", empty, context));
  EXPECT_EQ(ReadBytes(dir / "OUT.QVN"), "");
  EXPECT_TRUE(sink.messages.empty());
}

TEST_F(CatalogFileTest, ALargeCatalogSurvivesShortWrites) {
  Rows many;
  for (int i = 0; i < 40000; ++i) {
    char row[32];
    std::snprintf(row, sizeof row, "R%07d TXT C%02d", i, i % 100);
    many.push_back(row);
  }
  auto rows = Collection(many);
  // 4093 is no multiple of the 18 bytes a row takes with its CR LF, so writes of that size end
  // inside rows and the next must go on from the exact byte.
  files.ShortWrites = 4093;
  ASSERT_TRUE(WriteCatalogFile(dir / "BIG.QVN", *rows, context));
  EXPECT_EQ(TextsOf(*ReadCatalogFile(dir / "BIG.QVN", context)), many);
}

TEST_F(CatalogFileTest, FailedSavesAreReportedAndLeaveTheOldFile) {
  const std::string old = "OLD      TXT A01\r\n";
  auto rows = Collection({"NEW      TXT A01"});
  struct Case {
    const char* name;
    FaultyFiles::Call call;
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"write", FaultyFiles::kWrite, "Write error", "No space left on device"},
      {"flush", FaultyFiles::kFsync, "Write error", "Input/output error"},
      {"close", FaultyFiles::kClose, "Write error", "Input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir / "CAT.QVN", old);
    FaultyFiles failing;
    failing.Fail(c.call, 1, c.call == FaultyFiles::kWrite ? ENOSPC : EIO);
    RecordingSink messages;
    EXPECT_FALSE(
        WriteCatalogFile(dir / "CAT.QVN", *rows, {failing, messages, {}}));
    EXPECT_EQ(ReadBytes(dir / "CAT.QVN"), old);
    EXPECT_EQ(messages.messages,
              Rows{std::string("\x03") + c.text + "\r\r\x03" +
                   (dir / "CAT.QVN") + "\r\x03" + c.reason});
  }
  RecordingSink messages;
  const std::string nowhere = dir / "NO-SUCH-DIR/CAT.QVN";
  EXPECT_FALSE(WriteCatalogFile(nowhere, *rows, {files, messages, {}}));
  EXPECT_EQ(messages.messages, Rows{"\x03Open error\r\r\x03" + nowhere +
                                    "\r\x03No such file or directory"});
  messages.messages.clear();
  ::mkdir((dir / "SUB.QVN").c_str(), 0755);
  EXPECT_FALSE(WriteCatalogFile(dir / "SUB.QVN", *rows, {files, messages, {}}));
  EXPECT_EQ(messages.messages, Rows{"\x03Open error\r\r\x03" +
                                    (dir / "SUB.QVN") + "\r\x03Is a directory"});
}

// The calls a Progress received, stopping the work at the call numbered
// StopAt (1-based; 0 never).
struct ProgressCalls {
  ProgressFunction Function() {
    // The function holds a pointer to this object, which must stay where it is until the read or
    // write has ended. The call is recorded before it is judged, so with StopAt 3 the third call
    // is in Calls and returns false, and with StopAt 0 no call matches.
    return [this](uint64_t done, uint64_t total) {
      Calls.push_back({done, total});
      return static_cast<int>(Calls.size()) != StopAt;
    };
  }
  std::vector<std::pair<uint64_t, uint64_t>> Calls;
  int StopAt = 0;
};

// done rises through each call, but for the calls once all is done (the
// sort of a file read out of order asks again); total stays what it was.
void ExpectRising(const ProgressCalls& progress, uint64_t total) {
  uint64_t last = 0;
  for (const auto& [done, of] : progress.Calls) {
    EXPECT_TRUE(done > last || done == total) << done << " after " << last;
    EXPECT_LE(done, of);
    EXPECT_EQ(of, total);
    last = done;
  }
}

// Gives 18 bytes for any i up to 9999999, the equal length GeneratedFile needs, and ascending
// names thanks to the leading zeros.
std::string NumberedLine(uint64_t i) {
  char line[32];
  std::snprintf(line, sizeof line, "R%07u TXT A01\r\n",
                static_cast<unsigned>(i));
  return line;
}

TEST(CatalogFileProgress, AReadTellsHowFarItHasComeAndCanBeStopped) {
  TempDir dir;
  constexpr off_t kSize = off_t{10} << 20;
  GeneratedFile file(dir / "BIG.QVN", kSize, NumberedLine);
  RecordingSink sink;
  ProgressCalls progress;
  auto rows =
      ReadCatalogFile(dir / "BIG.QVN", {file, sink, {}, progress.Function()});
  // 10485760 bytes are 582542 whole lines and 4 bytes more; those 4, R058, still count as a row.
  EXPECT_EQ(rows->Count(), kSize / 18 + 1) << "the last row cut short";
  ASSERT_GE(progress.Calls.size(), 5u) << "about once a MiB";
  EXPECT_LE(progress.Calls.size(), 20u);
  ExpectRising(progress, kSize);
  EXPECT_EQ(progress.Calls.back().first, static_cast<uint64_t>(kSize));
  EXPECT_TRUE(sink.messages.empty());

  // Stopped, the read gives an empty catalog, says so, and reads no more.
  ProgressCalls stopping;
  stopping.StopAt = 3;
  // The same GeneratedFile can be read again because opening it sets its offset back to 0.
  rows =
      ReadCatalogFile(dir / "BIG.QVN", {file, sink, {}, stopping.Function()});
  EXPECT_EQ(rows->Count(), 0);
  EXPECT_EQ(stopping.Calls.size(), 3u);
  EXPECT_EQ(sink.messages,
            Rows{"\x03Reading cancelled\r\r\x03" + (dir / "BIG.QVN")});
  EXPECT_EQ(file.Closes, file.Opens);
}

// The rows of a file read out of order are sorted once all is read: Esc
// stops that too, asked as soon as it starts and then every 50 ms.
TEST(CatalogFileProgress, TheSortAfterTheReadCanBeStopped) {
  TempDir dir;
  constexpr off_t kSize = off_t{4} << 20;
  GeneratedFile file(dir / "BIG.QVN", kSize, [](uint64_t i) {
    return NumberedLine(i * 7919 % 1000003);
  });
  ProgressCalls read;
  RecordingSink sink;
  ReadCatalogFile(dir / "BIG.QVN", {file, sink, {}, read.Function()});
  ASSERT_GE(read.Calls.size(), 2u);
  // The first call for the whole file is the read's own, the next the
  // sort's.
  std::size_t sorting = 0;
  while (sorting < read.Calls.size() &&
         read.Calls[sorting].first != static_cast<uint64_t>(kSize))
    ++sorting;
  ASSERT_LT(sorting + 1, read.Calls.size()) << "the sort asked nothing";
  ProgressCalls stopping;
  stopping.StopAt = static_cast<int>(sorting) + 2;
  const auto rows =
      ReadCatalogFile(dir / "BIG.QVN", {file, sink, {}, stopping.Function()});
  EXPECT_EQ(rows->Count(), 0);
  EXPECT_EQ(sink.messages,
            Rows{"\x03Reading cancelled\r\r\x03" + (dir / "BIG.QVN")});
  EXPECT_EQ(file.Closes, file.Opens);
}

TEST(CatalogFileProgress, AStoppedWriteLeavesTheOldFileAndNothingBesideIt) {
  auto rows = std::make_unique<FileOrderCollection>();
  constexpr int kRows = 200000;
  for (int i = 0; i < kRows; ++i) {
    std::string line = NumberedLine(static_cast<uint64_t>(i));
    line.resize(line.size() - 2);
    // AtInsert puts the row where it is told, here at the end, so the lines must already come in
    // file name order, as NumberedLine gives them. Rows are held without their CR LF, hence the
    // two characters cut off.
    rows->AtInsert(rows->Count(), rows->NewRow(line));
  }
  const std::string old = "OLD      TXT A01\r\n";
  // The file alone, and with a second hard link, which makes the save
  // rewrite it in place.
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "rewritten in place" : "replaced by rename");
    TempDir dir;
    WriteBytes(dir / "CAT.QVN", old);
    if (linked)
      std::filesystem::create_hard_link(dir / "CAT.QVN", dir / "LINK.QVN");
    const std::vector<std::string> before = FileNamesIn(dir.Path());
    FaultyFiles files;
    RecordingSink sink;
    ProgressCalls progress;
    // A whole save shows that at least five calls come, so stopping at the second falls in the
    // middle of the work. It goes to another file, removed again so that the directory matches its
    // first listing.
    ASSERT_TRUE(WriteCatalogFile(dir / "WHOLE.QVN", *rows,
                                 {files, sink, {}, progress.Function()}));
    ASSERT_GE(progress.Calls.size(), 5u);
    // Progress on a write counts rows, while on a read it counts bytes.
    ExpectRising(progress, kRows);
    std::filesystem::remove(dir / "WHOLE.QVN");

    ProgressCalls stopping;
    stopping.StopAt = 2;
    EXPECT_FALSE(WriteCatalogFile(dir / "CAT.QVN", *rows,
                                  {files, sink, {}, stopping.Function()}));
    EXPECT_EQ(stopping.Calls.size(), 2u);
    EXPECT_EQ(ReadBytes(dir / "CAT.QVN"), old);
    EXPECT_EQ(FileNamesIn(dir.Path()), before);
    // A stopped read does send a message; a stopped write tells its caller only by returning
    // false.
    EXPECT_TRUE(sink.messages.empty()) << "the user stopped it: no message";
  }
}

TEST(FailureMessage, GivesTheReasonAndTheKeptCopyWhenThereAreOnes) {
  EXPECT_EQ(FailureMessage({"Open error", "/d/CAT.QVN", "", ""}),
            "\x03Open error\r\r\x03/d/CAT.QVN");
  EXPECT_EQ(FailureMessage({"Write error", "/d/CAT.QVN",
                            "No space left on device", "/d/.CAT.QVN.old-1"}),
            "\x03Write error\r\r\x03/d/CAT.QVN\r\x03No space left on device"
            "\r\r\x03Old content kept in\r\x03/d/.CAT.QVN.old-1");
}

}  // namespace
