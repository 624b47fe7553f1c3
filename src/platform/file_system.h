// The system calls on files that the program has to survive failing. The
// program reaches them only through a FileSystem, so that tests can make any
// of them fail on purpose. Each call returns what the system call returns
// (-1 with errno set on failure).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual int Open(const std::string& path, int flags, mode_t mode);
  virtual ssize_t Read(int fd, void* buffer, std::size_t size);
  virtual ssize_t Write(int fd, const void* buffer, std::size_t size);
  virtual int Fstat(int fd, struct stat& info);
  // lseek with SEEK_DATA: the offset of the first byte at or after offset
  // that is not in a hole (a sparse file's unwritten part, which reads as
  // NUL bytes), with fd moved there; -1 with ENXIO when only a hole
  // follows, or another errno when the system cannot tell.
  virtual off_t SeekData(int fd, off_t offset);
  // lseek with SEEK_SET: fd moved to offset, which is returned.
  virtual off_t Seek(int fd, off_t offset);
  virtual int Stat(const std::string& path, struct stat& info);
  virtual int Lstat(const std::string& path, struct stat& info);
  // access: 0 when the process may use path as mode asks (W_OK, ...).
  virtual int Access(const std::string& path, int mode);
  virtual ssize_t Readlink(const std::string& path, std::string& target);
  virtual int Fsync(int fd);
  virtual int Close(int fd);
  virtual int Rename(const std::string& from, const std::string& to);
  virtual int Unlink(const std::string& path);
  virtual int Fchmod(int fd, mode_t mode);
  virtual int Fchown(int fd, uid_t owner, gid_t group);
  // flock: an advisory lock on the file open as fd (LOCK_EX, LOCK_UN).
  virtual int Flock(int fd, int operation);
  // The names in a directory other than "." and ".."; false when it cannot
  // be read.
  virtual bool ListDirectory(const std::string& path,
                             std::vector<std::string>& names);
  // chdir: path becomes the process's current directory.
  virtual int ChangeDirectory(const std::string& path);
  // getcwd into path: 0, or -1 with errno set where getcwd gives null (a
  // directory that was removed, a path longer than PATH_MAX).
  virtual int GetCurrentDirectory(std::string& path);
};

// The operating system's own files.
FileSystem& SystemFiles();

// Whether time a (a file's st_mtim, say) comes after time b.
inline bool Later(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

// The directory for temporary files: TMPDIR when it names one by a full
// path, else /tmp.
std::string TemporaryDirectory();

// Writes all of data, looping over short writes and interrupted calls.
bool WriteAll(FileSystem& files, int fd, const char* data, std::size_t size);

// Ignores SIGXFSZ: a write past the file-size limit (ulimit -f) then fails
// with EFBIG, which a save reports as any failed write, where the signal
// would end the program. Called once at start, before the terminal sets up
// its handlers (it takes over only signals left at their default).
void IgnoreFileSizeSignal();
