// The command line: catalog names made full paths as the Open File dialog
// makes them, the options, what ends the parse with an error, the named
// files that are refused before the program starts, and how a message
// shows the control characters of what it repeats.
#include "app/command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

using Args = std::vector<std::string>;
using Action = CommandLine::Action;

// The directory that names without a leading slash are resolved against. It is passed in as an
// argument, so the expected paths do not depend on where the test is run.
constexpr const char* kHere = "/home/user/maps";

TEST(ParseCommandLine, NamesBecomeFullPathsWithQvnWhenTheyHaveNoExtension) {
  const struct {
    const char* Name;
    Args Given;
    Args Catalogs;
  } cases[] = {
      {"no names", {}, {}},
      {"a bare name", {"TOOLS"}, {"/home/user/maps/TOOLS.QVN"}},
      {"an extension is kept as typed",
       {"tools.qvn"},
       {"/home/user/maps/tools.qvn"}},
      {"another extension", {"old.cat"}, {"/home/user/maps/old.cat"}},
      {"a dot in a directory is no extension",
       {"v1.2/TOOLS"},
       {"/home/user/maps/v1.2/TOOLS.QVN"}},
      {"dots resolved by the text",
       {"./sub/../TOOLS"},
       {"/home/user/maps/TOOLS.QVN"}},
      {"an absolute name", {"/srv/cat/ALL.QVN"}, {"/srv/cat/ALL.QVN"}},
      {"several, in order",
       {"B", "A.QVN", "/c"},
       {"/home/user/maps/B.QVN", "/home/user/maps/A.QVN", "/c.QVN"}},
      {"-- ends the options",
       {"--", "--help", "-x"},
       {"/home/user/maps/--help.QVN", "/home/user/maps/-x.QVN"}},
      {"options end at -- only once",
       {"A", "--", "--"},
       {"/home/user/maps/A.QVN", "/home/user/maps/--.QVN"}},
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.Given, kHere);
    EXPECT_EQ(line.What, Action::Run) << c.Name;
    // Vector equality checks the number of names and their order as well as each path, so a
    // dropped or doubled name fails too.
    EXPECT_EQ(line.Catalogs, c.Catalogs) << c.Name;
  }
}

TEST(ParseCommandLine, HelpAndVersionWinOverTheNamesAroundThem) {
  const struct {
    Args Given;
    Action What;
  } cases[] = {
      {{"--help"}, Action::Help},
      {{"--version"}, Action::Version},
      {{"A", "--version", "B"}, Action::Version},
      {{"--help", "--bogus"}, Action::Help},
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.Given, kHere);
    // The first argument labels a failure, so each row needs at least one.
    EXPECT_EQ(line.What, c.What) << c.Given.front();
  }
  const std::string usage = UsageText();
  // With a start position of 0, rfind can match only at the very beginning, which makes this a
  // prefix test.
  EXPECT_EQ(usage.rfind("Usage: quirvane", 0), 0u) << usage;
  EXPECT_NE(usage.find("--help"), std::string::npos);
  EXPECT_NE(usage.find("--version"), std::string::npos);
}

TEST(ParseCommandLine, BadArgumentsGiveOneLineOfError) {
  // 20 characters of directory and a slash, so that a name of n
  // characters with ".QVN" makes a path of 25 + n.
  const std::string dir = "/home/user/long/maps";
  const struct {
    const char* Name;
    Args Given;
    // A std::string, because some rows build this text by concatenation and a plain pointer into
    // such a temporary would dangle.
    std::string Mentions;
  } cases[] = {
      {"an unknown long option", {"A", "--bogus"}, "--bogus"},
      {"an unknown short option", {"-x"}, "-x"},
      {"an empty name", {""}, "empty"},
      {"a path of 80 characters",
       {std::string(55, 'n')},
       dir + "/" + std::string(55, 'n') + ".QVN"},
      {"a long path after --",
       {"--", std::string(60, 'n') + ".Q"},
       std::string(60, 'n') + ".Q"},
  };
  for (const auto& c : cases) {
    // The length cases are counted for dir, not kHere: with the 15 characters of kHere, the name
    // of 55 would make a path of 75, below the limit.
    const CommandLine line = ParseCommandLine(c.Given, dir);
    EXPECT_EQ(line.What, Action::Error) << c.Name;
    EXPECT_NE(line.Error.find(c.Mentions), std::string::npos)
        << c.Name << ": " << line.Error;
    // Even a trailing newline fails here.
    EXPECT_EQ(line.Error.find('\n'), std::string::npos) << c.Name;
  }

  // The other side of the limit: 54 + 25 = 79 characters is accepted, while the row with 55 makes
  // 80 and is refused.
  const CommandLine longest = ParseCommandLine({std::string(54, 'n')}, dir);
  EXPECT_EQ(longest.What, Action::Run) << "79 characters fit";
  // ASSERT rather than EXPECT, since indexing an empty vector on the next line would be undefined.
  ASSERT_EQ(longest.Catalogs.size(), 1u);
  EXPECT_EQ(longest.Catalogs[0].size(), 79u);
}

// --add-files takes a directory, a map code, at most --recursive and one
// catalog; anything else is a mistake of one line.
TEST(ParseCommandLine, AddFilesTakesADirectoryAMapCodeAndOneCatalog) {
  const std::string dir = "/home/user";
  const CommandLine line = ParseCommandLine(
      {"--add-files", "disk", "--map", "b7", "--recursive", "CAT"}, dir);
  ASSERT_EQ(line.What, Action::AddFiles);
  EXPECT_EQ(line.Directory, dir + "/disk");
  EXPECT_EQ(line.MapCode, "b7");
  EXPECT_TRUE(line.Recursive);
  EXPECT_EQ(line.Catalogs, std::vector<std::string>{dir + "/CAT.QVN"});
  EXPECT_FALSE(ParseCommandLine({"--map", "A01", "--add-files", "/d", "C"}, dir)
                   .Recursive);

  const struct {
    Args Given;
    std::string Mentions;
  } kMistakes[] = {
      {{"--add-files", "d", "CAT"}, "--map"},
      {{"--add-files", "d", "--map", "A01"}, "one catalog"},
      {{"--add-files", "d", "--map", "A01", "A", "B"}, "one catalog"},
      {{"--add-files"}, "needs a value"},
      {{"--add-files", "d", "--map"}, "needs a value"},
      {{"--map", "A01", "CAT"}, "go with --add-files"},
      {{"--recursive", "CAT"}, "go with --add-files"},
  };
  for (const auto& c : kMistakes) {
    const CommandLine wrong = ParseCommandLine(c.Given, dir);
    EXPECT_EQ(wrong.What, Action::Error) << c.Mentions;
    EXPECT_NE(wrong.Error.find(c.Mentions), std::string::npos) << wrong.Error;
  }
}

TEST(QuoteControlBytes, ControlBytesBecomeOctalEscapesAndTheRestStays) {
  const struct {
    std::string Given, Shown;
  } cases[] = {
      {"/home/user/CAT.QVN", "/home/user/CAT.QVN"},
      {"\x1b[2J\x1b]0;title\x07", "\\033[2J\\033]0;title\\007"},
      {std::string("a\0b", 3), "a\\000b"},
      {"\x01\x1f \x7f", "\\001\\037 \\177"},
      {"tab\tline\ncr\r", "tab\\011line\\012cr\\015"},
      {"\xc3\xa9t\xc3\xa9 \x80\xff~", "\xc3\xa9t\xc3\xa9 \x80\xff~"},
      {"a\\b", "a\\b"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QuoteControlBytes(c.Given), c.Shown)
        << ::testing::PrintToString(c.Given);
}

// Looks at files only through stat: opening a FIFO would wait for a writer.
class StatOnlyFiles : public FileSystem {
 public:
  int Open(const std::string& path, int, mode_t) override {
    ADD_FAILURE() << "opened " << path;
    errno = EACCES;
    return -1;
  }
};

void MakeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address),
            0);
  ::close(fd);
}

TEST(CheckCatalogFiles, RefusesANameThatIsThereButIsNoRegularFile) {
  TempDir dir;
  WriteBytes(dir / "CAT.QVN", "");
  WriteBytes(dir / "README", "");
  ASSERT_EQ(::mkdir((dir / "maps").c_str(), 0755), 0);
  WriteBytes(dir / "maps.QVN", "");
  ASSERT_EQ(::mkdir((dir / "old.cat").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir / "X.QVN").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo((dir / "pipe.QVN").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  MakeSocket(dir / "sock.QVN");
  ASSERT_EQ(::symlink("CAT.QVN", (dir / "link.QVN").c_str()), 0);
  ASSERT_EQ(::symlink("maps", (dir / "dirlink.QVN").c_str()), 0);

  const struct {
    const char* Name;
    Args Given;
    std::string Refused;  // The full path named in the line; empty: none.
    std::string Why;
  } cases[] = {
      {"a regular file", {"CAT"}, "", ""},
      {"a link to a regular file", {"link"}, "", ""},
      {"a catalog not there yet", {"NEW"}, "", ""},
      {"a regular file as typed, its .QVN not there yet", {"README"}, "", ""},
      {"a directory as typed", {"old.cat"}, dir / "old.cat", "is a directory"},
      {"a directory as typed, beside a catalog with .QVN",
       {"maps"},
       dir / "maps",
       "is a directory"},
      {"a directory once .QVN is added",
       {"X"},
       dir / "X.QVN",
       "is a directory"},
      {"a directory named with .QVN",
       {"X.QVN"},
       dir / "X.QVN",
       "is a directory"},
      {"a link to a directory",
       {"dirlink"},
       dir / "dirlink.QVN",
       "is a directory"},
      {"a FIFO as typed", {"fifo"}, dir / "fifo", "is a named pipe (FIFO)"},
      {"a FIFO once .QVN is added",
       {"pipe"},
       dir / "pipe.QVN",
       "is a named pipe (FIFO)"},
      {"a device", {"/dev/null"}, "/dev/null", "is a device"},
      {"a socket", {"sock"}, dir / "sock.QVN", "is a socket"},
      {"the first refused after names that are fine",
       {"CAT", "NEW", "X", "fifo"},
       dir / "X.QVN",
       "is a directory"},
  };
  StatOnlyFiles files;
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.Given, dir.Path());
    ASSERT_EQ(line.What, Action::Run) << c.Name;
    const std::string refused = CheckCatalogFiles(files, line);
    if (c.Refused.empty())
      EXPECT_EQ(refused, "") << c.Name;
    else
      EXPECT_EQ(refused, c.Refused + ": " + c.Why) << c.Name;
  }
}

// --find takes a pattern, at most --map, and catalogs or directories, of
// any length; --csv one catalog; a pattern or map code that could match
// nothing, a missing name or options that do not go together are one line
// of error.
TEST(ParseCommandLine, FindTakesAPatternAndCatalogsAndCsvOneCatalog) {
  const std::string dir = "/home/user";
  const std::string deep = std::string(90, 'd');
  const CommandLine find = ParseCommandLine(
      {"--find", "read*.t?t", "CAT", "--map", "b7", deep + "/maps"}, dir);
  ASSERT_EQ(find.What, Action::Find);
  EXPECT_EQ(find.Pattern, "read*.t?t");
  EXPECT_EQ(find.MapCode, "b7");
  EXPECT_EQ(find.Catalogs,
            (Args{dir + "/CAT.QVN", dir + "/" + deep + "/maps.QVN"}));
  EXPECT_EQ(find.AsTyped, (Args{dir + "/CAT", dir + "/" + deep + "/maps"}));
  const CommandLine any = ParseCommandLine({"--find", "", "CAT"}, dir);
  EXPECT_EQ(any.What, Action::Find);
  EXPECT_EQ(any.Pattern, "");
  EXPECT_EQ(any.MapCode, "");

  const CommandLine csv = ParseCommandLine({"CAT", "--csv"}, dir);
  ASSERT_EQ(csv.What, Action::Csv);
  EXPECT_EQ(csv.Catalogs, Args{dir + "/CAT.QVN"});

  const struct {
    Args Given;
    std::string Mentions;
  } kMistakes[] = {
      {{"--find"}, "--find needs a value"},
      {{"--find", "*"}, "needs a catalog"},
      {{"--find", "A/B", "CAT"}, "invalid file pattern A/B"},
      {{"--find", "A B", "CAT"}, "invalid file pattern"},
      {{"--find", "*", "--map", "AB1", "CAT"}, "invalid map code AB1"},
      {{"--find", "*", "--map", "A012", "CAT"}, "invalid map code"},
      {{"--find", "*", "--recursive", "CAT"}, "go with --add-files"},
      {{"--find", "*", "--csv", "CAT"}, "one at a time"},
      {{"--find", "*", "--add-files", "d", "--map", "A01", "CAT"},
       "one at a time"},
      {{"--csv"}, "--csv takes one catalog"},
      {{"--csv", "A", "B"}, "--csv takes one catalog"},
      {{"--csv", "--map", "A01", "CAT"}, "--map with --find"},
      {{deep}, "path too long"},
  };
  for (const auto& c : kMistakes) {
    const CommandLine wrong = ParseCommandLine(c.Given, dir);
    EXPECT_EQ(wrong.What, Action::Error) << c.Mentions;
    EXPECT_NE(wrong.Error.find(c.Mentions), std::string::npos) << wrong.Error;
    EXPECT_EQ(wrong.Error.find('\n'), std::string::npos) << wrong.Error;
  }
  const std::string usage = UsageText();
  EXPECT_NE(usage.find("--find PATTERN"), std::string::npos);
  EXPECT_NE(usage.find("--csv CATALOG"), std::string::npos);
}

}  // namespace
