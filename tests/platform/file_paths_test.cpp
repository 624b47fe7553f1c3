#include "platform/file_paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/faulty_files.h"
#include "support/temp_dir.h"

namespace {

// Works on the text alone: "." and doubled slashes drop out, and ".." removes the name before it,
// so "/a/./b/../c" becomes "/a/c". At the root ".." has nothing to remove and stays there.
TEST(FilePaths, NormalizeByTheTextKeepingTheCase) {
  for (const auto& [in, out] : std::vector<std::pair<const char*, const char*>>{
           {"/a/./b/../c", "/a/c"},
           {"/a//b/", "/a/b"},
           {"/..", "/"},
           {"/../x", "/x"},
           {"/", "/"},
           {"/A/b/../C.QVN", "/A/C.QVN"},
       })
    EXPECT_EQ(NormalizePath(in), out) << in;
}

// A relative path is put after the directory and then normalized: "../x/./y" goes up from /home/u
// to /home and ends as /home/x/y. An absolute path ignores the directory, an empty one gives the
// directory itself, and three steps up from two levels stop at the root.
TEST(FilePaths, ExpandAgainstTheCurrentDirectory) {
  for (const auto& [in, out] : std::vector<std::pair<const char*, const char*>>{
           {"cat.qvn", "/home/u/cat.qvn"},
           {"../x/./y", "/home/x/y"},
           {"/abs/../z", "/z"},
           {"", "/home/u"},
           {"../../..", "/"},
       })
    EXPECT_EQ(ExpandPath(in, "/home/u"), out) << in;
}

struct MatchCase {
  const char* Wildcard;
  const char* Name;
  bool Matches;
};

// The pattern has to cover the whole name, so "*.QVN" refuses "a.qvnx", and "?" needs exactly one
// character, so "a?c.txt" refuses "ac.txt". A leading dot is matched only by a dot in the pattern,
// which keeps hidden names out of "*".
TEST(FilePaths, WildcardsAndPrefixesIgnoreTheCaseOfAsciiLetters) {
  for (const MatchCase& c : {
           MatchCase{"*.QVN", "a.qvn", true},
           MatchCase{"*.QVN", "B.QvN", true},
           MatchCase{"*.QVN", "a.qvnx", false},
           MatchCase{"*.Q*", "x.qa", true},
           MatchCase{"a?c.txt", "abc.TXT", true},
           MatchCase{"a?c.txt", "ac.txt", false},
           MatchCase{"*", ".hidden", false},
           MatchCase{".*", ".hidden", true},
       }) {
    EXPECT_EQ(MatchesWildcard(c.Wildcard, c.Name), c.Matches)
        << c.Wildcard << " " << c.Name;
  }
  EXPECT_TRUE(IsWild("dir/*.Q*"));
  EXPECT_TRUE(IsWild("a?"));
  EXPECT_FALSE(IsWild("/a/b.qvn"));
  EXPECT_TRUE(StartsWithIgnoringCase("Zeta.QVN", "zE"));
  EXPECT_TRUE(StartsWithIgnoringCase("Zeta.QVN", ""));
  // The prefix is one character longer than the name, so there is no match although all of the
  // name agrees.
  EXPECT_FALSE(StartsWithIgnoringCase("Zeta", "zeta."));
  EXPECT_FALSE(StartsWithIgnoringCase("\x8E", "\x84")) << "only ASCII folds";
}

// Answers getcwd with a path that does not start at the root, as Linux
// does for a directory outside the process's root.
class UnreachableCwd : public FileSystem {
 public:
  // Reports success, so a caller that looks only at the result would take this for a usable path.
  int GetCurrentDirectory(std::string& path) override {
    path = "(unreachable)/elsewhere";
    return 0;
  }
};

// Puts the process back in the directory it was in when made.
class ComeBack {
 public:
  ComeBack() : fd_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~ComeBack() {
    EXPECT_EQ(::fchdir(fd_), 0);
    ::close(fd_);
  }
  ComeBack(const ComeBack&) = delete;
  ComeBack& operator=(const ComeBack&) = delete;

 private:
  int fd_;
};

TEST(FilePaths, CurrentDirectoryFollowsChdir) {
  TempDir dir;
  ComeBack back;
  const std::string real = std::filesystem::canonical(dir.Path()).string();
  FileSystem& files = SystemFiles();
  ASSERT_EQ(files.ChangeDirectory(dir.Path()), 0);
  EXPECT_EQ(CurrentDirectory(), real);
  EXPECT_EQ(files.ChangeDirectory(dir / "missing"), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(CurrentDirectory(), real);
}

// A directory that cannot be told is no path at all, never the root, and
// errno says why.
TEST(FilePaths, CurrentDirectoryThatCannotBeToldIsEmpty) {
  FaultyFiles removed, cutShort;
  removed.Fail(FaultyFiles::kGetCurrentDirectory, 1, ENOENT);
  cutShort.Fail(FaultyFiles::kGetCurrentDirectory, 1, ERANGE);
  UnreachableCwd unreachable;
  const struct {
    const char* What;
    FileSystem& Files;
    int Error;
  } kAnswers[] = {
      {"removed", removed, ENOENT},
      {"longer than getcwd's buffer", cutShort, ENAMETOOLONG},
      {"outside the process's root", unreachable, ENOENT},
  };
  for (const auto& c : kAnswers) {
    errno = 0;
    EXPECT_EQ(CurrentDirectory(c.Files), "") << c.What;
    EXPECT_EQ(errno, c.Error) << c.What << ": " << std::strerror(errno);
  }

  // The same from the system itself.
  TempDir dir;
  ComeBack back;
  FileSystem& files = SystemFiles();
  const std::string gone = dir / "gone";
  ASSERT_EQ(::mkdir(gone.c_str(), 0755), 0);
  ASSERT_EQ(files.ChangeDirectory(gone), 0);
  ASSERT_EQ(::rmdir(gone.c_str()), 0);
  errno = 0;
  EXPECT_EQ(CurrentDirectory(), "");
  EXPECT_EQ(errno, ENOENT) << std::strerror(errno);

  ASSERT_EQ(files.ChangeDirectory(dir.Path()), 0);
  const std::string step(200, 'd');
  for (size_t depth = 0; depth <= PATH_MAX; depth += step.size() + 1) {
    ASSERT_EQ(::mkdir(step.c_str(), 0755), 0);
    ASSERT_EQ(files.ChangeDirectory(step), 0);
  }
  errno = 0;
  EXPECT_EQ(CurrentDirectory(), "");
  EXPECT_EQ(errno, ENAMETOOLONG) << std::strerror(errno);
}

// The path is cut at its last slash: "a/" gives "a" and an empty name. The root keeps its slash,
// and a bare name gets "." as its directory.
TEST(FilePaths, SplitsAndJoins) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"/a/b/c.qvn", "/a/b", "c.qvn"},
      {"/c.qvn", "/", "c.qvn"},
      {"c.qvn", ".", "c.qvn"},
      {"a/", "a", ""},
  };
  for (const auto& [path, dir, base] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(DirName(path), dir);
    EXPECT_EQ(BaseName(path), base);
  }
  EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
  EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
  // An empty directory adds no slash, since "/b" would turn a relative name into one at the root.
  EXPECT_EQ(JoinPath("", "b"), "b");
}

TEST(FilePaths, ResolveLinksFollowsChainsAndStopsLoops) {
  TempDir dir;
  WriteBytes(dir / "real", "x");
  // The link's text is relative and has to be read from the directory the link is in, not from the
  // current one. The next link is absolute, so the chain covers both kinds.
  ASSERT_EQ(::symlink("real", (dir / "one").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "one").c_str(), (dir / "two").c_str()), 0);
  ASSERT_EQ(::symlink("loop-b", (dir / "loop-a").c_str()), 0);
  ASSERT_EQ(::symlink("loop-a", (dir / "loop-b").c_str()), 0);
  std::string target;
  ASSERT_TRUE(ResolveLinks(SystemFiles(), dir / "two", target));
  EXPECT_EQ(target, dir / "real");
  // A path that does not exist yet is a success and comes back unchanged.
  ASSERT_TRUE(ResolveLinks(SystemFiles(), dir / "new-file", target));
  EXPECT_EQ(target, dir / "new-file");
  EXPECT_FALSE(ResolveLinks(SystemFiles(), dir / "loop-a", target));
}

TEST(FilePaths, FindIgnoringCaseTakesTheFirstNameInByteOrder) {
  TempDir dir;
  // Written before "Cat.Map", so the order of creation would give the wrong answer; 'C' comes
  // before 'c' in byte order. The test needs a file system that tells the two names apart.
  WriteBytes(dir / "cat.map", "");
  WriteBytes(dir / "Cat.Map", "");
  EXPECT_EQ(FindIgnoringCase(SystemFiles(), dir / "CAT.MAP"), dir / "Cat.Map");
  EXPECT_EQ(FindIgnoringCase(SystemFiles(), dir / "DOG.MAP"), "");
  EXPECT_EQ(FindIgnoringCase(SystemFiles(), dir / "none/CAT.MAP"), "");
}

// The system's files, with the calls on paths written down, and a change
// that can be made to the files just before a path is opened.
class RecordingFiles : public FileSystem {
 public:
  std::vector<std::string> Calls;
  std::function<void()> BeforeOpen;

  int Stat(const std::string& path, struct stat& info) override {
    Calls.push_back("stat " + path);
    return FileSystem::Stat(path, info);
  }
  int Open(const std::string& path, int flags, mode_t mode) override {
    Calls.push_back("open " + path);
    // Runs after the call is noted and before the real open, so a change made here falls between
    // the caller's check of the path and its opening.
    if (BeforeOpen)
      BeforeOpen();
    return FileSystem::Open(path, flags, mode);
  }
  int Close(int fd) override {
    Calls.push_back("close");
    return FileSystem::Close(fd);
  }
};

TEST(FilePaths, OpenRegularFileOpensNothingButRegularFiles) {
  TempDir dir;
  WriteBytes(dir / "plain", "12345");
  ASSERT_EQ(::symlink("plain", (dir / "link").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = dir / "socket";
  // sun_path is an array of fixed size, and strcpy below also needs room for the closing zero,
  // hence less than and not equal.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(
      ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address),
      0);

  for (const std::string& path : {dir / "plain", dir / "link"}) {
    SCOPED_TRACE(path);
    RecordingFiles files;
    // Starts at a value no file size can have, so the 5 has to come from the call.
    off_t size = -1;
    const int fd = OpenRegularFile(files, path, size);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(size, 5);
    // No close is noted: an open descriptor is handed to the caller, who closes it.
    EXPECT_EQ(files.Calls,
              (std::vector<std::string>{"stat " + path, "open " + path}));
    ::close(fd);
  }
  // Opening a device or a FIFO can do things of its own: none is opened.
  for (const std::string& path :
       {dir.Path(), dir / "fifo", socketPath, std::string("/dev/zero"),
        std::string("/dev/null"), dir / "missing"}) {
    SCOPED_TRACE(path);
    RecordingFiles files;
    off_t size = -1;
    EXPECT_EQ(OpenRegularFile(files, path, size), -1);
    // The refusal is made from the stat alone. A later refusal would show an open in the list.
    EXPECT_EQ(files.Calls, std::vector<std::string>{"stat " + path});
  }
  ::close(listener);
}

TEST(FilePaths, OpenRegularFileRefusesAFileSwappedInAfterTheCheck) {
  TempDir dir;
  WriteBytes(dir / "other", "other file");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  ::mkdir((dir / "subdir").c_str(), 0755);
  // "other" is a regular file too, so checking the type again after the open is not enough: the
  // opened file has to be the one that was checked. With "fifo", an open that waited for a writer
  // would hang.
  for (const char* swapIn : {"other", "fifo", "subdir"}) {
    SCOPED_TRACE(swapIn);
    const std::string path = dir / "CAT.QVN";
    WriteBytes(path, "12345");
    RecordingFiles files;
    files.BeforeOpen = [&] {
      std::filesystem::remove(path);
      std::filesystem::rename(dir / swapIn, path);
    };
    off_t size = -1;
    EXPECT_EQ(OpenRegularFile(files, path, size), -1);
    // The swap is noticed only after the open, so the descriptor has to be closed before the
    // refusal is returned.
    EXPECT_EQ(files.Calls, (std::vector<std::string>{"stat " + path,
                                                     "open " + path, "close"}));
    // Clears path for the next round, where WriteBytes would otherwise meet the FIFO or the
    // directory in place of a plain file.
    std::filesystem::rename(path, dir / swapIn);
  }
}

}  // namespace
