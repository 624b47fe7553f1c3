#include "catalog/map_list_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/collection_texts.h"
#include "support/faulty_files.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"
#include "tui/objects/counted_str.h"

namespace {

using Lines = std::vector<std::string>;

TEST(MapListFileName, CutsThePathAtItsFirstFullStop) {
  const std::pair<const char*, const char*> cases[] = {
      {"/data/CAT.QVN", "/data/CAT.MAP"},
      {"/data/WORK.1/CAT.QVN", "/data/WORK.MAP"},
      {"/data/CATALOG", "/data/CATALOG.MAP"},
      {"CAT.QVN", "CAT.MAP"},
  };
  for (const auto& [catalog, map] : cases)
    EXPECT_EQ(MapListFileName(catalog), map);
  // Paths are never cut to a length: a cut path names another file.
  const std::string deep = "/" + std::string(120, 'd') + "/CAT.QVN";
  EXPECT_EQ(MapListFileName(deep), "/" + std::string(120, 'd') + "/CAT.MAP");
}

class MapListFileTest : public ::testing::Test {
 protected:
  std::unique_ptr<MapList> Read(const std::string& catalog) {
    return ReadMapListFile(dir / catalog, context);
  }

  TempDir dir;
  FaultyFiles files;
  RecordingSink sink;
  FileContext context{files, sink, {}};
};

TEST_F(MapListFileTest, ReadsLinesSortedByCodeTheFirstOfEachCodeKept) {
  WriteBytes(dir / "CAT.MAP",
             "B07 Harbour district\r\nA05 Old town\r\nB07 Second harbour\r\n"
             "b07 harbour\r\nC01\r\n\r\nD02 \r\n");
  const auto list = Read("CAT.QVN");
  EXPECT_EQ(TextsOf(*list), (Lines{"A05 Old town", "B07 Harbour district",
                                   "C01", "D02 ", "b07 harbour"}));
  const std::pair<const char*, const char*> lookups[] = {
      {"B07", "Harbour district"},
      {"A05", "Old town"},
      {"C01", ""},
      {"D02", ""},
      {"b07", "harbour"},
      {"Z99", ""},
      {"", ""},
      {"B07XYZ", "Harbour district"},
  };
  for (const auto& [code, description] : lookups) {
    SCOPED_TRACE(code);
    EXPECT_EQ(MapDescription(*list, code), description);
  }
  EXPECT_TRUE(sink.messages.empty());
}

TEST_F(MapListFileTest, NoMapListIsAnEmptyListWithoutMessage) {
  const auto list = Read("CAT.QVN");
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(MapDescription(*list, "B07"), "");
  ::mkdir((dir / "DIR.MAP").c_str(), 0755);
  EXPECT_EQ(Read("DIR.QVN")->Count(), 0);
  EXPECT_TRUE(sink.messages.empty());
}

TEST_F(MapListFileTest, FallsBackToANameDifferingOnlyInCase) {
  WriteBytes(dir / "cat.map", "A01 lower\r\n");
  EXPECT_EQ(TextsOf(*Read("cat.qvn")), Lines{"A01 lower"});
  WriteBytes(dir / "cat.MAP", "A01 exact\r\n");
  EXPECT_EQ(TextsOf(*Read("cat.qvn")), Lines{"A01 exact"});
  EXPECT_EQ(Read("dog.qvn")->Count(), 0);
}

TEST_F(MapListFileTest, ALongLineIsCutAndTheNextReadWhole) {
  WriteBytes(dir / "CAT.MAP",
             "A01 " + std::string(100000, 'x') + "\r\nB02 next\r\n");
  const auto list = Read("CAT.QVN");
  EXPECT_EQ(MapDescription(*list, "A01"), std::string(251, 'x'));
  EXPECT_EQ(MapDescription(*list, "B02"), "next");
}

TEST_F(MapListFileTest, AReadFailureNamesTheMapListAndKeepsEarlierLines) {
  std::string bytes;
  for (int i = 0; i < 100; ++i)
    bytes += "A" + std::to_string(10 + i % 90) + " x\r\n";
  bytes += std::string(100000, 'y');
  WriteBytes(dir / "CAT.MAP", bytes);
  files.Fail(FaultyFiles::kRead, 2, EIO);
  const auto list = Read("CAT.QVN");
  EXPECT_EQ(list->Count(), 90);
  EXPECT_EQ(sink.messages, Lines{"\x03"
                                 "Error reading file\r\r\x03" +
                                 (dir / "CAT.MAP")});
}

}  // namespace
