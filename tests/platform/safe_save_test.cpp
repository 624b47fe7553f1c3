#include "platform/safe_save.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/faulty_files.h"
#include "support/temp_dir.h"

namespace {

ContentWriter Content(const std::string& text) {
  return [text](const std::function<bool(std::string_view)>& emit) {
    // In pieces, as the catalog writer emits them.
    for (std::size_t at = 0; at < text.size(); at += 5) {
      if (!emit(std::string_view(text).substr(at, 5)))
        return false;
    }
    return true;
  };
}

struct stat StatOf(const std::string& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info;
}

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class SafeSaveTest : public ::testing::Test {
 protected:
  SaveOutcome Save(const std::string& name, const std::string& text) {
    return SaveFileSafely(files, dir / name, Content(text), spare.Path());
  }

  TempDir dir;
  TempDir spare;
  FaultyFiles files;
};

TEST_F(SafeSaveTest, ReplacesTheFileKeepingItsPermissions) {
  WriteBytes(dir / "CAT.QVN", "old content");
  ::chmod((dir / "CAT.QVN").c_str(), 0640);
  const ino_t before = StatOf(dir / "CAT.QVN").st_ino;
  EXPECT_EQ(Save("CAT.QVN", "new content").Result, SaveResult::Saved);
  EXPECT_EQ(ReadBytes(dir / "CAT.QVN"), "new content");
  EXPECT_EQ(StatOf(dir / "CAT.QVN").st_mode & 07777, 0640u);
  EXPECT_NE(StatOf(dir / "CAT.QVN").st_ino, before);
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"CAT.QVN"});
}

TEST_F(SafeSaveTest, CreatesANewFileUnderTheUmask) {
  const mode_t mask = ::umask(022);
  EXPECT_EQ(Save("NEW.QVN", "rows").Result, SaveResult::Saved);
  ::umask(mask);
  EXPECT_EQ(ReadBytes(dir / "NEW.QVN"), "rows");
  EXPECT_EQ(StatOf(dir / "NEW.QVN").st_mode & 07777, 0644u);
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"NEW.QVN"});
}

TEST_F(SafeSaveTest, SavesThroughASymbolicLinkThatStaysALink) {
  ::mkdir((dir / "real").c_str(), 0755);
  WriteBytes(dir / "real/CAT.QVN", "old");
  ASSERT_EQ(::symlink("real/CAT.QVN", (dir / "LINK.QVN").c_str()), 0);
  EXPECT_EQ(Save("LINK.QVN", "new").Result, SaveResult::Saved);
  EXPECT_TRUE(S_ISLNK(StatOf(dir / "LINK.QVN").st_mode));
  EXPECT_EQ(ReadBytes(dir / "real/CAT.QVN"), "new");
  ASSERT_EQ(::symlink("LOOP.QVN", (dir / "LOOP.QVN").c_str()), 0);
  EXPECT_EQ(Save("LOOP.QVN", "x").Result, SaveResult::OpenFailed);
}

TEST_F(SafeSaveTest, AFileWithSeveralLinksIsRewrittenInPlace) {
  WriteBytes(dir / "CAT.QVN", "old");
  ASSERT_EQ(::link((dir / "CAT.QVN").c_str(), (dir / "OTHER.QVN").c_str()), 0);
  const ino_t before = StatOf(dir / "CAT.QVN").st_ino;
  EXPECT_EQ(Save("CAT.QVN", "new and longer").Result, SaveResult::Saved);
  EXPECT_EQ(ReadBytes(dir / "OTHER.QVN"), "new and longer");
  EXPECT_EQ(StatOf(dir / "CAT.QVN").st_ino, before);
  EXPECT_EQ(Names(dir.Path()),
            (std::vector<std::string>{"CAT.QVN", "OTHER.QVN"}));
  EXPECT_TRUE(Names(spare.Path()).empty());
}

TEST_F(SafeSaveTest, RefusesWhatIsNotAPlainFile) {
  ::mkdir((dir / "SUB.QVN").c_str(), 0755);
  EXPECT_EQ(Save("SUB.QVN", "x").Result, SaveResult::OpenFailed);
  EXPECT_EQ(Save("NO-DIR/CAT.QVN", "x").Result, SaveResult::OpenFailed);
}

// Every failure on the way to the rename leaves the old file as it was and
// no new file behind.
TEST_F(SafeSaveTest, AFailureBeforeTheRenameLeavesTheOldFileUntouched) {
  const std::string old = "old content\r\n";
  struct Case {
    const char* name;
    FaultyFiles::Call call;
    int error;
  };
  const Case cases[] = {{"write", FaultyFiles::kWrite, ENOSPC},
                        {"later write", FaultyFiles::kWrite, EIO},
                        {"flush", FaultyFiles::kFsync, EIO},
                        {"close", FaultyFiles::kClose, EIO}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir / "CAT.QVN", old);
    FaultyFiles failing;
    failing.Fail(c.call, std::string(c.name) == "later write" ? 3 : 1, c.error);
    const SaveOutcome outcome = SaveFileSafely(
        failing, dir / "CAT.QVN", Content(std::string(100, 'n')), spare.Path());
    EXPECT_EQ(outcome.Result, SaveResult::WriteFailed);
    EXPECT_EQ(ReadBytes(dir / "CAT.QVN"), old);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"CAT.QVN"});
  }
}

TEST_F(SafeSaveTest, RefusedRenameOrOwnerFallsBackToRewritingInPlace) {
  for (const FaultyFiles::Call call :
       {FaultyFiles::kRename, FaultyFiles::kFchmod}) {
    WriteBytes(dir / "CAT.QVN", "old");
    FaultyFiles failing;
    failing.Fail(call, 1, EPERM);
    const ino_t before = StatOf(dir / "CAT.QVN").st_ino;
    EXPECT_EQ(
        SaveFileSafely(failing, dir / "CAT.QVN", Content("new"), spare.Path())
            .Result,
        SaveResult::Saved);
    EXPECT_EQ(ReadBytes(dir / "CAT.QVN"), "new");
    EXPECT_EQ(StatOf(dir / "CAT.QVN").st_ino, before);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"CAT.QVN"});
  }
}

TEST_F(SafeSaveTest, AFailedRewriteInPlacePutsTheOldContentBack) {
  const std::string old(70000, 'o');  // more than one copy buffer
  WriteBytes(dir / "CAT.QVN", old);
  ASSERT_EQ(::link((dir / "CAT.QVN").c_str(), (dir / "OTHER.QVN").c_str()), 0);
  // The writes of the copy come first; then the new content fails.
  files.Fail(FaultyFiles::kFsync, 2, EIO);
  const SaveOutcome outcome = Save("CAT.QVN", "new");
  EXPECT_EQ(outcome.Result, SaveResult::WriteFailed);
  EXPECT_TRUE(outcome.KeptCopy.empty());
  EXPECT_EQ(ReadBytes(dir / "CAT.QVN"), old);
  EXPECT_EQ(Names(dir.Path()),
            (std::vector<std::string>{"CAT.QVN", "OTHER.QVN"}));
}

TEST_F(SafeSaveTest, WhenTheOldContentCannotBePutBackItsCopyIsNamed) {
  WriteBytes(dir / "CAT.QVN", "old content");
  ASSERT_EQ(::link((dir / "CAT.QVN").c_str(), (dir / "OTHER.QVN").c_str()), 0);
  files.Fail(FaultyFiles::kFsync, 2, EIO, true);
  const SaveOutcome outcome = Save("CAT.QVN", "new");
  EXPECT_EQ(outcome.Result, SaveResult::WriteFailed);
  ASSERT_FALSE(outcome.KeptCopy.empty());
  EXPECT_EQ(ReadBytes(outcome.KeptCopy), "old content");
  EXPECT_EQ(StatOf(outcome.KeptCopy).st_mode & 07777, 0600u);
}

TEST_F(SafeSaveTest, TheCopyGoesToTheSpareDirectoryWhenNotBesideTheFile) {
  WriteBytes(dir / "CAT.QVN", "old content");
  ASSERT_EQ(::link((dir / "CAT.QVN").c_str(), (dir / "OTHER.QVN").c_str()), 0);
  files.OpenFilter = [&](const std::string& path) {
    return path.rfind(dir.Path() + "/.", 0) == 0;  // new files beside it
  };
  files.Fail(FaultyFiles::kOpen, 1, EACCES, true);
  EXPECT_EQ(Save("CAT.QVN", "new").Result, SaveResult::Saved);
  EXPECT_EQ(ReadBytes(dir / "OTHER.QVN"), "new");
  EXPECT_TRUE(Names(spare.Path()).empty());
}

// Runs body as an unprivileged user (in a child process when the tests run
// as root, since root writes anywhere) and gives its exit status.
int RunUnprivileged(const std::function<int()>& body) {
  if (::geteuid() != 0)
    return body();
  const pid_t child = ::fork();
  if (child == 0) {
    const gid_t nogroup = 65534;
    if (::setgroups(1, &nogroup) != 0 || ::setgid(65534) != 0 ||
        ::setuid(65534) != 0) {
      ::_exit(99);
    }
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

TEST_F(SafeSaveTest, AReadOnlyDirectory) {
  ::chmod(spare.Path().c_str(), 0777);
  WriteBytes(dir / "OPEN.QVN", "old");
  ::chmod((dir / "OPEN.QVN").c_str(), 0666);
  WriteBytes(dir / "SHUT.QVN", "old");
  ::chmod((dir / "SHUT.QVN").c_str(), 0644);
  ::chmod(dir.Path().c_str(), 0555);
  const std::string spareDir = spare.Path();
  auto result = [&](const std::string& name) {
    return RunUnprivileged([&] {
      return static_cast<int>(
          SaveFileSafely(SystemFiles(), dir / name, Content("new"), spareDir)
              .Result);
    });
  };
  // A writable file is rewritten in place, its copy kept in the spare
  // directory meanwhile.
  EXPECT_EQ(result("OPEN.QVN"), static_cast<int>(SaveResult::Saved));
  EXPECT_EQ(ReadBytes(dir / "OPEN.QVN"), "new");
  EXPECT_EQ(result("SHUT.QVN"), static_cast<int>(SaveResult::OpenFailed));
  EXPECT_EQ(ReadBytes(dir / "SHUT.QVN"), "old");
  EXPECT_EQ(result("NEW.QVN"), static_cast<int>(SaveResult::OpenFailed));
  ::chmod(dir.Path().c_str(), 0755);
  EXPECT_EQ(Names(dir.Path()),
            (std::vector<std::string>{"OPEN.QVN", "SHUT.QVN"}));
  EXPECT_TRUE(Names(spare.Path()).empty());
}

}  // namespace
