#include "catalog/catalog_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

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

  std::unique_ptr<FileOrderCollection> Collection(const Rows& rows) {
    auto c = std::make_unique<FileOrderCollection>();
    for (const std::string& r : rows)
      c->Insert(c->NewRow(r));
    return c;
  }

  TempDir dir;
  FaultyFiles files;
  RecordingSink sink;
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
      {"LF-only lines read as one row",
       "B        TXT A01\nA        TXT A01\n",
       {"B        TXT A01\nA        TXT A01\n"}},
      {"short and odd rows are held as read",
       "B\r\n  x\r\nB        TXT\r\n",
       {"  x", "B", "B        TXT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(c.bytes), c.rows);
  }
  EXPECT_TRUE(sink.messages.empty());
}

TEST_F(CatalogFileTest, WhatCannotBeOpenedGivesAnEmptyCatalogSilently) {
  EXPECT_TRUE(TextsOf(*ReadCatalogFile(dir / "MISSING.QVN", context)).empty());
  ::mkdir((dir / "SUB.QVN").c_str(), 0755);
  EXPECT_TRUE(TextsOf(*ReadCatalogFile(dir / "SUB.QVN", context)).empty());
  // A FIFO with no writer would block a plain open.
  ASSERT_EQ(::mkfifo((dir / "PIPE.QVN").c_str(), 0644), 0);
  EXPECT_TRUE(TextsOf(*ReadCatalogFile(dir / "PIPE.QVN", context)).empty());
  EXPECT_TRUE(TextsOf(*ReadCatalogFile("/dev/null", context)).empty());
  EXPECT_TRUE(sink.messages.empty());
}

TEST_F(CatalogFileTest, AReadFailureIsReportedAndKeepsTheRowsBeforeIt) {
  std::string bytes;
  for (int i = 0; i < 10000; ++i) {
    char row[32];
    std::snprintf(row, sizeof row, "F%07d TXT A01\r\n", i);
    bytes += row;
  }
  files.Fail(FaultyFiles::kRead, 2, EIO);
  const Rows rows = Read(bytes);
  EXPECT_GT(rows.size(), 0u);
  EXPECT_LT(rows.size(), 10000u);
  EXPECT_EQ(rows.front(), "F0000000 TXT A01");
  EXPECT_EQ(sink.messages, Rows{"\x03"
                                "Error reading file\r\r\x03" +
                                (dir / "CAT.QVN")});
}

// A large shuffled file with repeated names gives exactly what inserting
// its lines one by one gives.
TEST_F(CatalogFileTest, ALargeShuffledFileMatchesRowByRowInsertion) {
  std::mt19937 random(1);
  std::string bytes;
  FileOrderCollection reference;
  for (int i = 0; i < 50000; ++i) {
    char row[32];
    std::snprintf(row, sizeof row, "N%06u  %c%c  %c%02u",
                  static_cast<unsigned>(random() % 45000),
                  static_cast<int>('A' + random() % 3),
                  static_cast<int>('A' + random() % 2),
                  static_cast<int>('A' + random() % 26),
                  static_cast<unsigned>(random() % 100));
    std::string line = row;
    if (i % 1000 == 0)
      line.resize(5 + random() % 12);
    bytes += line + "\r\n";
    char* item = reference.NewRow(line);
    const int32_t before = reference.Count();
    reference.Insert(item);
    if (reference.Count() == before)
      reference.DisposeRow(item);
  }
  const Rows rows = Read(bytes);
  EXPECT_GT(rows.size(), 32767u);
  EXPECT_EQ(rows, TextsOf(reference));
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
  };
  const Case cases[] = {
      {"write", FaultyFiles::kWrite, "Write error"},
      {"flush", FaultyFiles::kFsync, "Write error"},
      {"close", FaultyFiles::kClose, "Write error"},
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
    EXPECT_EQ(messages.messages, Rows{std::string("\x03") + c.text +
                                      "\r\r\x03" + (dir / "CAT.QVN")});
  }
  RecordingSink messages;
  const std::string nowhere = dir / "NO-SUCH-DIR/CAT.QVN";
  EXPECT_FALSE(WriteCatalogFile(nowhere, *rows, {files, messages, {}}));
  EXPECT_EQ(messages.messages, Rows{"\x03Open error\r\r\x03" + nowhere});
}

TEST(FailureMessage, NamesTheKeptCopyWhenThereIsOne) {
  EXPECT_EQ(FailureMessage({"Write error", "/d/CAT.QVN", "/d/.CAT.QVN.old-1"}),
            "\x03Write error\r\r\x03/d/CAT.QVN\r\r\x03Old content kept in\r\x03"
            "/d/.CAT.QVN.old-1");
}

}  // namespace
