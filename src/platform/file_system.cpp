#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

int FileSystem::Open(const std::string& path, int flags, mode_t mode) {
  int fd;
  do {
    // O_CLOEXEC is added whatever the caller passes, so that no descriptor leaks into a program
    // started by exec.
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

ssize_t FileSystem::Read(int fd, void* buffer, std::size_t size) {
  ssize_t n;
  do {
    n = ::read(fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

ssize_t FileSystem::Write(int fd, const void* buffer, std::size_t size) {
  return ::write(fd, buffer, size);
}

int FileSystem::Fstat(int fd, struct stat& info) {
  return ::fstat(fd, &info);
}

off_t FileSystem::Seek(int fd, off_t offset) {
  return ::lseek(fd, offset, SEEK_SET);
}

off_t FileSystem::SeekData(int fd, off_t offset) {
  return ::lseek(fd, offset, SEEK_DATA);
}

int FileSystem::Stat(const std::string& path, struct stat& info) {
  return ::stat(path.c_str(), &info);
}

int FileSystem::Lstat(const std::string& path, struct stat& info) {
  return ::lstat(path.c_str(), &info);
}

int FileSystem::Access(const std::string& path, int mode) {
  return ::access(path.c_str(), mode);
}

ssize_t FileSystem::Readlink(const std::string& path, std::string& target) {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
  // readlink writes no NUL at the end, so the count alone sets the length; on failure target keeps
  // its old value.
  if (n >= 0)
    target.assign(buffer, static_cast<std::size_t>(n));
  return n;
}

int FileSystem::Fsync(int fd) {
  return ::fsync(fd);
}

int FileSystem::Close(int fd) {
  // Not repeated on EINTR: Linux has released the descriptor by then, and its number may already
  // belong to another file.
  return ::close(fd);
}

int FileSystem::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str());
}

int FileSystem::Unlink(const std::string& path) {
  return ::unlink(path.c_str());
}

int FileSystem::Fchmod(int fd, mode_t mode) {
  return ::fchmod(fd, mode);
}

int FileSystem::Fchown(int fd, uid_t owner, gid_t group) {
  return ::fchown(fd, owner, group);
}

int FileSystem::Flock(int fd, int operation) {
  return ::flock(fd, operation);
}

bool FileSystem::ListDirectory(const std::string& path,
                               std::vector<std::string>& names) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr)
    return false;
  while (const dirent* entry = ::readdir(dir)) {
    // The name is copied because the next readdir may overwrite the entry.
    const std::string name = entry->d_name;
    if (name != "." && name != "..")
      names.push_back(name);
  }
  ::closedir(dir);
  return true;
}

int FileSystem::ChangeDirectory(const std::string& path) {
  return ::chdir(path.c_str());
}

int FileSystem::GetCurrentDirectory(std::string& path) {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) == nullptr)
    return -1;
  path = buffer;
  return 0;
}

FileSystem& SystemFiles() {
  static FileSystem files;
  return files;
}

std::string TemporaryDirectory() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && dir[0] == '/' ? dir : "/tmp";
}

bool WriteAll(FileSystem& files, int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = files.Write(fd, data, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so one is supplied for callers that report it.
      if (n == 0)
        errno = EIO;
      return false;
    }
    // If 10 bytes are asked for and 4 are taken, the next round offers the remaining 6.
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void IgnoreFileSizeSignal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}
