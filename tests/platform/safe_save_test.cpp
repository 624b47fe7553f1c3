#include "platform/safe_save.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "support/faulty_files.h"
#include "support/temp_dir.h"

namespace {

// Keeps its own copy of text, so the writer stays valid after the argument is gone. Tests that
// count writes rely on the pieces: a text of 13 bytes goes out as 5, 5 and 3. An empty text emits
// nothing and succeeds.
ContentWriter Content(const std::string& text) {
  return [text](const std::function<bool(std::string_view)>& emit) {
    // In pieces, as the catalog writer emits them.
    for (std::size_t at = 0; at < text.size(); at += 5) {
      // substr stops at the end of the text, which makes the last piece shorter. A refused piece
      // ends the writing at once, and the false tells the save that the content is incomplete.
      if (!emit(std::string_view(text).substr(at, 5)))
        return false;
    }
    return true;
  };
}

struct stat StatOf(const std::string& path) {
  // Zeroed first, and filled by lstat, so a symbolic link is described itself and not the file it
  // leads to.
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info;
}

class SafeSaveTest : public ::testing::Test {
 protected:
  SaveOutcome Save(const std::string& name, const std::string& text) {
    // Goes through the fixture's files, so a failure set there beforehand applies to this save.
    return SaveFileSafely(files, dir / name, Content(text), spare.Path());
  }

  TempDir dir;
  // Takes the copy of the old content when no new file can be made beside the saved one.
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
  // The old and the new file exist at the same time before the rename, so their inode numbers must
  // differ. An equal number would mean the file was rewritten in place.
  EXPECT_NE(StatOf(dir / "CAT.QVN").st_ino, before);
  EXPECT_EQ(FileNamesIn(dir.Path()), std::vector<std::string>{"CAT.QVN"});
}

TEST_F(SafeSaveTest, CreatesANewFileUnderTheUmask) {
  // Fixed for the test because the expected mode depends on it: 0666 without the bits of 022 is
  // 0644. The mask belongs to the process, so it is put back.
  const mode_t mask = ::umask(022);
  EXPECT_EQ(Save("NEW.QVN", "rows").Result, SaveResult::Saved);
  ::umask(mask);
  EXPECT_EQ(ReadBytes(dir / "NEW.QVN"), "rows");
  EXPECT_EQ(StatOf(dir / "NEW.QVN").st_mode & 07777, 0644u);
  EXPECT_EQ(FileNamesIn(dir.Path()), std::vector<std::string>{"NEW.QVN"});
}

TEST_F(SafeSaveTest, SavesThroughASymbolicLinkThatStaysALink) {
  ::mkdir((dir / "real").c_str(), 0755);
  WriteBytes(dir / "real/CAT.QVN", "old");
  ASSERT_EQ(::symlink("real/CAT.QVN", (dir / "LINK.QVN").c_str()), 0);
  EXPECT_EQ(Save("LINK.QVN", "new").Result, SaveResult::Saved);
  EXPECT_TRUE(S_ISLNK(StatOf(dir / "LINK.QVN").st_mode));
  EXPECT_EQ(ReadBytes(dir / "real/CAT.QVN"), "new");
  // A link to itself leads to no file, so there is nothing to save to.
  ASSERT_EQ(::symlink("LOOP.QVN", (dir / "LOOP.QVN").c_str()), 0);
  EXPECT_EQ(Save("LOOP.QVN", "x").Result, SaveResult::OpenFailed);
}

TEST_F(SafeSaveTest, AFileWithSeveralLinksIsRewrittenInPlace) {
  WriteBytes(dir / "CAT.QVN", "old");
  // A rename would give CAT.QVN a new file and leave the old content under OTHER.QVN. Reading
  // through the second name below shows that both still share one file.
  ASSERT_EQ(::link((dir / "CAT.QVN").c_str(), (dir / "OTHER.QVN").c_str()), 0);
  const ino_t before = StatOf(dir / "CAT.QVN").st_ino;
  EXPECT_EQ(Save("CAT.QVN", "new and longer").Result, SaveResult::Saved);
  EXPECT_EQ(ReadBytes(dir / "OTHER.QVN"), "new and longer");
  EXPECT_EQ(StatOf(dir / "CAT.QVN").st_ino, before);
  EXPECT_EQ(FileNamesIn(dir.Path()),
            (std::vector<std::string>{"CAT.QVN", "OTHER.QVN"}));
  EXPECT_TRUE(FileNamesIn(spare.Path()).empty());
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
    // A new one for each case, so a failure set in one round cannot carry over into the next.
    FaultyFiles failing;
    // The 100 bytes are emitted in 20 pieces. Failing the third write leaves a partly written new
    // file, which has to be removed, while failing the first leaves an empty one.
    failing.Fail(c.call, std::string(c.name) == "later write" ? 3 : 1, c.error);
    const SaveOutcome outcome = SaveFileSafely(
        failing, dir / "CAT.QVN", Content(std::string(100, 'n')), spare.Path());
    EXPECT_EQ(outcome.Result, SaveResult::WriteFailed);
    EXPECT_EQ(ReadBytes(dir / "CAT.QVN"), old);
    EXPECT_EQ(FileNamesIn(dir.Path()), std::vector<std::string>{"CAT.QVN"});
  }
}

TEST_F(SafeSaveTest, RefusedRenameOrOwnerFallsBackToRewritingInPlace) {
  for (const FaultyFiles::Call call :
       {FaultyFiles::kRename, FaultyFiles::kFchmod}) {
    WriteBytes(dir / "CAT.QVN", "old");
    FaultyFiles failing;
    // The failure hits one call and then passes, and the unchanged inode number shows that the
    // save went on by rewriting the file itself.
    failing.Fail(call, 1, EPERM);
    const ino_t before = StatOf(dir / "CAT.QVN").st_ino;
    EXPECT_EQ(
        SaveFileSafely(failing, dir / "CAT.QVN", Content("new"), spare.Path())
            .Result,
        SaveResult::Saved);
    EXPECT_EQ(ReadBytes(dir / "CAT.QVN"), "new");
    EXPECT_EQ(StatOf(dir / "CAT.QVN").st_ino, before);
    EXPECT_EQ(FileNamesIn(dir.Path()), std::vector<std::string>{"CAT.QVN"});
  }
}

TEST_F(SafeSaveTest, AFailedRewriteInPlacePutsTheOldContentBack) {
  const std::string old(70000, 'o');  // more than one copy buffer
  WriteBytes(dir / "CAT.QVN", old);
  ASSERT_EQ(::link((dir / "CAT.QVN").c_str(), (dir / "OTHER.QVN").c_str()), 0);
  // The copy and its directory are flushed first; then the new content
  // fails.
  files.Fail(FaultyFiles::kFsync, 3, EIO);
  // The failure is used up by the new content, so the flush that follows when the old content is
  // written back succeeds.
  const SaveOutcome outcome = Save("CAT.QVN", "new");
  // Putting the old content back does not turn the save into a success: the caller still has to
  // learn that the new content is not stored.
  EXPECT_EQ(outcome.Result, SaveResult::WriteFailed);
  EXPECT_TRUE(outcome.KeptCopy.empty());
  EXPECT_EQ(ReadBytes(dir / "CAT.QVN"), old);
  EXPECT_EQ(FileNamesIn(dir.Path()),
            (std::vector<std::string>{"CAT.QVN", "OTHER.QVN"}));
}

TEST_F(SafeSaveTest, WhenTheOldContentCannotBePutBackItsCopyIsNamed) {
  WriteBytes(dir / "CAT.QVN", "old content");
  ASSERT_EQ(::link((dir / "CAT.QVN").c_str(), (dir / "OTHER.QVN").c_str()), 0);
  // The last argument keeps the failures going from the second flush on. The copy itself is
  // flushed, but then neither the new content nor the restored old one can be, so the copy is all
  // that can be relied on.
  files.Fail(FaultyFiles::kFsync, 2, EIO, true);
  const SaveOutcome outcome = Save("CAT.QVN", "new");
  EXPECT_EQ(outcome.Result, SaveResult::WriteFailed);
  ASSERT_FALSE(outcome.KeptCopy.empty());
  EXPECT_EQ(ReadBytes(outcome.KeptCopy), "old content");
  // The copy holds the file's content, so only its owner may read it.
  EXPECT_EQ(StatOf(outcome.KeptCopy).st_mode & 07777, 0600u);
}

TEST_F(SafeSaveTest, TheCopyGoesToTheSpareDirectoryWhenNotBesideTheFile) {
  WriteBytes(dir / "CAT.QVN", "old content");
  ASSERT_EQ(::link((dir / "CAT.QVN").c_str(), (dir / "OTHER.QVN").c_str()), 0);
  // Narrows the failure to opens of names that begin with a dot in the file's own directory. Opens
  // of the file and those in the spare directory do not count and go through.
  files.OpenFilter = [&](const std::string& path) {
    return path.rfind(dir.Path() + "/.", 0) == 0;  // new files beside it
  };
  files.Fail(FaultyFiles::kOpen, 1, EACCES, true);
  EXPECT_EQ(Save("CAT.QVN", "new").Result, SaveResult::Saved);
  EXPECT_EQ(ReadBytes(dir / "OTHER.QVN"), "new");
  EXPECT_TRUE(FileNamesIn(spare.Path()).empty());
}

// Runs body in a child process and gives its exit status, or 128 and the
// number of the signal that ended it.
int InChild(const std::function<int()>& body) {
  const pid_t child = ::fork();
  // _exit ends the child inside this function; it must not return and go on running the tests a
  // second time.
  if (child == 0)
    ::_exit(body());
  int status = 0;
  ::waitpid(child, &status, 0);
  // An exit status carries only 8 bits, so body has to give small numbers. A child killed by
  // signal 9 gives 128 + 9 = 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

constexpr uid_t kNobody = 65534;

// Runs body as an unprivileged user (in a child process as nobody when the
// tests run as root, since root writes anywhere) and gives its exit status.
int RunUnprivileged(const std::function<int()>& body) {
  if (::geteuid() != 0)
    return body();
  return InChild([&] {
    const gid_t nogroup = kNobody;
    // The order matters: groups can be changed only while the process is still root, so the user
    // id goes last. Root's extra groups are dropped too, since they could still open files to the
    // child.
    if (::setgroups(1, &nogroup) != 0 ||
        ::setresgid(kNobody, kNobody, kNobody) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0) {
      // Marks a failed change of user, so that body does not run with root's rights.
      return 99;
    }
    return body();
  });
}

TEST_F(SafeSaveTest, AReadOnlyDirectory) {
  ::chmod(spare.Path().c_str(), 0777);
  // Mode 0666 lets any user write the content, while the directory, set to 0555 below, takes no
  // new names. That rules out both a rename and a copy beside the file.
  WriteBytes(dir / "OPEN.QVN", "old");
  ::chmod((dir / "OPEN.QVN").c_str(), 0666);
  WriteBytes(dir / "SHUT.QVN", "old");
  ::chmod((dir / "SHUT.QVN").c_str(), 0644);
  ::chmod(dir.Path().c_str(), 0555);
  const std::string spareDir = spare.Path();
  // The result comes back as an int because it may have to pass through a child's exit status.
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
  // The directory got its write permission back just before, which also lets it be emptied after
  // the test.
  EXPECT_EQ(FileNamesIn(dir.Path()),
            (std::vector<std::string>{"OPEN.QVN", "SHUT.QVN"}));
  EXPECT_TRUE(FileNamesIn(spare.Path()).empty());
}

// A rename needs write permission on the directory only, so replacing this file would succeed
// despite its mode 0444. The save has to ask about the file itself first.
TEST_F(SafeSaveTest, AWriteProtectedFileOfOnesOwnIsLeftAsItIs) {
  const std::string path = dir / "CAT.QVN";
  WriteBytes(path, "old");
  ::chmod(path.c_str(), 0444);
  // As root the test runs the save as nobody, so nobody must own both the file and its directory
  // for the file to be the user's own.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(dir.Path().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
  }
  const ino_t before = StatOf(path).st_ino;
  const std::string spareDir = spare.Path();
  EXPECT_EQ(RunUnprivileged([&] {
              return static_cast<int>(
                  SaveFileSafely(SystemFiles(), path, Content("new"), spareDir)
                      .Result);
            }),
            static_cast<int>(SaveResult::OpenFailed));
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(StatOf(path).st_ino, before);
  EXPECT_EQ(StatOf(path).st_mode & 07777, 0444u);
  EXPECT_EQ(FileNamesIn(dir.Path()), std::vector<std::string>{"CAT.QVN"});
}

TEST_F(SafeSaveTest, AFileThatCannotBeOpenedForWritingIsLeftAsItIs) {
  struct Case {
    const char* Name;
    bool Linked;  // by a second hard link, so rewritten in place
    FaultyFiles::Call Refused;
    int Nth;
  };
  const Case cases[] = {
      {"access, to be replaced", false, FaultyFiles::kAccess, 1},
      {"access, to be rewritten", true, FaultyFiles::kAccess, 1},
      // The first open of the file locks it, the second reads it for the
      // copy.
      {"open, to be locked", false, FaultyFiles::kOpen, 1},
      {"open, to be rewritten", true, FaultyFiles::kOpen, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir here;
    const std::string path = here / "CAT.QVN";
    WriteBytes(path, "old");
    if (c.Linked) {
      ASSERT_EQ(::link(path.c_str(), (here / "OTHER.QVN").c_str()), 0);
    }
    const std::vector<std::string> before = FileNamesIn(here.Path());
    FaultyFiles failing;
    failing.OpenFilter = [&](const std::string& opened) {
      return opened == path;
    };
    failing.Fail(c.Refused, c.Nth, EROFS);
    EXPECT_EQ(
        SaveFileSafely(failing, path, Content("new"), spare.Path()).Result,
        SaveResult::OpenFailed);
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(FileNamesIn(here.Path()), before);
    EXPECT_TRUE(FileNamesIn(spare.Path()).empty());
  }
}

// Notes the permission bits that the new file has when it is given the old
// file's.
class ModeWatch : public FaultyFiles {
 public:
  // Stays 0 if the mode is never set, and then the check for 0600 fails as well.
  mode_t Before = 0;

  int Fchmod(int fd, mode_t mode) override {
    struct stat info {};
    ::fstat(fd, &info);
    // Read before the call is passed on, since afterwards the file already has the new bits.
    Before = info.st_mode & 07777;
    return FaultyFiles::Fchmod(fd, mode);
  }
};

TEST_F(SafeSaveTest, TheNewFileIsPrivateUntilItHasTheOldPermissions) {
  // With no mask, a mode of 0600 can only come from the save's own request when it creates the
  // file. An ordinary mask might hide a request for more.
  const mode_t mask = ::umask(0);
  for (const mode_t mode : {0600u, 0640u, 0664u}) {
    SCOPED_TRACE(mode);
    WriteBytes(dir / "CAT.QVN", "private rows");
    ::chmod((dir / "CAT.QVN").c_str(), mode);
    ModeWatch watch;
    EXPECT_EQ(
        SaveFileSafely(watch, dir / "CAT.QVN", Content("new"), spare.Path())
            .Result,
        SaveResult::Saved);
    EXPECT_EQ(watch.Before, 0600u);
    EXPECT_EQ(StatOf(dir / "CAT.QVN").st_mode & 07777, mode);
  }
  ::umask(mask);
}

TEST_F(SafeSaveTest, SavesThroughAsManyLinksAsTheKernelFollows) {
  WriteBytes(dir / "CAT.QVN", "old");
  // L1 -> L2 -> ... -> L41 -> CAT.QVN: forty links from L2, one more from
  // L1.
  for (int i = 1; i <= 41; ++i) {
    // The last link leads to the file. L2 to L41 are 40 links, and starting at L1 makes 41.
    const std::string to = i == 41 ? "CAT.QVN" : "L" + std::to_string(i + 1);
    ASSERT_EQ(::symlink(to.c_str(), (dir / ("L" + std::to_string(i))).c_str()),
              0);
  }
  // Opening both paths directly pins down the kernel's own limit, so the saves below are held to
  // the same border: through L2 works, through L1 does not.
  const int fd = ::open((dir / "L2").c_str(), O_RDONLY);
  EXPECT_GE(fd, 0) << "the kernel follows forty";
  ::close(fd);
  EXPECT_EQ(::open((dir / "L1").c_str(), O_RDONLY), -1);
  EXPECT_EQ(errno, ELOOP);

  EXPECT_EQ(Save("L2", "new").Result, SaveResult::Saved);
  EXPECT_EQ(ReadBytes(dir / "CAT.QVN"), "new");
  EXPECT_TRUE(S_ISLNK(StatOf(dir / "L2").st_mode));
  EXPECT_EQ(Save("L1", "newer").Result, SaveResult::OpenFailed);
  EXPECT_EQ(ReadBytes(dir / "CAT.QVN"), "new");
}

TEST_F(SafeSaveTest, AFileSizeLimitIsAWriteFailureThatLeavesTheOldFile) {
  const std::string old = "old content\r\n";
  const std::string text = "row one\r\nrow two\r\n";
  struct Case {
    rlim_t Limit;
    SaveResult Result;
  };
  // The text has 18 bytes. A limit of 17 lets the pieces of 5, 5 and 5 through and then 2 bytes of
  // the last 3, so a write that is only partly done has to be noticed. At 18 the text just fits.
  const Case cases[] = {{0, SaveResult::WriteFailed},
                        {1, SaveResult::WriteFailed},
                        {9, SaveResult::WriteFailed},
                        {text.size() - 1, SaveResult::WriteFailed},
                        {text.size(), SaveResult::Saved}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Limit);
    WriteBytes(dir / "CAT.QVN", old);
    // The hard limit is lowered too, and a process without privileges cannot raise it again, so
    // the limit has to end with a child.
    const int result = InChild([&] {
      // Going past the limit raises a signal that ends a process by default. The write can give an
      // error for the save to report only when that signal is ignored.
      IgnoreFileSizeSignal();
      const rlimit limit{c.Limit, c.Limit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 99;
      return static_cast<int>(Save("CAT.QVN", text).Result);
    });
    EXPECT_EQ(result, static_cast<int>(c.Result));
    EXPECT_EQ(ReadBytes(dir / "CAT.QVN"),
              c.Result == SaveResult::Saved ? text : old);
    EXPECT_EQ(FileNamesIn(dir.Path()), std::vector<std::string>{"CAT.QVN"});
  }
}

// A file system whose n-th write tells the parent process through a pipe
// and waits there to be killed: a save killed at a moment of the test's
// choosing.
class StallingFiles : public FileSystem {
 public:
  StallingFiles(int stallAt, int tell) : stallAt_(stallAt), tell_(tell) {}

  ssize_t Write(int fd, const void* buffer, std::size_t size) override {
    // Counts writes to all files together, the copy's as well as the content's. The n-th is not
    // carried out, so n - 1 writes are in place when the process is killed.
    if (++writes_ == stallAt_) {
      const char byte = 1;
      [[maybe_unused]] const ssize_t n = ::write(tell_, &byte, 1);
      // pause returns after a handled signal, hence the loop.
      for (;;)
        ::pause();
    }
    return FileSystem::Write(fd, buffer, size);
  }

 private:
  int stallAt_;
  int tell_;
  int writes_ = 0;
};

// Saves text over path in a child process, calls whileStalled when the
// save has reached its n-th write, then kills it with SIGKILL. False when
// the save never got that far.
bool KillSaveAtWrite(const std::string& path,
                     const std::string& text,
                     int n,
                     const std::string& spareDir,
                     const std::function<void()>& whileStalled) {
  int fds[2];
  if (::pipe(fds) != 0)
    return false;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    ::alarm(60);  // should the test fail to kill it
    StallingFiles files(n, fds[1]);
    SaveFileSafely(files, path, Content(text), spareDir);
    ::_exit(0);
  }
  ::close(fds[1]);
  char byte = 0;
  // One byte means the save has stalled. If it ended before its n-th write, no write end is open
  // any more and read gives 0.
  const bool stalled = ::read(fds[0], &byte, 1) == 1;
  ::close(fds[0]);
  if (stalled)
    whileStalled();
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // The child has been waited for above, so its id no longer names a process, not even a zombie.
  // The search for leftovers depends on that to tell a dead save from a running one.
  return stalled;
}

TEST_F(SafeSaveTest, AKilledSaveLeavesTheFileWholeOrItsCopyFoundAndNoLitter) {
  const std::string old = "old content\r\n";
  const std::string text = "new rows\r\nmore rows\r\n";
  struct Case {
    const char* Name;
    bool Linked;   // by a second hard link, so rewritten in place
    int KilledAt;  // the write at which the save is killed
    std::string After;
    bool CopyFound;
  };
  // Without a second link the first piece goes to a new file, and killing the second write leaves
  // path alone. With one, write 1 copies the 13 old bytes; killed there, the file is whole and the
  // unfinished copy must not be offered. Killed at write 3, the copy is complete and the file
  // holds just "new r".
  const Case cases[] = {
      {"writing the new file", false, 2, old, false},
      {"copying the old content", true, 1, old, false},
      // The content's first piece is in, its second not.
      {"rewriting in place", true, 3, "new r", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir here;
    const std::string path = here / "CAT.QVN";
    WriteBytes(path, old);
    if (c.Linked) {
      ASSERT_EQ(::link(path.c_str(), (here / "OTHER.QVN").c_str()), 0);
    }
    const std::vector<std::string> before = FileNamesIn(here.Path());
    ASSERT_TRUE(KillSaveAtWrite(path, text, c.KilledAt, spare.Path(), [&] {
      // The child still exists here, so its files belong to a save in progress and must not be
      // reported.
      EXPECT_EQ(FindInterruptedSaveCopy(files, path), "")
          << "the save is still running";
    }));
    EXPECT_EQ(ReadBytes(path), c.After);
    // Makes sure the killed save did leave something, or the check for litter after the next save
    // would prove nothing.
    EXPECT_GT(FileNamesIn(here.Path()).size(), before.size());
    const std::string copy = FindInterruptedSaveCopy(files, path);
    EXPECT_EQ(!copy.empty(), c.CopyFound);
    if (!copy.empty()) {
      EXPECT_EQ(std::filesystem::path(copy).parent_path(), here.Path());
      EXPECT_EQ(ReadBytes(copy), old);
    }

    // The next save removes what the killed one left but the copy, the
    // only whole old content, which stays to be found.
    EXPECT_EQ(SaveFileSafely(files, path, Content("next"), spare.Path()).Result,
              SaveResult::Saved);
    EXPECT_EQ(ReadBytes(path), "next");
    // The names from before the kill plus the copy, if there is one. Sorted so that the list can
    // be compared with FileNamesIn.
    std::vector<std::string> expected = before;
    if (!copy.empty())
      expected.push_back(std::filesystem::path(copy).filename().string());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FileNamesIn(here.Path()), expected);
    // A later successful save must neither remove the copy nor hide it.
    EXPECT_EQ(FindInterruptedSaveCopy(files, path), copy);
    EXPECT_TRUE(FileNamesIn(spare.Path()).empty());
  }
}

// The process id of a process that is gone.
pid_t GoneProcess() {
  const pid_t child = ::fork();
  if (child == 0)
    ::_exit(0);
  ::waitpid(child, nullptr, 0);
  // Waited for, so the id names no process until the system hands it out again.
  return child;
}

TEST_F(SafeSaveTest, ASaveRemovesOnlyItsFilesNewFilesWhoseProcessIsGone) {
  const std::string gone = std::to_string(GoneProcess());
  const std::string alive = std::to_string(::getpid());
  // The shape of a new file's name: a dot, the saved file's name, ".new-", the id of the saving
  // process, a hyphen and six characters. Only a complete match whose process is gone may be
  // deleted.
  const std::string abandoned = ".CAT.QVN.new-" + gone + "-0a1b2c";
  // These miss the pattern in one way each: a living process, another kind or another file, only
  // the end of the name, a character too many, capitals, five characters for six, no ending, no
  // process id, or no leading dot.
  const std::vector<std::string> kept = {
      ".CAT.QVN.new-" + alive + "-0a1b2c",  // a save that is running
      ".CAT.QVN.old-" + gone + "-0a1b2c",   // a copy of earlier content
      ".OTHER.QVN.new-" + gone + "-0a1b2c",
      ".QVN.new-" + gone + "-0a1b2c",
      ".CAT.QVN.new-" + gone + "-0a1b2c~",
      ".CAT.QVN.new-" + gone + "-0A1B2C",
      ".CAT.QVN.new-" + gone + "-0a1b2",
      ".CAT.QVN.new-" + gone,
      ".CAT.QVN.new--0a1b2c",
      "CAT.QVN.new-" + gone + "-0a1b2c",
  };
  WriteBytes(dir / "CAT.QVN", "old");
  WriteBytes(dir / abandoned, "part");
  // The same name in the spare directory, since a save may have put its files there; both places
  // are cleaned.
  WriteBytes(spare / abandoned, "part");
  for (const std::string& name : kept)
    WriteBytes(dir / name, "x");
  EXPECT_EQ(Save("CAT.QVN", "new").Result, SaveResult::Saved);
  std::vector<std::string> expected = kept;
  expected.push_back("CAT.QVN");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FileNamesIn(dir.Path()), expected);
  EXPECT_TRUE(FileNamesIn(spare.Path()).empty());
}

TEST_F(SafeSaveTest, FindInterruptedSaveCopyNamesTheNewestCopyOfAGoneSave) {
  const std::string gone = std::to_string(GoneProcess());
  const std::string alive = std::to_string(::getpid());
  WriteBytes(dir / "CAT.QVN", "torn");
  ASSERT_EQ(::symlink("CAT.QVN", (dir / "LINK.QVN").c_str()), 0);
  EXPECT_EQ(FindInterruptedSaveCopy(files, dir / "CAT.QVN"), "");
  EXPECT_EQ(FindInterruptedSaveCopy(files, dir / "NEW.QVN"), "");
  WriteBytes(dir / (".CAT.QVN.old-" + alive + "-0a1b2c"), "still saving");
  WriteBytes(dir / (".CAT.QVN.new-" + gone + "-0a1b2c"), "part of a copy");
  WriteBytes(dir / (".OTHER.QVN.old-" + gone + "-0a1b2c"), "another file's");
  // Three near misses are there by now: a copy whose process is alive, an unfinished one still
  // marked new, and a copy of another file.
  EXPECT_EQ(FindInterruptedSaveCopy(files, dir / "CAT.QVN"), "");

  // The endings run against the times: the older copy sorts last by name and the newer first, so
  // choosing the last name would give the wrong one.
  const std::string older = dir / (".CAT.QVN.old-" + gone + "-ffffff");
  const std::string newer = dir / (".CAT.QVN.old-" + gone + "-000000");
  WriteBytes(older, "earliest");
  WriteBytes(newer, "earlier");
  // Access time first, then modification time, both set back 3600 seconds so that the two copies
  // clearly differ in age.
  const timespec hourAgo[2] = {{::time(nullptr) - 3600, 0},
                               {::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, older.c_str(), hourAgo, 0), 0);
  EXPECT_EQ(FindInterruptedSaveCopy(files, dir / "CAT.QVN"), newer);
  // Copies carry the name of the file a link leads to, so the link has to be resolved before the
  // search; no copy is named after LINK.QVN.
  EXPECT_EQ(FindInterruptedSaveCopy(files, dir / "LINK.QVN"), newer);
}

// --- links and other programs ---

// Another user's link in a directory that anyone may write and that is
// sticky is followed only where the kernel would follow it: when its owner
// owns the directory too.
TEST_F(SafeSaveTest, FollowsAnotherUsersLinkOnlyWhereTheKernelWould) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "giving a link another owner needs root";
  constexpr uid_t kOther = 65534;
  struct Case {
    const char* name;
    mode_t dirMode;
    uid_t dirOwner;
    uid_t linkOwner;
    bool followed;
  };
  const Case cases[] = {
      {"another user's, shared sticky directory", 01777, 0, kOther, false},
      {"another user's, sticky but not shared", 01755, 0, kOther, true},
      {"another user's, shared but not sticky", 0777, 0, kOther, true},
      {"the directory owner's", 01777, kOther, kOther, true},
      {"one's own", 01777, kOther, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir here;
    const std::string shared = here / "shared";
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chown(shared.c_str(), c.dirOwner, 0), 0);
    ASSERT_EQ(::chmod(shared.c_str(), c.dirMode), 0);
    const std::string victim = here / "MINE.QVN";
    WriteBytes(victim, "mine");
    const std::string link = shared + "/NOTES.QVN";
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, 0), 0);
    const SaveOutcome outcome =
        SaveFileSafely(files, link, Content("new"), spare.Path());
    if (c.followed) {
      EXPECT_EQ(outcome.Result, SaveResult::Saved);
      EXPECT_EQ(ReadBytes(victim), "new");
    } else {
      EXPECT_EQ(outcome.Result, SaveResult::OpenFailed);
      EXPECT_EQ(outcome.Reason,
                "Permission denied: another user's link in a directory "
                "shared by all");
      EXPECT_EQ(ReadBytes(victim), "mine");
      EXPECT_TRUE(S_ISLNK(StatOf(link).st_mode));
      EXPECT_EQ(FileNamesIn(shared), std::vector<std::string>{"NOTES.QVN"});
    }
  }
}

// Swaps the file for a link to another just as the save opens it, after
// the links were followed.
class SwappingFiles : public FileSystem {
 public:
  int Open(const std::string& path, int flags, mode_t mode) override {
    if ((flags & O_NOFOLLOW) && path == Path && !Swapped) {
      Swapped = true;
      std::filesystem::rename(Path, Path + ".real");
      std::filesystem::create_symlink(Victim, Path);
    }
    return FileSystem::Open(path, flags, mode);
  }
  std::string Path, Victim;
  bool Swapped = false;
};

// A save expecting the file in the state its caller saw writes nothing
// when the file is not in that state any more: another program wrote it,
// put a link to another file in its place, or made it where there was
// none; the link's target is named.
TEST_F(SafeSaveTest, AFileNotAsExpectedIsNotWritten) {
  const std::string path = dir / "CAT.QVN";
  const std::string victim = dir / "MINE.QVN";
  struct Case {
    const char* name;
    bool existed;
    std::function<void()> meanwhile;
    std::string target;
  };
  const std::vector<Case> cases = {
      {"written again", true, [&] { WriteBytes(path, "theirs, longer"); },
       path},
      {"made a link to another file", true,
       [&] {
         std::filesystem::remove(path);
         std::filesystem::create_symlink(victim, path);
       },
       victim},
      {"made where there was none", false, [&] { WriteBytes(path, "theirs"); },
       path},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path);
    WriteBytes(victim, "mine");
    if (c.existed)
      WriteBytes(path, "old");
    const FileState expected = StateOf(files, path);
    c.meanwhile();
    const std::string before = ReadBytes(path);
    const SaveOutcome outcome = SaveFileSafely(files, path, Content("new"),
                                               spare.Path(), &expected);
    EXPECT_EQ(outcome.Result, SaveResult::Changed);
    EXPECT_EQ(outcome.Target, c.target);
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(ReadBytes(victim), "mine");
  }
  // The file as expected, or gone since, is written.
  WriteBytes(path, "old");
  FileState expected = StateOf(files, path);
  EXPECT_EQ(SaveFileSafely(files, path, Content("new"), spare.Path(), &expected)
                .Result,
            SaveResult::Saved);
  EXPECT_EQ(ReadBytes(path), "new");
  std::filesystem::remove(path);
  expected = StateOf(files, path);
  EXPECT_EQ(SaveFileSafely(files, path, Content("again"), spare.Path(),
                           &expected)
                .Result,
            SaveResult::Saved);
  EXPECT_EQ(ReadBytes(path), "again");

  // A link swapped in after the links were followed is not written
  // through, expected state or not.
  WriteBytes(path, "old");
  SwappingFiles swapping;
  swapping.Path = path;
  swapping.Victim = victim;
  const SaveOutcome outcome =
      SaveFileSafely(swapping, path, Content("new"), spare.Path());
  EXPECT_TRUE(swapping.Swapped);
  EXPECT_EQ(outcome.Result, SaveResult::Changed);
  EXPECT_EQ(ReadBytes(victim), "mine");
  EXPECT_EQ(ReadBytes(path + ".real"), "old");
}

// While another thread exchanges the file and a link to another file back
// and forth, saves that expect the file as it last was never write the
// other file.
TEST_F(SafeSaveTest, AFileSwappedForALinkInALoopNeverLetsTheLinkBeWritten) {
  const std::string path = dir / "CAT.QVN";
  const std::string aside = dir / "ASIDE.QVN";
  const std::string victim = dir / "MINE.QVN";
  WriteBytes(path, "old");
  WriteBytes(victim, "mine");
  std::filesystem::create_symlink(victim, aside);
  std::atomic<bool> stop = false;
  std::thread swapper([&] {
    while (!stop) {
      ::syscall(SYS_renameat2, AT_FDCWD, path.c_str(), AT_FDCWD,
                aside.c_str(), RENAME_EXCHANGE);
    }
  });
  int saved = 0;
  for (int round = 0; round < 1000; ++round) {
    // The state of the catalog, wherever the swapper has it just now.
    FileState expected;
    for (const std::string& name : {path, aside}) {
      struct stat info {};
      if (::lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        expected = FileState::Of(info);
    }
    saved += SaveFileSafely(files, path, Content("new"), spare.Path(),
                            &expected)
                         .Result == SaveResult::Saved
                 ? 1
                 : 0;
  }
  stop = true;
  swapper.join();
  EXPECT_EQ(ReadBytes(victim), "mine") << saved << " saves went through";
}

// Records when a save is about to wait for the file's lock.
class LockWatchingFiles : public FileSystem {
 public:
  int Flock(int fd, int operation) override {
    if (operation == LOCK_EX)
      Waiting.set_value();
    return FileSystem::Flock(fd, operation);
  }
  std::promise<void> Waiting;
};

// Two saves of one file, as two copies of the program make them: the
// second waits for the first's lock, then finds the file changed and
// writes nothing.
TEST_F(SafeSaveTest, ASecondSaveWaitsForTheFirstAndFindsTheFileChanged) {
  const std::string path = dir / "CAT.QVN";
  WriteBytes(path, "old");
  const FileState expected = StateOf(files, path);
  // The first save holds the lock on the file it replaces.
  const int held = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  LockWatchingFiles watching;
  std::future<void> waiting = watching.Waiting.get_future();
  std::future<SaveOutcome> second = std::async(std::launch::async, [&] {
    return SaveFileSafely(watching, path, Content("second"), spare.Path(),
                          &expected);
  });
  waiting.wait();
  // The first save puts its new file in place and lets go.
  WriteBytes(dir / "FIRST.tmp", "first");
  std::filesystem::rename(dir / "FIRST.tmp", path);
  ::close(held);
  EXPECT_EQ(second.get().Result, SaveResult::Changed);
  EXPECT_EQ(ReadBytes(path), "first");
}

}  // namespace
