// The command line: catalog names made full paths as the Open File dialog
// makes them, the options, and what ends the parse with an error.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
