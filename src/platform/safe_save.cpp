#include "platform/safe_save.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/file_paths.h"

namespace {

constexpr mode_t kPermissionBits = 07777;

// Creates a new file dir/.name.tag-XXXXXX that did not exist before.
int CreateUnique(FileSystem& files,
                 const std::string& dir,
                 const std::string& name,
                 const char* tag,
                 mode_t mode,
                 std::string& created) {
  static unsigned counter = 0;
  const auto seed = static_cast<unsigned>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%06x",
                  ((seed ^ static_cast<unsigned>(getpid()) * 2654435761u) +
                   ++counter * 40503u) &
                      0xffffffu);
    created = JoinPath(dir, "." + name + "." + tag + "-" + suffix);
    const int fd = files.Open(created, O_WRONLY | O_CREAT | O_EXCL, mode);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  return -1;
}

bool WriteContent(FileSystem& files, int fd, const ContentWriter& content) {
  return content([&](std::string_view piece) {
    return WriteAll(files, fd, piece.data(), piece.size());
  });
}

// Flushes and closes fd; both must succeed.
bool FlushAndClose(FileSystem& files, int fd) {
  const bool flushed = files.Fsync(fd) == 0;
  const bool closed = files.Close(fd) == 0;
  return flushed && closed;
}

void SyncDirectory(FileSystem& files, const std::string& dir) {
  const int fd = files.Open(dir, O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0)
    return;
  files.Fsync(fd);
  files.Close(fd);
}

bool CopyFile(FileSystem& files, const std::string& from, int to) {
  off_t size = 0;
  const int fd = OpenRegularFile(files, from, size);
  if (fd < 0)
    return false;
  std::vector<char> buffer(1 << 16);
  bool ok = true;
  for (;;) {
    const ssize_t n = files.Read(fd, buffer.data(), buffer.size());
    if (n == 0)
      break;
    if (n < 0 ||
        !WriteAll(files, to, buffer.data(), static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
  }
  files.Close(fd);
  return ok;
}

enum class Attempt { Done, Failed, NotPossible };

// The new file beside the old one, renamed over it.
Attempt ReplaceByRename(FileSystem& files,
                        const std::string& target,
                        const struct stat* old,
                        const ContentWriter& content) {
  const std::string dir = DirName(target);
  std::string temp;
  const int fd = CreateUnique(files, dir, BaseName(target), "new", 0666, temp);
  if (fd < 0)
    return Attempt::NotPossible;
  if (old != nullptr) {
    struct stat created {};
    const bool sameOwner = files.Fstat(fd, created) == 0 &&
                           created.st_uid == old->st_uid &&
                           created.st_gid == old->st_gid;
    if ((!sameOwner && files.Fchown(fd, old->st_uid, old->st_gid) != 0) ||
        files.Fchmod(fd, old->st_mode & kPermissionBits) != 0) {
      files.Close(fd);
      files.Unlink(temp);
      return Attempt::NotPossible;
    }
  }
  const bool written = WriteContent(files, fd, content);
  if (!FlushAndClose(files, fd) || !written) {
    files.Unlink(temp);
    return Attempt::Failed;
  }
  if (files.Rename(temp, target) != 0) {
    files.Unlink(temp);
    return Attempt::NotPossible;
  }
  SyncDirectory(files, dir);
  return Attempt::Done;
}

// A flushed copy of target's content beside it or in spareDir.
bool MakeCopy(FileSystem& files,
              const std::string& target,
              const std::string& spareDir,
              std::string& copy) {
  std::vector<std::string> dirs = {DirName(target)};
  if (!spareDir.empty())
    dirs.push_back(spareDir);
  for (const std::string& dir : dirs) {
    const int fd =
        CreateUnique(files, dir, BaseName(target), "old", 0600, copy);
    if (fd < 0)
      continue;
    const bool copied = CopyFile(files, target, fd);
    if (FlushAndClose(files, fd) && copied)
      return true;
    files.Unlink(copy);
  }
  copy.clear();
  return false;
}

SaveOutcome RewriteInPlace(FileSystem& files,
                           const std::string& target,
                           const ContentWriter& content,
                           const std::string& spareDir) {
  std::string copy;
  if (!MakeCopy(files, target, spareDir, copy))
    return {SaveResult::OpenFailed, {}};
  int fd = files.Open(target, O_WRONLY | O_TRUNC | O_NOCTTY, 0);
  if (fd < 0) {
    files.Unlink(copy);
    return {SaveResult::OpenFailed, {}};
  }
  const bool written = WriteContent(files, fd, content);
  if (FlushAndClose(files, fd) && written) {
    files.Unlink(copy);
    return {SaveResult::Saved, {}};
  }
  fd = files.Open(target, O_WRONLY | O_TRUNC | O_NOCTTY, 0);
  const bool restored = fd >= 0 && CopyFile(files, copy, fd);
  if (fd >= 0 && FlushAndClose(files, fd) && restored) {
    files.Unlink(copy);
    return {SaveResult::WriteFailed, {}};
  }
  return {SaveResult::WriteFailed, copy};
}

}  // namespace

SaveOutcome SaveFileSafely(FileSystem& files,
                           const std::string& path,
                           const ContentWriter& content,
                           const std::string& spareDir) {
  std::string target;
  if (!ResolveLinks(files, path, target))
    return {SaveResult::OpenFailed, {}};
  struct stat old {};
  const bool exists = files.Stat(target, old) == 0;
  if (!exists && errno != ENOENT)
    return {SaveResult::OpenFailed, {}};
  if (exists && !S_ISREG(old.st_mode))
    return {SaveResult::OpenFailed, {}};

  if (!exists || old.st_nlink == 1) {
    switch (ReplaceByRename(files, target, exists ? &old : nullptr, content)) {
      case Attempt::Done:
        return {SaveResult::Saved, {}};
      case Attempt::Failed:
        return {SaveResult::WriteFailed, {}};
      case Attempt::NotPossible:
        if (!exists)
          return {SaveResult::OpenFailed, {}};
        break;
    }
  }
  return RewriteInPlace(files, target, content, spareDir);
}
