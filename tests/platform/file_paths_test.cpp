#include "platform/file_paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace {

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
  EXPECT_EQ(JoinPath("", "b"), "b");
}

TEST(FilePaths, ResolveLinksFollowsChainsAndStopsLoops) {
  TempDir dir;
  WriteBytes(dir / "real", "x");
  ASSERT_EQ(::symlink("real", (dir / "one").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "one").c_str(), (dir / "two").c_str()), 0);
  ASSERT_EQ(::symlink("loop-b", (dir / "loop-a").c_str()), 0);
  ASSERT_EQ(::symlink("loop-a", (dir / "loop-b").c_str()), 0);
  std::string target;
  ASSERT_TRUE(ResolveLinks(SystemFiles(), dir / "two", target));
  EXPECT_EQ(target, dir / "real");
  ASSERT_TRUE(ResolveLinks(SystemFiles(), dir / "new-file", target));
  EXPECT_EQ(target, dir / "new-file");
  EXPECT_FALSE(ResolveLinks(SystemFiles(), dir / "loop-a", target));
}

TEST(FilePaths, FindIgnoringCaseTakesTheFirstNameInByteOrder) {
  TempDir dir;
  WriteBytes(dir / "cat.map", "");
  WriteBytes(dir / "Cat.Map", "");
  EXPECT_EQ(FindIgnoringCase(SystemFiles(), dir / "CAT.MAP"), dir / "Cat.Map");
  EXPECT_EQ(FindIgnoringCase(SystemFiles(), dir / "DOG.MAP"), "");
  EXPECT_EQ(FindIgnoringCase(SystemFiles(), dir / "none/CAT.MAP"), "");
}

TEST(FilePaths, OpenRegularFileRefusesWhatIsNotAPlainFile) {
  TempDir dir;
  WriteBytes(dir / "plain", "12345");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  off_t size = -1;
  const int fd = OpenRegularFile(SystemFiles(), dir / "plain", size);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(size, 5);
  ::close(fd);
  for (const std::string& path :
       {dir.Path(), dir / "fifo", std::string("/dev/zero"), dir / "missing"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(OpenRegularFile(SystemFiles(), path, size), -1);
  }
}

}  // namespace
