// Cataloguing a directory: what each file name becomes, or why it is
// left out, and the walk over a tree with a link loop, a directory that
// cannot be read, a FIFO, links to a file and to a directory.
#include "catalog/file_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

using Texts = std::vector<std::string>;

TEST(RowForFileName, EachNameGivesTheRowTheAddDialogWouldMake) {
  const struct {
    const char* Name;
    const char* Row;  // empty: nothing left of the name
  } kCases[] = {
      {"readme.txt", "README   TXT A01"},
      {"archive.tar.gz", "ARCHIVET GZ  A01"},
      {"verylongname.html", "VERYLONG HTM A01"},
      {"Makefile", "MAKEFILE     A01"},
      {".profile", "PROFILE      A01"},
      {".config.json", "CONFIG   JSO A01"},
      {"a.b.c.d", "ABC      D   A01"},
      {"trailing.", "TRAILING     A01"},
      {"my file [1].txt", "MYFILE1  TXT A01"},
      {"Donn\xc3\xa9" "es.txt", "DONNES   TXT A01"},
      {"\xe4\xb8\xad\xe6\x96\x87.txt", ""},
      {"...", ""},
      {"+=.doc", ""},
      {"ok!#$.~_-", "OK!#$    ~_- A01"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(RowForFileName(c.Name, "A01"), c.Row);
  }
}

// A file system in which the directories of one name cannot be read.
class UnreadableDirs : public FileSystem {
 public:
  explicit UnreadableDirs(std::string name) : name_(std::move(name)) {}
  bool ListDirectory(const std::string& path,
                     std::vector<std::string>& names) override {
    if (std::filesystem::path(path).filename() == name_) {
      errno = EACCES;
      return false;
    }
    return FileSystem::ListDirectory(path, names);
  }

 private:
  std::string name_;
};

struct Tree : ::testing::Test {
  Tree() {
    std::filesystem::create_directories(dir / "sub/deep");
    std::filesystem::create_directories(dir / "locked");
    WriteBytes(dir / "b.txt", "");
    WriteBytes(dir / "a.doc", "");
    WriteBytes(dir / "sub/c.txt", "");
    WriteBytes(dir / "sub/deep/d.txt", "");
    WriteBytes(dir / "locked/e.txt", "");
    std::filesystem::create_symlink(dir / "b.txt", dir / "link.txt");
    std::filesystem::create_symlink(dir.Path(), dir / "sub/loop");
    std::filesystem::create_symlink(dir / "missing", dir / "dangling.txt");
    ::mkfifo((dir / "fifo.txt").c_str(), 0600);
  }
  static Texts Names(const DirectoryRows& found) {
    Texts names;
    for (const std::string& row : found.Rows)
      names.push_back(row.substr(0, 12));
    return names;
  }
  TempDir dir;
};

TEST_F(Tree, TheFilesOfTheDirectoryAloneAndThenOfTheTreeBelow) {
  UnreadableDirs files("locked");
  const DirectoryRows flat = ReadDirectoryRows(files, dir.Path(), "B07", false);
  EXPECT_EQ(Names(flat), (Texts{"A        DOC", "B        TXT", "LINK     TXT"}));
  EXPECT_EQ(flat.Rows.front(), "A        DOC B07");
  EXPECT_EQ(flat.Unreadable, 0);
  EXPECT_TRUE(flat.Failure.empty());

  std::vector<std::string> read;
  const DirectoryRows tree = ReadDirectoryRows(
      files, dir.Path(), "B07", true,
      [&read](const std::string& at, uint64_t done, uint64_t known) {
        EXPECT_LT(done, known);
        read.push_back(at);
        return true;
      });
  EXPECT_EQ(Names(tree), (Texts{"A        DOC", "B        TXT", "LINK     TXT",
                                "C        TXT", "D        TXT"}));
  EXPECT_EQ(tree.Unreadable, 1) << "locked";
  EXPECT_EQ(read, (Texts{dir.Path(), dir / "locked", dir / "sub",
                         dir / "sub/deep"}))
      << "the link back to the top is not followed";
}

TEST_F(Tree, AStoppedWalkGivesNothingAndADirectoryNamedAmissFails) {
  int asked = 0;
  const DirectoryRows stopped = ReadDirectoryRows(
      SystemFiles(), dir.Path(), "B07", true,
      [&asked](const std::string&, uint64_t, uint64_t) { return ++asked < 3; });
  EXPECT_TRUE(stopped.Stopped);
  EXPECT_TRUE(stopped.Rows.empty());

  const struct {
    std::string Path;
    const char* Failure;
  } kCases[] = {
      {dir / "missing", "No such file or directory"},
      {dir / "b.txt", "Is not a directory"},
      {dir / "locked", "Permission denied"},
  };
  UnreadableDirs files("locked");
  for (const auto& c : kCases) {
    const DirectoryRows found = ReadDirectoryRows(files, c.Path, "B07", true);
    EXPECT_EQ(found.Failure, c.Failure) << c.Path;
    EXPECT_TRUE(found.Rows.empty());
  }
}

}  // namespace
