// Saving a catalog window when the system fails it: every call of a save
// failed in turn, a file-size limit at every byte, a full file system, a
// directory that takes no new file; and many saves in a row. After each
// save the catalog file is either the old bytes (with the old inode, mode
// and owner, the window still modified and one box telling why) or the new
// bytes (with the old mode and owner, the window unmodified and no box),
// nothing else is left in its directory, and no descriptor is left open.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalog/file_failure.h"
#include "support/faulty_files.h"
#include "support/memory_terminal.h"
#include "support/recording_sink.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"
#include "tui/widgets/application.h"
#include "tui/widgets/desktop.h"
#include "views/catalog_window.h"

namespace {

using Names = std::vector<std::string>;

const std::string kOld = "BETA     TXT A01\r\nGAMMA    TXT B07\r\n";
const std::string kAdded = "DELTA    DOC C02";
const std::string kNew =
    "BETA     TXT A01\r\nDELTA    DOC C02\r\nGAMMA    TXT B07\r\n";
constexpr mode_t kMode = 0640;
constexpr uid_t kNobody = 65534;

struct FileState {
  std::string Bytes;
  ino_t Inode = 0;
  mode_t Mode = 0;
  uid_t Owner = 0;
  gid_t Group = 0;
};

FileState StateOf(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return {ReadBytes(path), info.st_ino, info.st_mode & 07777, info.st_uid,
          info.st_gid};
}

// Every name under dir, its subdirectories' included, sorted.
Names AllNames(const std::string& dir) {
  Names names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    names.push_back(std::filesystem::relative(entry.path(), dir).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

bool IsLink(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// How a catalog file can stand in its directory.
struct Layout {
  const char* Name;
  // The name the window opens, relative to the directory.
  const char* Opened;
  // The file that holds the rows.
  const char* Target;
  // A second hard link to the target, or null.
  const char* OtherLink;
};

const Layout kReplaced = {"a file of one link", "CAT.QVN", "CAT.QVN", nullptr};
const Layout kLinked = {"a file of two links", "CAT.QVN", "CAT.QVN",
                        "OTHER.QVN"};
const Layout kThroughLink = {"a symbolic link", "LINK.QVN", "real/CAT.QVN",
                             nullptr};
const Layout kLayouts[] = {kReplaced, kLinked, kThroughLink};

// Writes the old catalog in dir as layout has it, with kMode.
void Make(const TempDir& dir, const Layout& layout) {
  if (layout.Target != std::string(layout.Opened)) {
    std::filesystem::create_directory(dir / "real");
    std::filesystem::create_symlink(layout.Target, dir / layout.Opened);
  }
  WriteBytes(dir / layout.Target, kOld);
  ::chmod((dir / layout.Target).c_str(), kMode);
  if (layout.OtherLink != nullptr)
    ::link((dir / layout.Target).c_str(), (dir / layout.OtherLink).c_str());
}

enum class Seen { Saved, OpenError, WriteError, Muddled };

const char* NameOf(Seen seen) {
  switch (seen) {
    case Seen::Saved:
      return "saved";
    case Seen::OpenError:
      return "open error";
    case Seen::WriteError:
      return "write error";
    case Seen::Muddled:
      break;
  }
  return "neither saved nor failed cleanly";
}

// One window on the application, with the old catalog read, a row added
// and the change marked; it goes with the attempt. Boxes the save was not
// expected to show are answered with Esc and counted.
class Attempt {
 public:
  Attempt(TApplication& app,
          test::MemoryTerminal& terminal,
          FileSystem& files,
          const std::string& spareDir,
          const std::string& path)
      : app_(app), host_(&app), services_(files, sink_, host_, count_) {
    services_.SpareDir = spareDir;
    terminal.WhenEmpty = [this, &terminal] {
      ++OtherBoxes;
      LastScreen = test::ScreenText(terminal.Shown);
      terminal.Key(kbEsc);
    };
    Window = static_cast<CatalogWindow*>(app.InsertWindow(
        std::make_unique<CatalogWindow>(TRect(0, 0, 60, 20), services_)));
    Window->OpenFile(path);
    Window->InsertRow(kAdded);
    Window->SetModified(true);
  }
  ~Attempt() { app_.Desktop->Delete(Window); }

  // What the save that ran told the user and left in the window.
  Seen Outcome(const std::string& path) const {
    if (OtherBoxes != 0)
      return Seen::Muddled;
    if (sink_.messages.empty())
      return Window->IsModified() ? Seen::Muddled : Seen::Saved;
    if (sink_.messages.size() != 1 || !Window->IsModified())
      return Seen::Muddled;
    for (const auto& [text, seen] :
         {std::pair{kOpenErrorText, Seen::OpenError},
          std::pair{kWriteErrorText, Seen::WriteError}}) {
      // The box gives the system's reason on a line of its own.
      const std::string& box = sink_.messages[0];
      const std::string head =
          FailureMessage({std::string(text), path, {}, {}}) + "\r\x03";
      if (box.compare(0, head.size(), head) == 0 && box.size() > head.size() &&
          box.find('\r', head.size()) == std::string::npos)
        return seen;
    }
    return Seen::Muddled;
  }

  const std::vector<std::string>& Messages() const { return sink_.messages; }

  CatalogWindow* Window = nullptr;
  int OtherBoxes = 0;
  std::string LastScreen;

 private:
  TApplication& app_;
  RecordingSink sink_;
  int16_t count_ = 0;
  TProgramHost host_;
  CatalogServices services_;
};

struct CatalogSaveFaults : ::testing::Test {
  // What the directory holds after a save seen as seen: the old file as
  // it was, or the new rows under the old mode and owner; the same names
  // in either case.
  void ExpectFiles(const Layout& layout,
                   const TempDir& dir,
                   Seen seen,
                   const FileState& before,
                   const Names& names) const {
    const FileState after = StateOf(dir / layout.Target);
    if (seen == Seen::Saved) {
      EXPECT_EQ(after.Bytes, kNew);
    } else {
      EXPECT_EQ(after.Bytes, before.Bytes);
      EXPECT_EQ(after.Inode, before.Inode);
    }
    EXPECT_EQ(after.Mode, before.Mode);
    EXPECT_EQ(after.Owner, before.Owner);
    EXPECT_EQ(after.Group, before.Group);
    EXPECT_EQ(AllNames(dir.Path()), names);
    EXPECT_TRUE(AllNames(spare.Path()).empty());
    if (layout.OtherLink != nullptr) {
      const FileState other = StateOf(dir / layout.OtherLink);
      EXPECT_EQ(other.Inode, after.Inode);
      EXPECT_EQ(other.Bytes, after.Bytes);
    }
    if (layout.Target != std::string(layout.Opened)) {
      EXPECT_TRUE(IsLink(dir / layout.Opened));
    }
  }

  TempDir spare;
  test::MemoryTerminal terminal{{80, 25}};
  TApplication app{terminal, TProgram::Parts{}};
};

// The calls a successful save of layout makes, counted.
struct CallCounts {
  int Of[FaultyFiles::kCallKinds] = {};
};

// What failing call n of kind must come to. The first open of a save is
// the file's own, which it locks until the file is replaced (its close
// comes last and cannot undo the save; a lock refused, as where the file
// system has none, is no failure). A file of one link is replaced by a new
// file beside it: its first fsync and close are the new file's, the later
// ones the directory's, whose flush comes after the rename and so cannot
// undo the save. Anything else refused on the way is taken up by a rewrite
// in place. A file of two links is rewritten in place after a copy of its
// old content is made (beside it, or in the spare directory when that
// fails): only the last open (the file itself), the writes after the
// copy's one and the last fsync and close (the file's own, before the
// lock's) fail the save, and the old content is put back.
Seen Expected(const Layout& layout,
              const CallCounts& counts,
              FaultyFiles::Call kind,
              int n) {
  if (kind == FaultyFiles::kAccess || (kind == FaultyFiles::kOpen && n == 1))
    return Seen::OpenError;
  const bool last = n == counts.Of[kind];
  if (layout.OtherLink == nullptr) {
    if (kind == FaultyFiles::kWrite ||
        ((kind == FaultyFiles::kFsync || kind == FaultyFiles::kClose) &&
         n == 1))
      return Seen::WriteError;
    return Seen::Saved;
  }
  switch (kind) {
    case FaultyFiles::kOpen:
      return last ? Seen::OpenError : Seen::Saved;
    case FaultyFiles::kWrite:
      return n > 1 ? Seen::WriteError : Seen::Saved;
    case FaultyFiles::kFsync:
      return last ? Seen::WriteError : Seen::Saved;
    case FaultyFiles::kClose:
      return n == counts.Of[kind] - 1 ? Seen::WriteError : Seen::Saved;
    default:
      return Seen::Saved;
  }
}

TEST_F(CatalogSaveFaults, EachCallOfASaveFailedInTurn) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.Name);
    CallCounts counts;
    {
      TempDir dir;
      Make(dir, layout);
      FaultyFiles files;
      Attempt attempt(app, terminal, files, spare.Path(), dir / layout.Opened);
      CallCounts read;
      for (int kind = 0; kind < FaultyFiles::kCallKinds; ++kind)
        read.Of[kind] = files.Calls(static_cast<FaultyFiles::Call>(kind));
      attempt.Window->SaveCatalog();
      ASSERT_EQ(attempt.Outcome(dir / layout.Opened), Seen::Saved);
      for (int kind = 0; kind < FaultyFiles::kCallKinds; ++kind) {
        counts.Of[kind] =
            files.Calls(static_cast<FaultyFiles::Call>(kind)) - read.Of[kind];
      }
      // The new file's open, write, fsync, close and rename at least.
      ASSERT_GE(counts.Of[FaultyFiles::kOpen], 1);
      ASSERT_GE(counts.Of[FaultyFiles::kWrite], 1);
      ASSERT_GE(counts.Of[FaultyFiles::kFsync], 1);
      ASSERT_GE(counts.Of[FaultyFiles::kClose], 1);
    }
    for (const FailedCall& call : kSaveCalls) {
      for (int n = 1; n <= counts.Of[call.Kind]; ++n) {
        SCOPED_TRACE(std::string(call.Name) + " " + std::to_string(n) + " of " +
                     std::to_string(counts.Of[call.Kind]));
        TempDir dir;
        Make(dir, layout);
        const FileState before = StateOf(dir / layout.Target);
        const Names names = AllNames(dir.Path());
        FaultyFiles files;
        Attempt attempt(app, terminal, files, spare.Path(),
                        dir / layout.Opened);
        const int descriptors = OpenDescriptors();
        files.Fail(call.Kind, n, call.Error);
        attempt.Window->SaveCatalog();
        EXPECT_EQ(OpenDescriptors(), descriptors);
        const Seen seen = attempt.Outcome(dir / layout.Opened);
        EXPECT_STREQ(NameOf(seen),
                     NameOf(Expected(layout, counts, call.Kind, n)))
            << attempt.LastScreen;
        ExpectFiles(layout, dir, seen, before, names);
      }
    }
  }
}

// Every call of a kind failing from its turn on, so that what a save does
// about a failure fails too: a save that cannot put the old content back
// names the copy it kept, whole; any other failure leaves the file as it
// was.
TEST_F(CatalogSaveFaults, EachCallFailingFromItsTurnOn) {
  for (const Layout& layout : kLayouts) {
    for (const FailedCall& call : kSaveCalls) {
      for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(std::string(layout.Name) + ", " + call.Name + " " +
                     std::to_string(n) + " on");
        TempDir dir;
        Make(dir, layout);
        const FileState before = StateOf(dir / layout.Target);
        Names names = AllNames(dir.Path());
        FaultyFiles files;
        Attempt attempt(app, terminal, files, spare.Path(),
                        dir / layout.Opened);
        const int descriptors = OpenDescriptors();
        files.Fail(call.Kind, n, call.Error, true);
        attempt.Window->SaveCatalog();
        EXPECT_EQ(OpenDescriptors(), descriptors);
        EXPECT_EQ(attempt.OtherBoxes, 0) << attempt.LastScreen;
        const FileState after = StateOf(dir / layout.Target);
        if (attempt.Messages().empty()) {
          EXPECT_FALSE(attempt.Window->IsModified());
          EXPECT_EQ(after.Bytes, kNew);
          EXPECT_EQ(AllNames(dir.Path()), names);
          continue;
        }
        EXPECT_TRUE(attempt.Window->IsModified());
        ASSERT_EQ(attempt.Messages().size(), 1u);
        const std::string& box = attempt.Messages()[0];
        const std::string kept = "Old content kept in\r\x03";
        const size_t at = box.find(kept);
        if (at == std::string::npos) {
          EXPECT_EQ(after.Bytes, before.Bytes);
          EXPECT_EQ(after.Inode, before.Inode);
        } else {
          const std::string copy = box.substr(at + kept.size());
          EXPECT_EQ(ReadBytes(copy), kOld);
          names.push_back(std::filesystem::relative(copy, dir.Path()).string());
          std::sort(names.begin(), names.end());
        }
        EXPECT_EQ(after.Mode, before.Mode);
        EXPECT_EQ(AllNames(dir.Path()), names);
        EXPECT_TRUE(AllNames(spare.Path()).empty());
      }
    }
  }
}

// A save that failed and put the old content back leaves the window
// knowing the file as it is: the next save asks nothing about a change on
// disk, and saves.
TEST_F(CatalogSaveFaults, AFailedSaveIsFollowedByASaveThatAsksNothing) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.Name);
    TempDir dir;
    Make(dir, layout);
    const FileState before = StateOf(dir / layout.Target);
    const Names names = AllNames(dir.Path());
    FaultyFiles files;
    Attempt attempt(app, terminal, files, spare.Path(), dir / layout.Opened);
    // The content's flush: a new file's first, a rewrite in place's third.
    files.Fail(FaultyFiles::kFsync, layout.OtherLink != nullptr ? 3 : 1, EIO);
    attempt.Window->SaveCatalog();
    ASSERT_EQ(attempt.Outcome(dir / layout.Opened), Seen::WriteError);
    ExpectFiles(layout, dir, Seen::WriteError, before, names);

    attempt.Window->SaveCatalog();
    EXPECT_EQ(attempt.OtherBoxes, 0) << attempt.LastScreen;
    EXPECT_FALSE(attempt.Window->IsModified());
    EXPECT_EQ(StateOf(dir / layout.Target).Bytes, kNew);
  }
}

// When not even the old content can be put back, the box says where its
// copy is, and the copy is whole.
TEST_F(CatalogSaveFaults, AnOldContentThatCannotBePutBackIsNamedInTheBox) {
  TempDir dir;
  Make(dir, kLinked);
  FaultyFiles files;
  Attempt attempt(app, terminal, files, spare.Path(), dir / kLinked.Opened);
  // The copy and its directory are flushed; the content is not, nor the
  // old content put back.
  files.Fail(FaultyFiles::kFsync, 3, EIO, true);
  attempt.Window->SaveCatalog();
  EXPECT_TRUE(attempt.Window->IsModified());
  ASSERT_EQ(attempt.Messages().size(), 1u);
  const std::string& box = attempt.Messages()[0];
  const std::string kept = "Old content kept in\r\x03";
  const size_t at = box.find(kept);
  ASSERT_NE(at, std::string::npos) << box;
  EXPECT_EQ(box.substr(0, at),
            FailureMessage({std::string(kWriteErrorText), dir / kLinked.Opened,
                            "Input/output error", {}}) +
                "\r\r\x03");
  const std::string copy = box.substr(at + kept.size());
  EXPECT_EQ(std::filesystem::path(copy).parent_path(), dir.Path());
  EXPECT_EQ(ReadBytes(copy), kOld);
  EXPECT_EQ(StateOf(copy).Mode, 0600u);
}

// Runs body in a child process; what it returns ("" when all was well)
// comes back through a pipe.
std::string InChild(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0)
    return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    ::alarm(60);  // should it hang
    const std::string said = body();
    [[maybe_unused]] const ssize_t n =
        ::write(fds[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string said;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
    said.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "the child ended with status " + std::to_string(status);
  return said;
}

// The limit applies to every file the save writes: the copy of the old
// content that a rewrite in place makes first fails when the old content
// does not fit under it, before the file is touched.
TEST_F(CatalogSaveFaults, AFileSizeLimitAtEveryByteOfTheCatalog) {
  for (const Layout& layout : {kReplaced, kLinked}) {
    SCOPED_TRACE(layout.Name);
    for (rlim_t limit = 0; limit <= kNew.size(); ++limit) {
      SCOPED_TRACE(limit);
      TempDir dir;
      Make(dir, layout);
      const FileState before = StateOf(dir / layout.Target);
      const Names names = AllNames(dir.Path());
      Attempt attempt(app, terminal, SystemFiles(), spare.Path(),
                      dir / layout.Opened);
      Seen expected = Seen::Saved;
      if (limit < kNew.size()) {
        expected = layout.OtherLink != nullptr && limit < kOld.size()
                       ? Seen::OpenError
                       : Seen::WriteError;
      }
      const std::string said = InChild([&]() -> std::string {
        IgnoreFileSizeSignal();
        const rlimit fileSize{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
          return "setrlimit failed";
        attempt.Window->SaveCatalog();
        return NameOf(attempt.Outcome(dir / layout.Opened));
      });
      EXPECT_EQ(said, NameOf(expected));
      ExpectFiles(layout, dir, expected, before, names);
    }
  }
}

// The directory is made full by a file system of its own size (the new
// rows take more than its 16 KiB): a tmpfs
// mounted in a mount namespace of the child's, where the machine lets a
// test make one.
TEST_F(CatalogSaveFaults, AFullFileSystemFailsTheSaveAndKeepsTheFile) {
  const std::string said = InChild([&]() -> std::string {
    TempDir mountPoint;
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", mountPoint.Path().c_str(), "tmpfs", 0, "size=16k") !=
            0)
      return "skip: " + std::string(std::strerror(errno));
    const std::string path = mountPoint / "CAT.QVN";
    WriteBytes(path, kOld);
    const FileState before = StateOf(path);
    Attempt attempt(app, terminal, SystemFiles(), "", path);
    for (int i = 0; i < 1500; ++i) {
      std::string name = "F" + std::to_string(i);
      name.resize(8, ' ');
      attempt.Window->InsertRow(name + " TXT A01");
    }
    attempt.Window->SaveCatalog();
    const Seen seen = attempt.Outcome(path);
    const FileState after = StateOf(path);
    std::string wrong;
    if (seen != Seen::WriteError)
      wrong += std::string("seen: ") + NameOf(seen) + "; ";
    if (after.Bytes != before.Bytes || after.Inode != before.Inode ||
        after.Mode != before.Mode)
      wrong += "the file changed; ";
    if (AllNames(mountPoint.Path()) != Names{"CAT.QVN"})
      wrong += "other files were left; ";
    ::umount(mountPoint.Path().c_str());
    return wrong;
  });
  if (said.rfind("skip: ", 0) == 0)
    GTEST_SKIP() << "no tmpfs of our own here (" << said.substr(6)
                 << "); the file-size limit stands in for a full disk";
  EXPECT_EQ(said, "");
}

// A successful save keeps what the file is to the system: its mode, its
// owner, its links.
TEST_F(CatalogSaveFaults, ASaveKeepsTheModeTheOwnerAndTheLinks) {
  for (const Layout& layout : kLayouts) {
    for (const mode_t mode : {0600u, 0640u, 0664u, 0606u}) {
      SCOPED_TRACE(std::string(layout.Name) + " " + std::to_string(mode));
      TempDir dir;
      Make(dir, layout);
      ::chmod((dir / layout.Target).c_str(), mode);
      if (::geteuid() == 0) {
        ASSERT_EQ(::chown((dir / layout.Target).c_str(), kNobody, kNobody), 0);
      }
      const FileState before = StateOf(dir / layout.Target);
      const Names names = AllNames(dir.Path());
      Attempt attempt(app, terminal, SystemFiles(), spare.Path(),
                      dir / layout.Opened);
      attempt.Window->SaveCatalog();
      EXPECT_STREQ(NameOf(attempt.Outcome(dir / layout.Opened)),
                   NameOf(Seen::Saved));
      ExpectFiles(layout, dir, Seen::Saved, before, names);
    }
  }
}

constexpr const char* kCannotBecomeNobody = "cannot become nobody";

// Root writes into any directory: the save runs as nobody in a child
// when the tests run as root.
std::string AsUnprivileged(const std::function<std::string()>& body) {
  if (::geteuid() != 0)
    return body();
  return InChild([&]() -> std::string {
    const gid_t nogroup = kNobody;
    if (::setgroups(1, &nogroup) != 0 ||
        ::setresgid(kNobody, kNobody, kNobody) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0)
      return kCannotBecomeNobody;
    return body();
  });
}

TEST_F(CatalogSaveFaults, ADirectoryThatTakesNoNewFileStillGetsTheSave) {
  for (const Layout& layout : {kReplaced, kLinked}) {
    SCOPED_TRACE(layout.Name);
    TempDir dir;
    Make(dir, layout);
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown((dir / layout.Target).c_str(), kNobody, kNobody), 0);
      ASSERT_EQ(::chown(spare.Path().c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
    const FileState before = StateOf(dir / layout.Target);
    const Names names = AllNames(dir.Path());
    Attempt attempt(app, terminal, SystemFiles(), spare.Path(),
                    dir / layout.Opened);
    const std::string said = AsUnprivileged([&]() -> std::string {
      attempt.Window->SaveCatalog();
      return NameOf(attempt.Outcome(dir / layout.Opened));
    });
    ::chmod(dir.Path().c_str(), 0755);
    if (said == kCannotBecomeNobody)
      GTEST_SKIP() << "no unprivileged user to run as here";
    EXPECT_EQ(said, NameOf(Seen::Saved));
    ExpectFiles(layout, dir, Seen::Saved, before, names);
    EXPECT_EQ(StateOf(dir / layout.Target).Inode, before.Inode)
        << "rewritten in place";
  }
}

// Open, edit, save, over and over, through the system's own files: no
// descriptor stays open (and, under the sanitizers, no memory is lost).
// A directory in memory where there is one, for tests whose many flushes
// to disk would only take time.
class MemoryDir {
 public:
  MemoryDir() {
    std::string pattern = "/dev/shm/qvn-test-XXXXXX";
    if (std::filesystem::is_directory("/dev/shm") &&
        ::mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
    } else {
      path_ = fallback_.Path();
    }
  }
  ~MemoryDir() {
    if (path_ != fallback_.Path()) {
      std::error_code ignored;
      std::filesystem::remove_all(path_, ignored);
    }
  }
  std::string operator/(const std::string& name) const {
    return path_ + "/" + name;
  }
  const std::string& Path() const { return path_; }

 private:
  TempDir fallback_;
  std::string path_;
};

TEST_F(CatalogSaveFaults, AThousandOpenEditSaveCyclesLeaveNoDescriptorOpen) {
  MemoryDir dir;
  const std::string path = dir / "CAT.QVN";
  WriteBytes(path, kOld);
  terminal.WhenEmpty = [] { FAIL() << "a box was shown"; };
  RecordingSink sink;
  int16_t count = 0;
  TProgramHost host(&app);
  CatalogServices services(SystemFiles(), sink, host, count);
  services.SpareDir = spare.Path();
  auto* window = static_cast<CatalogWindow*>(app.InsertWindow(
      std::make_unique<CatalogWindow>(TRect(0, 0, 60, 20), services)));
  const int before = OpenDescriptors();
  for (int i = 0; i < 1000; ++i) {
    window->OpenFile(path);
    std::string name = "R" + std::to_string(i);
    name.resize(8, ' ');
    window->InsertRow(name + " TXT A01");
    // Every third round takes its row out again.
    if (i % 3 == 0)
      window->DeleteCurrentRow();
    window->SetModified(true);
    window->SaveCatalog();
    if (window->IsModified() || !sink.messages.empty()) {
      ADD_FAILURE() << "save " << i << " failed";
      break;
    }
  }
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(AllNames(dir.Path()), Names{"CAT.QVN"});
  app.Desktop->Delete(window);
}

}  // namespace
