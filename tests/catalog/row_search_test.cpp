// The search of rows by file name and map code: the matcher, the search
// of an open catalog against the plain walk, the search of a catalog file
// under each rule of its reading, the catalog files of a tree, the order of
// what was found, and a catalog as CSV.
#include "catalog/row_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "catalog/catalog_file.h"
#include "support/faulty_files.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"
#include "text/short_string.h"
#include "tui/objects/counted_str.h"

namespace {

using Texts = std::vector<std::string>;

std::unique_ptr<FileOrderCollection> RowsOf(const Texts& rows) {
  auto collection = std::make_unique<FileOrderCollection>();
  for (const std::string& row : rows)
    collection->Insert(collection->NewRow(row));
  return collection;
}

std::unique_ptr<MapList> MapsOf(const Texts& lines) {
  auto maps = std::make_unique<MapList>();
  for (const std::string& line : lines)
    maps->Insert(NewStr(line));
  return maps;
}

Texts RowsFound(const std::vector<FoundRow>& found) {
  Texts rows;
  for (const FoundRow& f : found)
    rows.push_back(f.Row);
  return rows;
}

TEST(RowMatches, TheShownNameAgainstThePatternAndTheMapCode) {
  const struct {
    const char* File;
    const char* Map;
    const char* Row;
    bool Matches;
  } kCases[] = {
      {"*.TXT", "", "A        TXT A01", true},
      {"*.TXT", "", "README   DOC A01", false},
      {"READ*", "", "README   TXT A01", true},
      {"READ*", "", "BREAD    TXT A01", false},
      {"README", "", "README   TXT A01", false},
      {"README", "", "README       A01", true},
      {"README.TXT", "", "README   TXT A01", true},
      {"README.TX", "", "README   TXT A01", false},
      {"readme.txt", "", "README   TXT A01", true},
      {"README.TXT", "", "readme   txt a01", true},
      {"R?AD?E.T?T", "", "README   TXT A01", true},
      {"?", "", "A            A01", true},
      {"?", "", "AB           A01", false},
      {"????????.???", "", "README   TXT A01", false},
      {"??????.???", "", "README   TXT A01", true},
      {"", "", "ANYTHING ZZZ Q99", true},
      {"*", "", "MAKEFILE     A01", true},
      {"*.*", "", "MAKEFILE     A01", false},
      {"*.*", "", "A        B   A01", true},
      {"MAKE*", "", "MAKEFILE     A01", true},
      {"*E", "", "MAKEFILE     A01", true},
      {"*A*A*", "", "BANANA   TXT A01", true},
      {"*A*A*", "", "BAN      TXT A01", false},
      {"**N*.**", "", "BANANA   TXT A01", true},
      {"B*N*A*T", "", "BANANA   TXT A01", true},
      {"B*NN*", "", "BANANA   TXT A01", false},
      {"TXT*TXT", "", "TXT      TXT A01", true},
      {"TXT*TXT", "", "TXTXT        A01", false},
      {"*TXT*TXT*", "", "TXTXT        A01", false},
      {"TXT.TXT", "", "TXT      TXT A01", true},
      {"A*", "", "  A      TXT A01", true},
      {"A.TXT", "", "A TXT", true},
      {"*", "B07", "A        TXT B07", true},
      {"*", "B07", "A        TXT A01", false},
      {"*.TXT", "B07", "A        DOC B07", false},
      {"A.TXT", "B07", "A        TXT", false},
      {"~_!.{}", "", "~_!      {}  A01", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.File) + " " + c.Map + " on " + c.Row);
    EXPECT_EQ(RowMatches({c.File, c.Map}, c.Row), c.Matches);
  }
}

TEST(ShownFileName, NameDotExtensionOrTheNameAlone) {
  const struct {
    const char* Row;
    const char* Shown;
  } kCases[] = {
      {"README   TXT A01", "README.TXT"},
      {"MAKEFILE     A01", "MAKEFILE"},
      {"readme   txt a01", "readme.txt"},
      {"  LEAD   X   A01", "LEAD.X"},
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKL"},
      {"AB", "AB"},
      {"            A01", ""},
      {"A B C", "A.B"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(ShownFileName(c.Row), c.Shown) << c.Row;
}

// What a shown name is, the words of the field as CutWord cuts them, and
// what a pattern matches, written the plain way: random rows and patterns,
// most rows as the program writes them and the rest of other blanks and
// bytes, must give the same.
std::string ShownByCutWord(std::string_view row) {
  std::string rest = TrimRight(SubStr(row, 1, 12));
  std::string name;
  std::string ext;
  CutWord(name, rest);
  CutWord(ext, rest);
  return LeftStr(ext.empty() ? name : name + "." + ext, 12);
}

bool PlainMatch(std::string_view pattern, std::string_view name) {
  if (pattern.empty())
    return name.empty();
  if (pattern[0] == '*')
    return PlainMatch(pattern.substr(1), name) ||
           (!name.empty() && PlainMatch(pattern, name.substr(1)));
  return !name.empty() &&
         (pattern[0] == '?' || UpCase(pattern[0]) == UpCase(name[0])) &&
         PlainMatch(pattern.substr(1), name.substr(1));
}

TEST(RowMatches, AgreesWithThePlainWayOnRandomRowsAndPatterns) {
  std::mt19937 random(7);
  const auto pick = [&random](std::string_view from) {
    return from[random() % from.size()];
  };
  for (int i = 0; i < 20000; ++i) {
    std::string row;
    if (random() % 4 != 0) {
      const std::size_t name = 1 + random() % 8;
      const std::size_t ext = random() % 4;
      for (std::size_t k = 0; k < 8; ++k)
        row += k < name ? pick("AbZz9_.~") : ' ';
      row += ' ';
      for (std::size_t k = 0; k < 3; ++k)
        row += k < ext ? pick("TxX.") : ' ';
      row += " A01";
    } else {
      for (std::size_t k = random() % 17; k > 0; --k)
        row += pick("Ab.  \t\r\x84\x1f\x7f");
    }
    std::string pattern;
    for (std::size_t k = random() % 7; k > 0; --k)
      pattern += pick("AbZ9.TXx**??");
    SCOPED_TRACE(::testing::PrintToString(row) + " " + pattern);
    const std::string shown = ShownByCutWord(row);
    ASSERT_EQ(ShownFileName(row), shown);
    ASSERT_EQ(RowMatches({pattern, ""}, row),
              PlainMatch(pattern.empty() ? "*" : pattern, shown));
  }
}

TEST(IsValidFilePattern, FileNameCharactersAndWildcardsOnly) {
  const struct {
    const char* Pattern;
    bool Valid;
  } kCases[] = {
      {"*.TXT", true},
      {"read?e.*", true},
      {"", true},
      {"~_!#$%&'()-@^`{}", true},
      {"A B", false},
      {"A/B", false},
      {"A,B", false},
      {"A+B", false},
      {"[AB]", false},
      {"A\tB", false},
      {"\x84"
       "A",
       false},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(IsValidFilePattern(c.Pattern), c.Valid) << c.Pattern;
}

// A pattern with a literal start takes only the rows that begin so, in
// every case of its letters, and those whose field begins with blanks:
// the same rows in the same order as a walk over all of them.
TEST(FindInRows, GivesWhatAWalkOfEveryRowGivesInFileNameOrder) {
  const auto rows = RowsOf({
      "README   TXT A01",
      "readme   doc B07",
      "ReadMe   X   A01",
      "REAL     TXT A01",
      "  READ   TXT B07",
      "READ         A01",
      "BREAD    TXT A01",
      "RE       TXT A01",
      "RF       TXT A01",
      "R1       TXT A01",
      "Z        TXT B07",
      "\x01READ   TXT A01",
      "RE.AD    TXT A01",
      "~READ    TXT A01",
      "re",
  });
  const auto maps = MapsOf({"A01 First map", "B07 Second, \"map\""});
  const RowPattern kPatterns[] = {
      {"READ*", ""}, {"read*", "A01"},
      {"RE*", ""},   {"README.*", ""},
      {"R?AD*", ""}, {"*.TXT", "B07"},
      {"RE", ""},    {"RE.AD.TXT", ""},
      {"R1*", ""},   {"", ""},
      {"Q*", ""},    {"REAL.TXT", ""},
      {"~*", ""},    {"READMEXX1234*", ""},
  };
  for (const RowPattern& pattern : kPatterns) {
    SCOPED_TRACE(pattern.File + " " + pattern.Map);
    Texts walked;
    rows->ForEach([&](const char* row) {
      if (RowMatches(pattern, StrOf(row)))
        walked.emplace_back(StrOf(row));
    });
    std::vector<FoundRow> found;
    FindInRows(pattern, "/c/CAT.QVN", *rows, *maps, found);
    EXPECT_EQ(RowsFound(found), walked);
  }

  std::vector<FoundRow> found = {{"/before", "KEPT", ""}};
  FindInRows({"read*", ""}, "/c/CAT.QVN", *rows, *maps, found);
  ASSERT_EQ(RowsFound(found), (Texts{"KEPT", "  READ   TXT B07",
                                     "READ         A01", "README   TXT A01",
                                     "ReadMe   X   A01", "readme   doc B07"}));
  EXPECT_EQ(found[1].Catalog, "/c/CAT.QVN");
  EXPECT_EQ(found[1].Description, "Second, \"map\"");
  EXPECT_EQ(found[2].Description, "First map");
}

class FindInCatalogFileTest : public ::testing::Test {
 protected:
  FindInCatalogFileTest() {
    WriteBytes(dir / "CAT.MAP", "A01 First map\r\nB07 Second map\r\n");
  }
  std::string Path() const { return dir / "CAT.QVN"; }

  TempDir dir;
  FaultyFiles files;
  RecordingSink sink;
  FileContext context{files, sink, {}};
};

// Each rule of reading a catalog file, and the rows a search finds there:
// those that opening the file gives, in file-name order.
TEST_F(FindInCatalogFileTest, FindsWhatOpeningTheFileWouldGive) {
  const std::string row300 = "LONG     TXT A01" + std::string(284, '-');
  const struct {
    const char* Name;
    std::string Bytes;
    RowPattern Pattern;
    Texts Found;
  } kCases[] = {
      {"in order, the repeat alone matches",
       "A        TXT A01\r\nREADME   TXT A01\r\nREADME   TXT B07\r\n",
       {"README.TXT", "B07"},
       {}},
      {"out of order, the repeat alone matches",
       "ZETA     TXT B07\r\nREADME   TXT A01\r\nALPHA    TXT B07\r\n"
       "README   TXT B07\r\n",
       {"*", "B07"},
       {"ALPHA    TXT B07", "ZETA     TXT B07"}},
      {"a repeat of a row that does not match the map",
       "README   TXT A01\r\nB        TXT A01\r\nA        TXT B07\r\n"
       "README   TXT B07\r\n",
       {"*.TXT", "B07"},
       {"A        TXT B07"}},
      {"the first of a repeat matches, in file-name order",
       "README   TXT B07\r\nA        TXT B07\r\nREADME   TXT A01\r\n",
       {"*", ""},
       {"A        TXT B07", "README   TXT B07"}},
      {"nothing after a Ctrl+Z",
       "B        TXT A01\r\n\x1a"
       "A        TXT A01\r\n",
       {"*", ""},
       {"B        TXT A01"}},
      {"CR alone ends lines",
       "B        TXT A01\rA        TXT A01\rC        DOC A01",
       {"*.TXT", ""},
       {"A        TXT A01", "B        TXT A01"}},
      {"LF alone ends lines",
       "B        TXT A01\nA        TXT A01\n",
       {"A*", ""},
       {"A        TXT A01"}},
      {"a long line is cut to 255",
       row300 + "\r\nNEXT     TXT A01\r\n",
       {"LONG.TXT", ""},
       {row300.substr(0, 255)}},
      {"lines of NUL bytes and empty lines are skipped",
       std::string(3, '\0') + "\r\n\r\nA        TXT A01\r\n",
       {"*", ""},
       {"A        TXT A01"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    WriteBytes(Path(), c.Bytes);
    std::vector<FoundRow> found;
    EXPECT_TRUE(FindInCatalogFile(c.Pattern, Path(), context, found));
    EXPECT_EQ(RowsFound(found), c.Found);
    const auto opened = ReadCatalogFile(Path(), context);
    std::vector<FoundRow> inRows;
    FindInRows(c.Pattern, Path(), *opened, MapList(), inRows);
    EXPECT_EQ(RowsFound(found), RowsFound(inRows));
  }
  EXPECT_TRUE(sink.messages.empty());

  WriteBytes(Path(), "B        TXT B07\r\nA        TXT C11\r\n");
  std::vector<FoundRow> found;
  ASSERT_TRUE(FindInCatalogFile({"*", ""}, Path(), context, found));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].Catalog, Path());
  EXPECT_EQ(found[0].Description, "");
  EXPECT_EQ(found[1].Description, "Second map");
}

// A file that is not there or cannot be read is reported, and what was
// found before it stays; a stopped read reports nothing and gives none of
// the file's rows.
TEST_F(FindInCatalogFileTest,
       FailuresAreReportedAndAStoppedReadLeavesTheFileOut) {
  const std::vector<FoundRow> before = {{"/other.QVN", "KEPT", ""}};
  std::vector<FoundRow> found = before;
  EXPECT_FALSE(FindInCatalogFile({"*", ""}, dir / "GONE.QVN", context, found));
  EXPECT_EQ(sink.messages, Texts{"\x03Open error\r\r\x03" + (dir / "GONE.QVN") +
                                 "\r\x03No such file or directory"});
  EXPECT_EQ(RowsFound(found), Texts{"KEPT"});

  WriteBytes(Path(), "A        TXT A01\r\n");
  sink.messages.clear();
  files.Fail(FaultyFiles::kRead, 1, EIO);
  EXPECT_FALSE(FindInCatalogFile({"*", ""}, Path(), context, found));
  EXPECT_EQ(sink.messages, Texts{"\x03"
                                 "Error reading file\r\r\x03" +
                                 Path() + "\r\x03Input/output error"});
  EXPECT_EQ(RowsFound(found), Texts{"KEPT"});

  sink.messages.clear();
  int asked = 0;
  const FileContext stopping{files, sink, {}, [&asked](uint64_t, uint64_t) {
                               ++asked;
                               return false;
                             }};
  EXPECT_FALSE(FindInCatalogFile({"*", ""}, Path(), stopping, found));
  EXPECT_GT(asked, 0);
  EXPECT_TRUE(sink.messages.empty());
  EXPECT_EQ(RowsFound(found), Texts{"KEPT"});
}

// A file system in which one directory cannot be listed.
class LockedDir : public FileSystem {
 public:
  explicit LockedDir(std::string path) : path_(std::move(path)) {}
  bool ListDirectory(const std::string& path,
                     std::vector<std::string>& names) override {
    if (path == path_) {
      errno = EACCES;
      return false;
    }
    return FileSystem::ListDirectory(path, names);
  }

 private:
  std::string path_;
};

TEST(CatalogFilesIn, TheCatalogsOfADirectoryOrATreeInByteOrderOfPaths) {
  TempDir dir;
  std::filesystem::create_directories(dir / "a/deep");
  std::filesystem::create_directories(dir / "locked");
  std::filesystem::create_directories(dir / "DIR.QVN");
  for (const char* name : {"a.QVN", "a-b.qvn", "B.Qvn", "notes.txt", "QVN",
                           "a/Z.QVN", "a/deep/D.QVN", "locked/L.QVN"})
    WriteBytes(dir / name, "");
  std::filesystem::create_symlink(dir / "B.Qvn", dir / "link.QVN");
  std::filesystem::create_symlink(dir / "a", dir / "b");
  std::filesystem::create_symlink(dir / "gone", dir / "dangling.QVN");
  ::mkfifo((dir / "fifo.QVN").c_str(), 0600);
  LockedDir files(dir / "locked");

  int64_t unreadable = -1;
  std::string whyNot = "stale";
  EXPECT_EQ(
      CatalogFilesIn(files, dir.Path(), false, unreadable, &whyNot),
      (Texts{dir / "B.Qvn", dir / "a-b.qvn", dir / "a.QVN", dir / "link.QVN"}));
  EXPECT_EQ(unreadable, 0);
  EXPECT_EQ(whyNot, "");

  EXPECT_EQ(CatalogFilesIn(files, dir.Path(), true, unreadable),
            (Texts{dir / "B.Qvn", dir / "a-b.qvn", dir / "a.QVN",
                   dir / "a/Z.QVN", dir / "a/deep/D.QVN", dir / "link.QVN"}))
      << "the link to a is not followed";
  EXPECT_EQ(unreadable, 1);

  for (const auto& [path, why] :
       {std::pair{dir / "gone", "No such file or directory"},
        std::pair{dir / "notes.txt", "Is not a directory"},
        std::pair{dir / "locked", "Permission denied"}}) {
    EXPECT_TRUE(CatalogFilesIn(files, path, true, unreadable, &whyNot).empty());
    EXPECT_EQ(unreadable, 1) << path;
    EXPECT_EQ(whyNot, why) << path;
  }
}

TEST(SortFound, ByCatalogThenByFileNameFieldKeepingTheOrderOfEquals) {
  std::vector<FoundRow> found = {
      {"/b.QVN", "A        TXT A01", "1"}, {"/a.QVN", "Z        TXT A01", "2"},
      {"/a.QVN", "A        TXT B07", "3"}, {"/b.QVN", "A        TXT A01", "4"},
      {"/a.QVN", "A        TXT A01", "5"}, {"/a-b.QVN", "Q", "6"},
  };
  SortFound(found);
  std::string order;
  for (const FoundRow& f : found)
    order += f.Description;
  EXPECT_EQ(order, "635214");
}

// The header, then each row's columns without their padding; fields
// quoted where a reader of CSV would take them apart or trim them.
TEST(WriteCatalogCsv, TheRowsByteForByte) {
  const auto rows = RowsOf({"README   TXT A01", "MAKEFILE     B07",
                            "  LEAD   X   A01", "SHORT", "A,B      \"Q  C11"});
  const auto maps = MapsOf({"A01 Disk \"one\", box 2", "B07 Tapes"});
  std::string csv;
  int pieces = 0;
  EXPECT_TRUE(WriteCatalogCsv(*rows, *maps, [&](std::string_view piece) {
    csv += piece;
    ++pieces;
    return true;
  }));
  EXPECT_EQ(csv,
            "name,extension,map,description\r\n"
            "\"  LEAD\",X,A01,\"Disk \"\"one\"\", box 2\"\r\n"
            "\"A,B\",\"\"\"Q\",C11,\r\n"
            "MAKEFILE,,B07,Tapes\r\n"
            "README,TXT,A01,\"Disk \"\"one\"\", box 2\"\r\n"
            "SHORT,,,\r\n");
  EXPECT_EQ(pieces, 1);

  // Many rows go in pieces, and a piece refused stops the writing.
  Texts many;
  for (int i = 0; i < 20000; ++i)
    many.push_back("R" + std::to_string(1000000 + i) + " TXT A01");
  const auto big = RowsOf(many);
  std::string whole;
  pieces = 0;
  EXPECT_TRUE(WriteCatalogCsv(*big, *maps, [&](std::string_view piece) {
    whole += piece;
    ++pieces;
    return true;
  }));
  EXPECT_GT(pieces, 1);
  EXPECT_EQ(whole.size(), 32u + 20000 * 40);
  EXPECT_EQ(whole.substr(whole.size() - 40),
            "R1019999,TXT,A01,\"Disk \"\"one\"\", box 2\"\r\n");
  pieces = 0;
  EXPECT_FALSE(WriteCatalogCsv(*big, *maps, [&](std::string_view) {
    ++pieces;
    return false;
  }));
  EXPECT_EQ(pieces, 1);
}

}  // namespace
