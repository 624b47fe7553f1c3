#include "platform/safe_save.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_paths.h"

namespace {

constexpr mode_t kPermissionBits = 07777;

// The files a save makes beside the file it saves are named
// .NAME.TAG-PID-XXXXXX: the process id tells whether the save that made
// one may still be running, the last part keeps one process's names apart.
// A "new" file is content on its way to its place, worth nothing once its
// process is gone; an "old" file is a whole copy of the content an
// in-place rewrite is replacing.
constexpr const char* kNewTag = "new";
constexpr const char* kCopyTag = "old";
constexpr std::size_t kUniqueDigits = 6;

std::string SaveFileName(const std::string& name,
                         const char* tag,
                         pid_t pid,
                         const std::string& unique) {
  return "." + name + "." + tag + "-" + std::to_string(pid) + "-" + unique;
}

// The process that made candidate when candidate is one of the names above
// for name and tag; 0 when it is not.
pid_t SaveFileOwner(const std::string& candidate,
                    const std::string& name,
                    const char* tag) {
  const std::string prefix = "." + name + "." + tag + "-";
  if (candidate.size() < prefix.size() + 2 + kUniqueDigits ||
      candidate.compare(0, prefix.size(), prefix) != 0) {
    return 0;
  }
  const std::string_view rest =
      std::string_view(candidate).substr(prefix.size());
  const std::string_view unique = rest.substr(rest.size() - kUniqueDigits);
  const std::string_view number = rest.substr(0, rest.size() - kUniqueDigits);
  if (number.back() != '-' ||
      unique.find_first_not_of("0123456789abcdef") != std::string_view::npos) {
    return 0;
  }
  pid_t pid = 0;
  const auto [end, error] =
      std::from_chars(number.data(), number.data() + number.size() - 1, pid);
  if (error != std::errc() || end != number.data() + number.size() - 1 ||
      number.front() == '0' || pid <= 0) {
    return 0;
  }
  return pid;
}

// A process that exists but is another user's answers EPERM: only ESRCH
// says that it is gone.
bool ProcessGone(pid_t pid) {
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Removes the new files that saves of name, killed before they could, left
// in dir. Copies of old content stay: they may hold the only whole version
// of the file.
void RemoveAbandonedFiles(FileSystem& files,
                          const std::string& dir,
                          const std::string& name) {
  std::vector<std::string> names;
  if (!files.ListDirectory(dir, names))
    return;
  for (const std::string& candidate : names) {
    const pid_t owner = SaveFileOwner(candidate, name, kNewTag);
    if (owner != 0 && ProcessGone(owner))
      files.Unlink(JoinPath(dir, candidate));
  }
}

// Creates a new file dir/.name.new-PID-XXXXXX that did not exist before;
// unique receives its last part. With copy set, the copy's name of the
// same last part must be free too, and copy receives it.
int CreateUnique(FileSystem& files,
                 const std::string& dir,
                 const std::string& name,
                 mode_t mode,
                 std::string& created,
                 std::string* copy) {
  static unsigned counter = 0;
  const pid_t pid = getpid();
  const auto seed = static_cast<unsigned>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char unique[kUniqueDigits + 1];
    std::snprintf(unique, sizeof unique, "%06x",
                  (seed * 2654435761u + ++counter * 40503u) & 0xffffffu);
    created = JoinPath(dir, SaveFileName(name, kNewTag, pid, unique));
    if (copy != nullptr) {
      *copy = JoinPath(dir, SaveFileName(name, kCopyTag, pid, unique));
      struct stat taken {};
      if (files.Lstat(*copy, taken) == 0)
        continue;
    }
    const int fd = files.Open(created, O_WRONLY | O_CREAT | O_EXCL, mode);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  return -1;
}

// Writes the content to fd; error receives the reason of a failed write.
bool WriteContent(FileSystem& files,
                  int fd,
                  const ContentWriter& content,
                  int& error) {
  return content([&](std::string_view piece) {
    if (WriteAll(files, fd, piece.data(), piece.size()))
      return true;
    error = errno;
    return false;
  });
}

// Flushes and closes fd; both must succeed. error receives the reason of
// the first that failed.
bool FlushAndClose(FileSystem& files, int fd, int& error) {
  const bool flushed = files.Fsync(fd) == 0;
  if (!flushed)
    error = errno;
  const bool closed = files.Close(fd) == 0;
  if (flushed && !closed)
    error = errno;
  return flushed && closed;
}

void SyncDirectory(FileSystem& files, const std::string& dir) {
  const int fd = files.Open(dir, O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0)
    return;
  files.Fsync(fd);
  files.Close(fd);
}

bool CopyFile(FileSystem& files, const std::string& from, int to, int& error) {
  off_t size = 0;
  const int fd = OpenRegularFile(files, from, size);
  if (fd < 0) {
    error = errno;
    return false;
  }
  std::vector<char> buffer(1 << 16);
  bool ok = true;
  for (;;) {
    const ssize_t n = files.Read(fd, buffer.data(), buffer.size());
    if (n == 0)
      break;
    if (n < 0 ||
        !WriteAll(files, to, buffer.data(), static_cast<std::size_t>(n))) {
      error = errno;
      ok = false;
      break;
    }
  }
  files.Close(fd);
  return ok;
}

enum class Attempt { Done, Failed, NotPossible, Changed };

// Whether the file to be replaced is still the one the caller expects;
// asked last thing before it is replaced.
using StillExpected = std::function<bool()>;

SaveOutcome Failure(SaveResult result, int error, std::string copy = {}) {
  return {result, std::move(copy), error != 0 ? ErrorText(error) : "", {}};
}

// The new file beside the old one, renamed over it.
Attempt ReplaceByRename(FileSystem& files,
                        const std::string& target,
                        const struct stat* old,
                        const ContentWriter& content,
                        const StillExpected& unchanged,
                        int& error) {
  const std::string dir = DirName(target);
  std::string temp;
  // Readable by the owner alone until it has the old file's owner and
  // permissions: rows of a private file must not be readable meanwhile. A
  // file of its own gets what the umask leaves.
  const int fd = CreateUnique(files, dir, BaseName(target),
                              old != nullptr ? 0600 : 0666, temp, nullptr);
  if (fd < 0) {
    error = errno;
    return Attempt::NotPossible;
  }
  if (old != nullptr) {
    struct stat created {};
    const bool sameOwner = files.Fstat(fd, created) == 0 &&
                           created.st_uid == old->st_uid &&
                           created.st_gid == old->st_gid;
    // The owner first: a change of owner clears the set-id bits.
    if ((!sameOwner && files.Fchown(fd, old->st_uid, old->st_gid) != 0) ||
        files.Fchmod(fd, old->st_mode & kPermissionBits) != 0) {
      error = errno;
      files.Close(fd);
      files.Unlink(temp);
      return Attempt::NotPossible;
    }
  }
  const bool written = WriteContent(files, fd, content, error);
  int flushError = 0;
  if (!FlushAndClose(files, fd, flushError) || !written) {
    if (written)
      error = flushError;
    files.Unlink(temp);
    return Attempt::Failed;
  }
  if (!unchanged()) {
    files.Unlink(temp);
    return Attempt::Changed;
  }
  if (files.Rename(temp, target) != 0) {
    error = errno;
    files.Unlink(temp);
    return Attempt::NotPossible;
  }
  SyncDirectory(files, dir);
  return Attempt::Done;
}

// A flushed copy of target's content beside it or in spareDir. It is
// written under a new file's name and gets the copy's name only when whole,
// so that a copy found later is always the whole old content.
bool MakeCopy(FileSystem& files,
              const std::string& target,
              const std::string& spareDir,
              std::string& copy,
              int& error) {
  std::vector<std::string> dirs = {DirName(target)};
  if (!spareDir.empty())
    dirs.push_back(spareDir);
  for (const std::string& dir : dirs) {
    std::string temp;
    const int fd =
        CreateUnique(files, dir, BaseName(target), 0600, temp, &copy);
    if (fd < 0) {
      error = errno;
      continue;
    }
    const bool copied = CopyFile(files, target, fd, error);
    if (FlushAndClose(files, fd, error) && copied) {
      if (files.Rename(temp, copy) == 0) {
        SyncDirectory(files, dir);
        return true;
      }
      error = errno;
    }
    files.Unlink(temp);
  }
  copy.clear();
  return false;
}

SaveOutcome RewriteInPlace(FileSystem& files,
                           const std::string& target,
                           const ContentWriter& content,
                           const std::string& spareDir,
                           const StillExpected& unchanged) {
  if (!unchanged())
    return {SaveResult::Changed, {}, {}, target};
  std::string copy;
  int error = 0;
  if (!MakeCopy(files, target, spareDir, copy, error))
    return Failure(SaveResult::OpenFailed, error);
  int fd = files.Open(target, O_WRONLY | O_TRUNC | O_NOCTTY, 0);
  if (fd < 0) {
    error = errno;
    files.Unlink(copy);
    return Failure(SaveResult::OpenFailed, error);
  }
  const bool written = WriteContent(files, fd, content, error);
  int flushError = 0;
  if (FlushAndClose(files, fd, flushError) && written) {
    files.Unlink(copy);
    return {SaveResult::Saved, {}, {}, {}};
  }
  if (written)
    error = flushError;
  // The reason told is the write's: putting the old content back is what
  // the program does about it.
  int restoreError = 0;
  fd = files.Open(target, O_WRONLY | O_TRUNC | O_NOCTTY, 0);
  const bool restored = fd >= 0 && CopyFile(files, copy, fd, restoreError);
  if (fd >= 0 && FlushAndClose(files, fd, restoreError) && restored) {
    files.Unlink(copy);
    return Failure(SaveResult::WriteFailed, error);
  }
  return Failure(SaveResult::WriteFailed, error, copy);
}

// The state of the file at path (itself, not where a link leads), as a
// save compares it with what its caller expects.
FileState StateAt(FileSystem& files, const std::string& path) {
  struct stat info {};
  if (files.Lstat(path, info) != 0)
    return {};
  return FileState::Of(info);
}

// An exclusive advisory lock on the file open as fd for as long as it
// lives, so that two saves of one file follow each other; where the file
// system has no locks, there is none.
class FileLock {
 public:
  FileLock(FileSystem& files, int fd) : files_(files), fd_(fd) {
    while (files_.Flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FileLock() {
    files_.Flock(fd_, LOCK_UN);
    files_.Close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  FileSystem& files_;
  int fd_;
};

}  // namespace

FileState FileState::Of(const struct stat& info) {
  return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

bool FileState::SameAs(const FileState& other) const {
  return Exists && other.Exists && Device == other.Device &&
         Inode == other.Inode && Size == other.Size &&
         Modified.tv_sec == other.Modified.tv_sec &&
         Modified.tv_nsec == other.Modified.tv_nsec;
}

FileState StateOf(FileSystem& files, const std::string& path) {
  struct stat info {};
  if (files.Stat(path, info) != 0)
    return {};
  return FileState::Of(info);
}

SaveOutcome SaveFileSafely(FileSystem& files,
                           const std::string& path,
                           const ContentWriter& content,
                           const std::string& spareDir,
                           const FileState* expected) {
  std::string target;
  std::string refused;
  if (!ResolveLinks(files, path, target, &refused)) {
    return {SaveResult::OpenFailed,
            {},
            refused.empty() ? ErrorText(errno) : refused,
            {}};
  }
  struct stat old {};
  const bool exists = files.Lstat(target, old) == 0;
  if (!exists && errno != ENOENT)
    return Failure(SaveResult::OpenFailed, errno);
  // A link put in the target's place since it was resolved.
  if (exists && S_ISLNK(old.st_mode))
    return {SaveResult::Changed, {}, {}, target};
  if (exists && !S_ISREG(old.st_mode))
    return {SaveResult::OpenFailed, {}, NotRegularReason(old.st_mode), {}};
  // A save never replaces a file that it could not have rewritten in place:
  // a write-protected file stays as it is.
  if (exists && files.Access(target, W_OK) != 0)
    return Failure(SaveResult::OpenFailed, errno);

  // The file replaced is the one looked at: opened without following a
  // link, it must be what the name held, and it stays locked until it is
  // replaced, so that another save of it waits and then finds it changed.
  std::optional<FileLock> lock;
  if (exists) {
    const int fd = files.Open(
        target, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0) {
      if (errno == ELOOP)
        return {SaveResult::Changed, {}, {}, target};
      return Failure(SaveResult::OpenFailed, errno);
    }
    lock.emplace(files, fd);
    struct stat opened {};
    if (files.Fstat(fd, opened) != 0)
      return Failure(SaveResult::OpenFailed, errno);
    if (opened.st_dev != old.st_dev || opened.st_ino != old.st_ino)
      return {SaveResult::Changed, {}, {}, target};
  }
  const StillExpected unchanged = [&] {
    if (expected == nullptr)
      return true;
    const FileState now = StateAt(files, target);
    return expected->Exists ? now.SameAs(*expected) : !now.Exists;
  };
  if (!unchanged())
    return {SaveResult::Changed, {}, {}, target};

  RemoveAbandonedFiles(files, DirName(target), BaseName(target));
  if (!spareDir.empty())
    RemoveAbandonedFiles(files, spareDir, BaseName(target));

  if (!exists || old.st_nlink == 1) {
    int error = 0;
    switch (ReplaceByRename(files, target, exists ? &old : nullptr, content,
                            unchanged, error)) {
      case Attempt::Done:
        return {SaveResult::Saved, {}, {}, {}};
      case Attempt::Failed:
        return Failure(SaveResult::WriteFailed, error);
      case Attempt::Changed:
        return {SaveResult::Changed, {}, {}, target};
      case Attempt::NotPossible:
        if (!exists)
          return Failure(SaveResult::OpenFailed, error);
        break;
    }
  }
  return RewriteInPlace(files, target, content, spareDir, unchanged);
}

std::string FindInterruptedSaveCopy(FileSystem& files,
                                    const std::string& path) {
  std::string target;
  if (!ResolveLinks(files, path, target))
    return {};
  const std::string dir = DirName(target);
  const std::string name = BaseName(target);
  std::vector<std::string> names;
  if (!files.ListDirectory(dir, names))
    return {};
  std::string found;
  struct timespec newest {};
  for (const std::string& candidate : names) {
    const pid_t owner = SaveFileOwner(candidate, name, kCopyTag);
    if (owner == 0 || !ProcessGone(owner))
      continue;
    const std::string copy = JoinPath(dir, candidate);
    struct stat info {};
    if (files.Lstat(copy, info) != 0 || !S_ISREG(info.st_mode))
      continue;
    const bool newer = found.empty() || Later(info.st_mtim, newest) ||
                       (!Later(newest, info.st_mtim) && copy > found);
    if (newer) {
      found = copy;
      newest = info.st_mtim;
    }
  }
  return found;
}
