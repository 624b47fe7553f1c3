#include "catalog/map_list_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "generated_file.h"
#include "support/collection_texts.h"
#include "support/faulty_files.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"
#include "tui/objects/counted_str.h"

namespace {

using Lines = std::vector<std::string>;

TEST(MapListFileName, CutsTheFileNameAtItsFirstFullStop) {
  const std::pair<const char*, const char*> cases[] = {
      {"/data/CAT.QVN", "/data/CAT.MAP"},
      {"/data/WORK.1/CAT.QVN", "/data/WORK.1/CAT.MAP"},
      {"/home/u/.local/share/CAT.QVN", "/home/u/.local/share/CAT.MAP"},
      {"/data/v1.0/CATALOG", "/data/v1.0/CATALOG.MAP"},
      {"/data/CAT.OLD.QVN", "/data/CAT.MAP"},
      {"/data/.hidden.QVN", "/data/.MAP"},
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
  // Takes the name of the catalog, not of the list. The path of dir must hold no full stop, or the
  // list would be looked for under a path cut inside it.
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
             "b07 harbour\r\nC01\r\n\r\nD02 \r\n" +
                 std::string(300, '\0'));
  const auto list = Read("CAT.QVN");
  // Codes are compared as they are, so b07 is another code than B07 and sorts after the capitals.
  EXPECT_EQ(TextsOf(*list), (Lines{"A05 Old town", "B07 Harbour district",
                                   "C01", "D02 ", "b07 harbour"}));
  // A lookup uses the first three characters, so B07XYZ finds B07. A code that is not listed gives
  // the same empty text as one without a description.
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
  // The name looked for first is cat.MAP; cat.map is taken only while that one does not exist.
  EXPECT_EQ(TextsOf(*Read("cat.qvn")), Lines{"A01 lower"});
  WriteBytes(dir / "cat.MAP", "A01 exact\r\n");
  EXPECT_EQ(TextsOf(*Read("cat.qvn")), Lines{"A01 exact"});
  EXPECT_EQ(Read("dog.qvn")->Count(), 0);
}

TEST_F(MapListFileTest, ALongLineIsCutAndTheNextReadWhole) {
  WriteBytes(dir / "CAT.MAP",
             "A01 " + std::string(100000, 'x') + "\r\nB02 next\r\n");
  const auto list = Read("CAT.QVN");
  // A line keeps 255 characters: the code and its blank take 4, which leaves 251. The rest up to
  // CR LF is dropped and does not start a line of its own.
  EXPECT_EQ(MapDescription(*list, "A01"), std::string(251, 'x'));
  EXPECT_EQ(MapDescription(*list, "B02"), "next");
}

TEST_F(MapListFileTest, AReadFailureNamesTheMapListAndKeepsEarlierLines) {
  std::string bytes;
  for (int i = 0; i < 100; ++i)
    bytes += "A" + std::to_string(10 + i % 90) + " x\r\n";
  // Then more than a read takes.
  bytes += std::string(std::size_t{2} << 20, 'y');
  WriteBytes(dir / "CAT.MAP", bytes);
  files.Fail(FaultyFiles::kRead, 2, EIO);
  const auto list = Read("CAT.QVN");
  EXPECT_EQ(list->Count(), 90);
  EXPECT_EQ(sink.messages, Lines{"\x03"
                                 "Error reading file\r\r\x03" +
                                 (dir / "CAT.MAP") +
                                 "\r\x03Input/output error"});
}

// A large list with short codes, NUL and high bytes and many repeats gives
// exactly what inserting its lines one by one gives.
TEST_F(MapListFileTest, ALargeListMatchesLineByLineInsertion) {
  std::mt19937 random(3);
  // The bytes codes are made of: NUL first, as it sorts first.
  const std::string bytes("\0\1AB\x7f\xfe\xff ", 8);
  std::string file;
  MapList reference;
  for (int i = 0; i < 60000; ++i) {
    std::string line;
    for (std::size_t n = random() % 6; n > 0; --n)
      line += bytes[random() % bytes.size()];
    if (i % 5 == 0)
      line += " description " + std::to_string(i);
    file += line + "\r\n";
    // Lines of NUL bytes only are skipped as empty ones.
    if (line.find_first_not_of('\0') == std::string::npos)
      continue;
    char* item = NewStr(line);
    const int32_t before = reference.Count();
    reference.Insert(item);
    if (reference.Count() == before)
      DisposeStr(item);
  }
  WriteBytes(dir / "CAT.MAP", file);
  // Three characters from eight bytes give only 512 codes, so nearly all lines are repeats; the
  // bound makes sure the comparison covers a well-filled list.
  EXPECT_GT(reference.Count(), 500);
  EXPECT_EQ(TextsOf(*Read("CAT.QVN")), TextsOf(reference));
}

// Memory follows the codes kept, not the lines, and a list that finds no
// more memory is empty and told.
TEST(MapListFileMemory, AReadKeepsWithinTheCodesItKeepsOrSaysMemoryRanOut) {
  if (!kAddressSpaceLimitWorks)
    GTEST_SKIP() << "no address space limit under AddressSanitizer";
  const std::string name = "/generated/CAT.MAP";
  const auto read = [&](off_t size, std::function<std::string(uint64_t)> line) {
    return InChildWithAddressLimit(std::size_t{32} << 20, [&] {
      GeneratedFile files(name, size, line);
      RecordingSink sink;
      const auto list =
          ReadMapListFile("/generated/CAT.QVN", {files, sink, {}});
      std::string summary = std::to_string(list->Count()) + " lines";
      if (list->Count() <= 3) {
        for (const std::string& text : TextsOf(*list))
          summary += " " + text;
      }
      for (const std::string& message : sink.messages)
        summary += "; " + message;
      return summary;
    });
  };
  // 7 times 2 MiB is 2097152 whole lines of 7 bytes, so no cut line adds a third code.
  EXPECT_EQ(read(off_t{7} << 21,
                 [](uint64_t i) { return i % 2 ? "A01 a\r\n" : "B02 b\r\n"; }),
            "2 lines A01 a B02 b");
  // Every three-byte code once, each with a long description.
  EXPECT_EQ(read(off_t{1} << 32,
                 [](uint64_t i) {
                   std::string line(250, 'd');
                   line[0] = static_cast<char>(i >> 16);
                   line[1] = static_cast<char>(i >> 8);
                   line[2] = static_cast<char>(i);
                   line[3] = ' ';
                   for (char& c : line) {
                     // CR would end the line early and \x1a the whole file. With both replaced,
                     // 254 values are left for each of the three bytes, over 16 million codes, far
                     // more than 32 MiB can hold.
                     if (c == '\r' || c == '\x1a')
                       c = '.';
                   }
                   return line + "\r";
                 }),
            "0 lines; \x03Not enough memory to read the file\r\r\x03" + name);
}

TEST(MapListFileMemory, AnAllocationFailingMidReadIsReported) {
  const std::string name = "/generated/CAT.MAP";
  GeneratedFile files(name, 1 << 20, [](uint64_t i) {
    return "M" + std::to_string(10 + i % 90) + " map\r\n";
  });
  files.ExhaustAtRead = 2;
  RecordingSink sink;
  const auto list = ReadMapListFile("/generated/CAT.QVN", {files, sink, {}});
  // Lines from the first read are given up too: running out of memory empties the list, while a
  // read error keeps the lines before it.
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(sink.messages,
            Lines{"\x03Not enough memory to read the file\r\r\x03" + name});
  EXPECT_EQ(files.Opens, 1);
  EXPECT_EQ(files.Closes, 1);
}

}  // namespace
