// A file system that fails chosen calls, to drive the failure paths of code
// that must survive them.
#pragma once

#include <cerrno>
#include <functional>
#include <string>

#include "platform/file_system.h"

class FaultyFiles : public FileSystem {
 public:
  enum Call {
    kOpen,
    kRead,
    kWrite,
    kFsync,
    kClose,
    kRename,
    kFchown,
    kFchmod,
    kFlock,
    kAccess,
    kChangeDirectory,
    kGetCurrentDirectory,
    kCallKinds
  };

  // Fails the n-th call (1-based) of kind with error; 0 fails none. With
  // every set, each call from the n-th on fails.
  void Fail(Call kind, int n, int error, bool every = false) {
    plan_[kind] = {n, error, every, 0};
  }
  // How many calls of kind were made so far, failed ones included.
  int Calls(Call kind) const { return calls_[kind]; }
  // Opens of paths for which filter is true are the only ones counted.
  std::function<bool(const std::string&)> OpenFilter;
  // Writes and reads move at most this many bytes per call when positive.
  std::size_t ShortWrites = 0;
  std::size_t ShortReads = 0;

  int Open(const std::string& path, int flags, mode_t mode) override {
    if ((!OpenFilter || OpenFilter(path)) && Hit(kOpen))
      return -1;
    return FileSystem::Open(path, flags, mode);
  }
  ssize_t Read(int fd, void* buffer, std::size_t size) override {
    if (Hit(kRead))
      return -1;
    if (ShortReads > 0 && size > ShortReads)
      size = ShortReads;
    return FileSystem::Read(fd, buffer, size);
  }
  ssize_t Write(int fd, const void* buffer, std::size_t size) override {
    if (Hit(kWrite))
      return -1;
    if (ShortWrites > 0 && size > ShortWrites)
      size = ShortWrites;
    return FileSystem::Write(fd, buffer, size);
  }
  int Fsync(int fd) override {
    return Hit(kFsync) ? -1 : FileSystem::Fsync(fd);
  }
  int Close(int fd) override {
    const int result = FileSystem::Close(fd);
    return Hit(kClose) ? -1 : result;
  }
  int Rename(const std::string& from, const std::string& to) override {
    return Hit(kRename) ? -1 : FileSystem::Rename(from, to);
  }
  int Fchown(int fd, uid_t owner, gid_t group) override {
    return Hit(kFchown) ? -1 : FileSystem::Fchown(fd, owner, group);
  }
  int Fchmod(int fd, mode_t mode) override {
    return Hit(kFchmod) ? -1 : FileSystem::Fchmod(fd, mode);
  }
  int Flock(int fd, int operation) override {
    return Hit(kFlock) ? -1 : FileSystem::Flock(fd, operation);
  }
  int Access(const std::string& path, int mode) override {
    return Hit(kAccess) ? -1 : FileSystem::Access(path, mode);
  }
  int ChangeDirectory(const std::string& path) override {
    return Hit(kChangeDirectory) ? -1 : FileSystem::ChangeDirectory(path);
  }
  int GetCurrentDirectory(std::string& path) override {
    return Hit(kGetCurrentDirectory) ? -1
                                     : FileSystem::GetCurrentDirectory(path);
  }

 private:
  struct Plan {
    int n = 0;
    int error = 0;
    bool every = false;
    int seen = 0;
  };

  bool Hit(Call kind) {
    ++calls_[kind];
    Plan& p = plan_[kind];
    if (p.n == 0)
      return false;
    ++p.seen;
    if (p.seen == p.n || (p.every && p.seen > p.n)) {
      errno = p.error;
      return true;
    }
    return false;
  }

  Plan plan_[kCallKinds];
  int calls_[kCallKinds] = {};
};

// Each call a save makes, with an error the system may fail it with.
struct FailedCall {
  FaultyFiles::Call Kind;
  const char* Name;
  int Error;
};
inline constexpr FailedCall kSaveCalls[] = {
    {FaultyFiles::kAccess, "access", EROFS},
    {FaultyFiles::kOpen, "open", EACCES},
    {FaultyFiles::kRead, "read", EIO},
    {FaultyFiles::kWrite, "write", ENOSPC},
    {FaultyFiles::kFsync, "fsync", EIO},
    {FaultyFiles::kClose, "close", EIO},
    {FaultyFiles::kRename, "rename", EXDEV},
    {FaultyFiles::kFchown, "fchown", EPERM},
    {FaultyFiles::kFchmod, "fchmod", EPERM},
    // A file system without locks: the save goes on without one.
    {FaultyFiles::kFlock, "flock", ENOLCK},
};
