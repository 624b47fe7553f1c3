// The command line as a user meets it: catalogs named to open, the options
// answered on standard output, mistakes on standard error before the
// terminal is touched, and the places where the program cannot start: no
// terminal it can use, no current directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/quirvane_session.h"

extern char** environ;

namespace {

using test::kMenuBarLabel;
using test::QuirvaneRun;
using test::Rows;
using test::WindowCorners;

void Settle(e2e::Session& s) {
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));
}

constexpr const char* kCannotUse = "quirvane: cannot use this terminal";

// What follows kCannotUse in its line: the reason given.
std::string ReasonAfter(const std::string& text, size_t at) {
  const size_t from =
      text.find_first_not_of(": ", at + std::strlen(kCannotUse));
  const size_t end = text.find_first_of("\r\n", at);
  if (from == std::string::npos || from >= end)
    return {};
  return text.substr(from, end - from);
}

size_t LineCount(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// How a run without a terminal went.
struct Detached {
  std::optional<int> Status;  // The exit code; none when it did not exit.
  std::string Out, Err;
};

// Runs the program in a session of its own, so with no controlling
// terminal, standard input from /dev/null and both outputs into pipes.
Detached RunDetached(const std::vector<std::string>& args,
                     const std::string& workDir) {
  Detached result;
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe";
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                      POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> argv = {QUIRVANE_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argp;
  for (std::string& a : argv)
    argp.push_back(a.data());
  argp.push_back(nullptr);
  std::vector<std::string> env = {"TERM=xterm-256color", "LANG=C.UTF-8",
                                  "LC_ALL=C.UTF-8", "SETTING=" + workDir};
  if (const char* path = std::getenv("PATH"))
    env.push_back(std::string("PATH=") + path);
  std::vector<char*> envp;
  for (std::string& e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  const int spawned =
      posix_spawn(&pid, argp[0], &actions, &attr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(out[1]);
  close(err[1]);
  if (spawned != 0) {
    ADD_FAILURE() << "posix_spawn: " << spawned;
    close(out[0]);
    close(err[0]);
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + e2e::kDefaultTimeout;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&result.Out, &result.Err};
  int open = 2;
  while (open > 0 && std::chrono::steady_clock::now() < deadline) {
    if (poll(fds, 2, 100) <= 0)
      continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0)
        continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  if (open > 0) {
    ADD_FAILURE() << "the program still writes after "
                  << e2e::kDefaultTimeout.count() << " ms";
    kill(pid, SIGKILL);
    for (const pollfd& fd : fds) {
      if (fd.fd >= 0)
        close(fd.fd);
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status))
    result.Status = WEXITSTATUS(status);
  return result;
}

// Each catalog named opens in a window of its own, in order, the last in
// front; the empty start window is not opened.
TEST(CommandLine, CatalogsOpenInOrderTheLastInFront) {
  QuirvaneRun run;
  for (const char* name : {"AAA", "BBB", "CCC"})
    run.Write(std::string(name) + ".QVN",
              Rows({std::string(name) + "      TXT A01"}));
  auto s = run.Start({"AAA.QVN", "BBB", "CCC"});
  ASSERT_TRUE(s->WaitForText("CCC      TXT A01"));
  Settle(*s);
  EXPECT_EQ(WindowCorners(*s),
            (std::vector<std::pair<int, int>>{{1, 0}, {2, 1}, {3, 2}}));
  const std::string dir = run.RealDir();
  EXPECT_NE(s->RowText(1).find(dir + "/AAA.QVN"), std::string::npos);
  EXPECT_NE(s->RowText(2).find(dir + "/BBB.QVN"), std::string::npos);
  EXPECT_NE(s->RowText(3).find(dir + "/CCC.QVN"), std::string::npos);
  EXPECT_EQ(s->CellAt(3, 2).Text, "╔");
  // Behind the front one, each window holds its own catalog.
  s->Key("F6");
  ASSERT_TRUE(s->WaitForText("AAA      TXT A01"));
  s->Key("F6");
  ASSERT_TRUE(s->WaitForText("BBB      TXT A01"));
  test::Quit(*s);
}

// A name becomes a full path, ".QVN" added when it has no extension, as
// the Open File dialog makes it.
TEST(CommandLine, NamesBecomeFullPaths) {
  QuirvaneRun run;
  ASSERT_EQ(::mkdir(run.Path("sub").c_str(), 0755), 0);
  run.Write("CAT.QVN", Rows({"TOP      TXT A01"}));
  run.Write("sub/CAT.QVN", Rows({"INNER    TXT A01"}));
  run.Write("cat.txt", Rows({"TEXT     TXT A01"}));
  const std::string dir = run.RealDir();
  const struct {
    std::string Arg, Path, Row;
  } kCases[] = {
      {"CAT", "/CAT.QVN", "TOP      TXT A01"},
      {"sub/CAT", "/sub/CAT.QVN", "INNER    TXT A01"},
      {"./sub/../CAT.QVN", "/CAT.QVN", "TOP      TXT A01"},
      {"cat.txt", "/cat.txt", "TEXT     TXT A01"},
      {dir + "/sub/CAT", "/sub/CAT.QVN", "INNER    TXT A01"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Arg);
    auto s = run.Start({c.Arg}, 25, 120);
    EXPECT_TRUE(s->WaitForTextOnRow(1, " " + dir + c.Path + " "));
    EXPECT_TRUE(s->WaitForTextOnRow(2, c.Row));
    s->Key("Alt+F3");
    ASSERT_TRUE(s->WaitForTextGone(c.Row));
    test::Quit(*s);
  }
}

// A catalog that does not exist opens empty under its name, with no
// message, and is not created by merely looking at it.
TEST(CommandLine, AMissingCatalogOpensEmptyUnderItsName) {
  QuirvaneRun run;
  auto s = run.Start({"NEW"});
  ASSERT_TRUE(s->WaitForTextOnRow(1, " " + run.RealDir() + "/NEW.QVN "));
  Settle(*s);
  EXPECT_EQ(WindowCorners(*s).size(), 1u);
  for (int row = 2; row < 23; ++row)
    EXPECT_EQ(s->RowText(row), "║" + std::string(78, ' ') + "║") << row;
  test::Quit(*s);
  EXPECT_EQ(FileNamesIn(run.Dir()), std::vector<std::string>{"QUIRVANE.SET"});
}

// Catalogs named after a restored desktop open over it.
TEST(CommandLine, CatalogsOpenOverARestoredDesktop) {
  QuirvaneRun run;
  run.Write("AAA.QVN", Rows({"AAA      TXT A01"}));
  run.Write("BBB.QVN", Rows({"BBB      TXT A01"}));
  {
    auto s = run.Start({"AAA"});
    test::Quit(*s);
  }
  auto s = run.Start({"BBB"});
  ASSERT_TRUE(s->WaitForText("BBB      TXT A01"));
  Settle(*s);
  EXPECT_EQ(WindowCorners(*s),
            (std::vector<std::pair<int, int>>{{1, 0}, {2, 1}}));
  EXPECT_NE(s->RowText(1).find("/AAA.QVN"), std::string::npos);
  EXPECT_NE(s->RowText(2).find("/BBB.QVN"), std::string::npos);
  test::Quit(*s);
}

// A full path of 79 characters is the longest a catalog name may have.
TEST(CommandLine, AFullPathOfSeventyNineCharactersOpens) {
  QuirvaneRun run;
  const std::string dir = run.RealDir();
  const std::string name = std::string(79 - dir.size() - 1 - 4, 'n') + ".QVN";
  ASSERT_EQ((dir + "/" + name).size(), 79u);
  run.Write(name, Rows({"LONG     TXT A01"}));
  auto s = run.Start({name}, 25, 100);
  EXPECT_TRUE(s->WaitForTextOnRow(2, "LONG     TXT A01"));
  test::Quit(*s);
}

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
  QuirvaneRun run;
  const Detached help = RunDetached({"--help"}, run.Dir());
  EXPECT_EQ(help.Status, 0);
  EXPECT_EQ(help.Out.rfind("Usage: quirvane", 0), 0u) << help.Out;
  EXPECT_NE(help.Out.find("--version"), std::string::npos);
  EXPECT_EQ(help.Err, "");

  const Detached version = RunDetached({"--version"}, run.Dir());
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(LineCount(version.Out), 1u) << version.Out;
  EXPECT_NE(version.Out.find("v1.6"), std::string::npos) << version.Out;
  EXPECT_EQ(version.Err, "");
  // The first option decides, before any catalog is looked at.
  EXPECT_EQ(RunDetached({"CAT", "--version"}, run.Dir()).Out, version.Out);
  EXPECT_TRUE(FileNamesIn(run.Dir()).empty());
}

// An unknown option or a name too long for a catalog: one line on standard
// error, status 2, and the terminal never touched.
TEST(CommandLine, MistakesGiveOneLineAndStatusTwo) {
  QuirvaneRun run;
  const std::string tooLong = std::string(80, 'x') + ".QVN";
  const std::vector<std::vector<std::string>> kMistakes = {
      {"-x"}, {"--bogus"}, {"CAT", "--nope"}, {tooLong}, {"CAT", tooLong}};
  for (const std::vector<std::string>& args : kMistakes) {
    SCOPED_TRACE(args.back());
    const Detached detached = RunDetached(args, run.Dir());
    EXPECT_EQ(detached.Status, 2);
    EXPECT_EQ(detached.Out, "");
    EXPECT_EQ(LineCount(detached.Err), 1u) << detached.Err;
    EXPECT_EQ(detached.Err.rfind("quirvane: ", 0), 0u) << detached.Err;

    e2e::Session s({.Argv =
                        [&] {
                          std::vector<std::string> argv = {QUIRVANE_PATH};
                          argv.insert(argv.end(), args.begin(), args.end());
                          return argv;
                        }(),
                    .Env = {{"SETTING", run.Dir()}},
                    .WorkDir = run.Dir()});
    EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::Exited(2));
    EXPECT_EQ(s.Output().find('\x1b'), std::string::npos)
        << ::testing::PrintToString(s.Output());
    EXPECT_TRUE(s.TermiosRestored());
  }
  EXPECT_TRUE(FileNamesIn(run.Dir()).empty());
}

// A directory or a FIFO named, as typed or once .QVN is added: refused in
// one line that names it, status 2, before the terminal is touched, and no
// catalog or settings file made in its place.
TEST(CommandLine, ANameThatIsNoRegularFileIsRefused) {
  QuirvaneRun run;
  ASSERT_EQ(::mkdir(run.Path("maps").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(run.Path("X.QVN").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(run.Path("fifo").c_str(), 0600), 0);
  const std::vector<std::string> kBefore = FileNamesIn(run.Dir());
  const std::string dir = run.RealDir();
  const struct {
    std::vector<std::string> Args;
    std::string Line;
  } kCases[] = {
      {{"maps"}, dir + "/maps: is a directory"},
      {{"CAT", "X"}, dir + "/X.QVN: is a directory"},
      {{"fifo"}, dir + "/fifo: is a named pipe (FIFO)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Args.back());
    const std::string line = "quirvane: " + c.Line + "\n";
    const Detached detached = RunDetached(c.Args, run.Dir());
    EXPECT_EQ(detached.Status, 2);
    EXPECT_EQ(detached.Out, "");
    EXPECT_EQ(detached.Err, line);

    std::vector<std::string> argv = {QUIRVANE_PATH};
    argv.insert(argv.end(), c.Args.begin(), c.Args.end());
    e2e::Session s(
        {.Argv = argv, .Env = {{"SETTING", run.Dir()}}, .WorkDir = run.Dir()});
    EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::Exited(2));
    EXPECT_EQ(s.Output().find('\x1b'), std::string::npos)
        << ::testing::PrintToString(s.Output());
    EXPECT_NE(s.Output().find("quirvane: " + c.Line), std::string::npos)
        << ::testing::PrintToString(s.Output());
    EXPECT_TRUE(s.TermiosRestored());
  }
  EXPECT_EQ(FileNamesIn(run.Dir()), kBefore);
}

// What a line on standard error that repeats a name shows of it: each
// control character as a backslash and three octal digits, never the raw
// byte, which could move the cursor or change the terminal.
TEST(CommandLine, ControlCharactersOfNamesAreShownQuoted) {
  QuirvaneRun run;
  const std::string dir = run.RealDir();
  const std::string colour = "d\x1b[31m\x07";
  ASSERT_EQ(::mkdir(run.Path(colour).c_str(), 0755), 0);
  const std::string tooLong = std::string(80, 'x') + "\x1b[2J.QVN";
  const struct {
    std::vector<std::string> Args;
    std::string Line;
  } kCases[] = {
      {{"-\x1b[2J\x1b[H"},
       "unknown option -\\033[2J\\033[H (see quirvane --help)"},
      {{"--\tx\n"}, "unknown option --\\011x\\012 (see quirvane --help)"},
      {{tooLong},
       "path too long (over 79 characters): " + dir + "/" +
           std::string(80, 'x') + "\\033[2J.QVN (see quirvane --help)"},
      {{colour}, dir + "/d\\033[31m\\007: is a directory"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args.back()));
    const Detached detached = RunDetached(c.Args, run.Dir());
    EXPECT_EQ(detached.Status, 2);
    EXPECT_EQ(detached.Err, "quirvane: " + c.Line + "\n");
  }

  // And a terminal type from the environment, on a terminal.
  e2e::Session s({.Argv = {QUIRVANE_PATH},
                  .Env = {{"SETTING", run.Dir()}, {"TERM", "vt\x1b[?1049h"}},
                  .WorkDir = run.Dir()});
  EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::Exited(1));
  EXPECT_EQ(s.Output().find('\x1b'), std::string::npos)
      << ::testing::PrintToString(s.Output());
  EXPECT_NE(s.Output().find("\"vt\\033[?1049h\""), std::string::npos)
      << ::testing::PrintToString(s.Output());
  EXPECT_TRUE(s.TermiosRestored());
  EXPECT_EQ(FileNamesIn(run.Dir()), std::vector<std::string>{colour});
}

// --add-files catalogues a directory without the terminal: the counts on
// standard output and the catalog saved, or one line on standard error,
// the catalog as it was, and the status that says why.
TEST(CommandLine, AddFilesCataloguesADirectoryWithoutTheTerminal) {
  QuirvaneRun run;
  run.Write("CAT.QVN", Rows({test::Row("ZETA", "TXT", "A01")}));
  run.Write("CAT.MAP", "A01 First map\r\nB07 Second map\r\n");
  std::filesystem::create_directories(run.Path("disk/sub"));
  for (const char* name : {"disk/readme.txt", "disk/zeta.txt",
                           "disk/archive.tar.gz", "disk/sub/notes.doc", "disk/+"})
    run.Write(name, "");
  const std::string before = run.Read("CAT.QVN");
  const struct {
    const char* Name;
    std::vector<std::string> Args;
    int Status;
    std::string Out;
    std::string Err;  // what standard error mentions
  } kCases[] = {
      {"a map code the map list does not hold",
       {"--add-files", "disk", "--map", "C12", "CAT"}, 2, "", "C12"},
      {"no such directory",
       {"--add-files", "gone", "--map", "A01", "CAT"}, 1, "",
       "No such file or directory"},
      {"a usage mistake", {"--add-files", "disk", "CAT"}, 2, "", "--map"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    const Detached d = RunDetached(c.Args, run.Path(""));
    EXPECT_EQ(d.Status, c.Status);
    EXPECT_EQ(d.Out, c.Out);
    EXPECT_NE(d.Err.find(c.Err), std::string::npos) << d.Err;
    EXPECT_EQ(run.Read("CAT.QVN"), before);
  }

  const Detached added = RunDetached(
      {"--add-files", "disk", "--map", "b7", "--recursive", "CAT"}, run.Path(""));
  EXPECT_EQ(added.Status, 0) << added.Err;
  EXPECT_EQ(added.Out,
            "3 rows were added\n1 name was already in the catalog\n"
            "1 name had nothing left\n");
  EXPECT_EQ(added.Err, "");
  EXPECT_EQ(run.Read("CAT.QVN"),
            "ARCHIVET GZ  B07\r\nNOTES    DOC B07\r\nREADME   TXT B07\r\n"
            "ZETA     TXT A01\r\n");

  // A file another tool wrote, with repeated names, is not cut down.
  run.Write("DUP.QVN", "ZETA     TXT A01\r\nZETA     TXT B07\r\n");
  const Detached refused =
      RunDetached({"--add-files", "disk", "--map", "A01", "DUP"}, run.Path(""));
  EXPECT_EQ(refused.Status, 1);
  EXPECT_NE(refused.Err.find("open it in the program"), std::string::npos)
      << refused.Err;
  EXPECT_EQ(run.Read("DUP.QVN"), "ZETA     TXT A01\r\nZETA     TXT B07\r\n");
}

// A current directory that cannot be found, removed after the shell went
// into it or deeper than getcwd can tell: one line that says so, status 1,
// the terminal untouched, and no file made in the root instead. The version
// needs no directory.
TEST(CommandLine, ALostCurrentDirectoryIsRefused) {
  const std::string kRemoved =
      std::string("quirvane: cannot find the current directory: ") +
      std::strerror(ENOENT);
  const std::string kTooDeep =
      std::string("quirvane: cannot find the current directory: ") +
      std::strerror(ENAMETOOLONG);
  // What the shell does in $1, a directory made for it, before it starts
  // the program: removes it, or goes 22 directories of 200 characters ($2)
  // down from it.
  const std::string kRemove = "rmdir \"$1\"";
  const std::string kGoDeeper =
      "i=0; while [ $i -lt 22 ]; do mkdir \"$2\" && cd -P \"$2\" || exit 9; "
      "i=$((i+1)); done";
  const struct {
    const char* What;
    std::string Shell;
    std::vector<std::string> Args;
    int Status;
    std::string Shown;
  } kCases[] = {
      {"removed", kRemove, {"CAT"}, 1, kRemoved},
      {"removed, no names", kRemove, {}, 1, kRemoved},
      {"removed, a name too long, never shown under the root",
       kRemove,
       {std::string(80, 'x')},
       1,
       kRemoved},
      {"too deep", kGoDeeper, {"CAT"}, 1, kTooDeep},
      {"removed, the version", kRemove, {"--version"}, 0, "Quirvane v1.6"},
  };
  const std::vector<std::string> rootBefore = FileNamesIn("/");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.What);
    QuirvaneRun run;
    ASSERT_EQ(::mkdir(run.Path("here").c_str(), 0755), 0);
    std::vector<std::string> argv = {
        "/bin/sh",
        "-c",
        "cd \"$1\" && " + c.Shell + " && shift 2 && exec \"$0\" \"$@\"",
        QUIRVANE_PATH,
        run.Path("here"),
        std::string(200, 'd')};
    argv.insert(argv.end(), c.Args.begin(), c.Args.end());
    // SETTING unset, so that the settings file would go to the current
    // directory.
    e2e::Session s({.Argv = argv,
                    .Env = {{"SETTING", std::nullopt}},
                    .WorkDir = run.Dir()});
    EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::Exited(c.Status));
    EXPECT_EQ(s.Output(), c.Shown + "\r\n");
    EXPECT_TRUE(s.TermiosRestored());
  }
  const std::vector<std::string> rootAfter = FileNamesIn("/");
  std::vector<std::string> added;
  std::set_difference(rootAfter.begin(), rootAfter.end(), rootBefore.begin(),
                      rootBefore.end(), std::back_inserter(added));
  EXPECT_EQ(added, std::vector<std::string>{});
}

// Too few file descriptors for curses to read the terminal type's entry,
// or for the signal pipe: the reason names the want of descriptors. The
// descriptors a make or test runner above passes down are closed first, so
// that the program starts with the standard three alone.
TEST(CommandLine, TooFewFileDescriptorsAreNamedAsTheReason) {
#ifdef __SANITIZE_ADDRESS__
  // The sanitizers' own runtime wants a descriptor more than the program.
  const std::vector<int> limits = {5, 6};
#else
  const std::vector<int> limits = {4, 5, 6};
#endif
  for (const int limit : limits) {
    SCOPED_TRACE(limit);
    QuirvaneRun run;
    const std::string closeAndLimit =
        "for fd in 3 4 5 6 7 8 9; do eval \"exec $fd>&-\"; done; ulimit -n " +
        std::to_string(limit);
    e2e::Session s(
        {.Argv = {"/bin/sh", "-c", closeAndLimit + " && exec \"$0\"",
                  QUIRVANE_PATH},
         .Env = {{"SETTING", run.Dir()}},
         .WorkDir = run.Dir()});
    EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::Exited(1));
    const std::string& out = s.Output();
    const size_t at = out.find(kCannotUse);
    ASSERT_NE(at, std::string::npos) << ::testing::PrintToString(out);
    EXPECT_NE(ReasonAfter(out, at).find(std::strerror(EMFILE)),
              std::string::npos)
        << ::testing::PrintToString(out);
    EXPECT_TRUE(s.TermiosRestored());
    EXPECT_TRUE(FileNamesIn(run.Dir()).empty());
  }
}

// Without a controlling terminal the program cannot run: it says why in one
// line and writes no file.
TEST(CommandLine, NoTerminalAtAll) {
  QuirvaneRun run;
  const Detached detached = RunDetached({}, run.Dir());
  EXPECT_EQ(detached.Status, 1);
  EXPECT_EQ(detached.Out, "");
  EXPECT_EQ(LineCount(detached.Err), 1u) << detached.Err;
  EXPECT_EQ(detached.Err.rfind(kCannotUse, 0), 0u) << detached.Err;
  EXPECT_NE(ReasonAfter(detached.Err, 0), "") << detached.Err;
  EXPECT_TRUE(FileNamesIn(run.Dir()).empty());
}

// A terminal whose type is missing or unknown, or too small for the menu
// bar, a window and the status line: status 1, the reason in one line, the
// terminal as it was, and no file written.
TEST(CommandLine, ATerminalThatCannotBeUsed) {
  const struct {
    const char* What;
    std::optional<std::string> Term;
    int Rows, Cols;
  } kCases[] = {
      {"TERM unset", std::nullopt, 25, 80},
      {"TERM=dumb", "dumb", 25, 80},
      {"an unknown TERM", "nonexistent-term", 25, 80},
      {"20x5", "xterm-256color", 5, 20},
      {"too few lines", "xterm-256color", 7, 80},
      {"too few columns", "xterm-256color", 25, 15},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.What);
    QuirvaneRun run;
    e2e::Session s({.Argv = {QUIRVANE_PATH},
                    .Rows = c.Rows,
                    .Cols = c.Cols,
                    .Env = {{"SETTING", run.Dir()}, {"TERM", c.Term}},
                    .WorkDir = run.Dir()});
    EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::Exited(1));
    const std::string& out = s.Output();
    const size_t at = out.find(kCannotUse);
    ASSERT_NE(at, std::string::npos) << ::testing::PrintToString(out);
    EXPECT_NE(ReasonAfter(out, at), "") << ::testing::PrintToString(out);
    EXPECT_EQ(out.find('\n', at), out.size() - 1)
        << ::testing::PrintToString(out);
    EXPECT_TRUE(s.TermiosRestored());
    EXPECT_FALSE(s.Props().AltScreen);
    EXPECT_TRUE(s.Props().CursorVisible);
    EXPECT_TRUE(FileNamesIn(run.Dir()).empty());
  }
}

// Standard input or output redirected, a controlling terminal there: the
// program runs on that terminal. The shell that redirects stays, holding the
// terminal open as a login shell would.
TEST(CommandLine, RedirectedStandardFilesStillUseTheTerminal) {
  for (const char* redirect :
       {"</dev/null", ">/dev/null", "</dev/null >/dev/null 2>/dev/null"}) {
    SCOPED_TRACE(redirect);
    QuirvaneRun run;
    run.Write("CAT.QVN", Rows({"ALPHA    TXT B07"}));
    e2e::Session s(
        {.Argv = {"/bin/sh", "-c", std::string("\"$0\" CAT ") + redirect,
                  QUIRVANE_PATH},
         .Env = {{"SETTING", run.Dir()}},
         .WorkDir = run.Dir()});
    ASSERT_TRUE(s.WaitForText(kMenuBarLabel));
    ASSERT_TRUE(s.WaitForTextOnRow(2, "ALPHA    TXT B07"));
    Settle(s);
    s.Key("F1");
    ASSERT_TRUE(s.WaitForText("Information"));
    s.Key("Enter");
    test::Quit(s);
    EXPECT_TRUE(s.TermiosRestored());
  }
}

// --find and --csv read catalogs without the terminal: the rows on
// standard output byte for byte, each catalog that cannot be read told on
// standard error and skipped, and the status that says how it went.
class FindAndCsv : public ::testing::Test {
 protected:
  FindAndCsv() {
    run.Write("CAT.QVN",
              Rows({"README   TXT A01", "NOTES    TXT B07", "MAKEFILE     A01",
                    "ZETA     DOC B07", "README   TXT B07"}));
    run.Write("CAT.MAP", "A01 Disk \"one\", box 2\r\nB07 Tapes\r\n");
    std::filesystem::create_directories(run.Path("disk/sub"));
    run.Write("disk/OTHER.QVN", Rows({"NOTES    TXT C11"}));
    run.Write("disk/sub/DEEP.QVN", Rows({"NOTES    TXT C11"}));
    run.Write("disk/notes.txt", Rows({"NOTES    TXT C11"}));
    EXPECT_EQ(::mkfifo(run.Path("PIPE.QVN").c_str(), 0600), 0);
  }

  // The line that tells that the catalog name in the directory cannot be
  // opened, and why.
  std::string OpenError(const std::string& name, const std::string& why) {
    return "quirvane: " + dir + "/" + name + ": Open error: " + why + "\n";
  }

  QuirvaneRun run;
  const std::string dir = run.RealDir();
  const std::string kDisk = "\"Disk \"\"one\"\", box 2\"";
};

TEST_F(FindAndCsv, FindPrintsTheMatchingRowsOfCatalogsAndDirectories) {
  const std::vector<std::string> before = FileNamesIn(run.Dir());
  const struct {
    const char* Name;
    std::vector<std::string> Args;
    int Status;
    std::string Out;
    std::string Err;
  } kCases[] = {
      {"a catalog and a directory, not below it",
       {"--find", "*.txt", "disk", "CAT"},
       0,
       dir + "/CAT.QVN\tNOTES.TXT\tB07\tTapes\n" + dir +
           "/CAT.QVN\tREADME.TXT\tA01\tDisk \"one\", box 2\n" + dir +
           "/disk/OTHER.QVN\tNOTES.TXT\tC11\t\n",
       ""},
      {"a map code, a name without an extension",
       {"--find", "*", "--map", "b7", "CAT.QVN"},
       0,
       dir + "/CAT.QVN\tNOTES.TXT\tB07\tTapes\n" + dir +
           "/CAT.QVN\tZETA.DOC\tB07\tTapes\n",
       ""},
      {"only the repeat of a row would match",
       {"--find", "readme.txt", "--map", "B07", "CAT"},
       1,
       "",
       ""},
      {"nothing matches", {"--find", "Q*", "CAT", "disk"}, 1, "", ""},
      {"catalogs that cannot be read are skipped",
       {"--find", "MAKE*", "PIPE", "CAT", "GONE\x1b[2J"},
       1,
       dir + "/CAT.QVN\tMAKEFILE\tA01\tDisk \"one\", box 2\n",
       OpenError("GONE\\033[2J.QVN", "No such file or directory") +
           OpenError("PIPE.QVN", "Is a named pipe (FIFO)")},
      {"an invalid pattern",
       {"--find", "a/b", "CAT"},
       2,
       "",
       "quirvane: invalid file pattern a/b: the characters of a file name and "
       "* and ? only (see quirvane --help)\n"},
      {"no catalog",
       {"--find", "*"},
       2,
       "",
       "quirvane: --find needs a catalog or a directory (see quirvane "
       "--help)\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    const Detached d = RunDetached(c.Args, run.Dir());
    EXPECT_EQ(d.Status, c.Status);
    EXPECT_EQ(d.Out, c.Out);
    EXPECT_EQ(d.Err, c.Err);
  }
  EXPECT_EQ(FileNamesIn(run.Dir()), before) << "no settings file written";
}

TEST_F(FindAndCsv, CsvWritesTheCatalogAsItOpens) {
  const Detached csv = RunDetached({"--csv", "CAT"}, run.Dir());
  EXPECT_EQ(csv.Status, 0);
  EXPECT_EQ(csv.Out,
            "name,extension,map,description\r\n"
            "MAKEFILE,,A01," +
                kDisk +
                "\r\n"
                "NOTES,TXT,B07,Tapes\r\n"
                "README,TXT,A01," +
                kDisk +
                "\r\n"
                "ZETA,DOC,B07,Tapes\r\n");
  EXPECT_EQ(csv.Err, "");

  const struct {
    std::vector<std::string> Args;
    int Status;
    std::string Err;
  } kFailures[] = {
      {{"--csv", "GONE"},
       1,
       OpenError("GONE.QVN", "No such file or directory")},
      {{"--csv", "PIPE"}, 1, OpenError("PIPE.QVN", "Is a named pipe (FIFO)")},
      {{"--csv", "CAT", "disk"},
       2,
       "quirvane: --csv takes one catalog (see quirvane --help)\n"},
  };
  for (const auto& c : kFailures) {
    SCOPED_TRACE(c.Args.back());
    const Detached d = RunDetached(c.Args, run.Dir());
    EXPECT_EQ(d.Status, c.Status);
    EXPECT_EQ(d.Out, "");
    EXPECT_EQ(d.Err, c.Err);
  }
}

}  // namespace
