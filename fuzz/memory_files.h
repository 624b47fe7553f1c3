// What both fuzz targets share: a file system held in memory, a failure
// sink that keeps what it is told, and the line rules of the catalog's files
// written out plainly to check the readers against.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/file_failure.h"
#include "platform/file_system.h"

// Directories and the regular files in them, without symbolic links, owners
// or a disk. Every call the program can make is served here, so a fuzz run
// never touches a real file. Reads and writes move short pieces of varying
// length, taken in turn from a byte string, as a pipe or a slow disk might.
class MemoryFiles : public FileSystem {
 public:
  explicit MemoryFiles(std::string_view pieceLengths)
      : pieceLengths_(pieceLengths) {}

  void AddDirectory(const std::string& path) { directories_.insert(path); }
  // links is the link count the file reports, as if other names for it
  // existed elsewhere.
  void AddFile(const std::string& path,
               std::string_view content,
               nlink_t links = 1);

  // The content of the file at path; null when there is none.
  const std::string* Content(const std::string& path) const;
  // The names in directory dir, in byte order.
  std::vector<std::string> Names(const std::string& dir) const;
  std::size_t OpenCount() const { return handles_.size(); }

  int Open(const std::string& path, int flags, mode_t mode) override;
  ssize_t Read(int fd, void* buffer, std::size_t size) override;
  ssize_t Write(int fd, const void* buffer, std::size_t size) override;
  int Fstat(int fd, struct stat& info) override;
  // Files in memory have no holes.
  off_t SeekData(int fd, off_t offset) override;
  int Stat(const std::string& path, struct stat& info) override;
  int Lstat(const std::string& path, struct stat& info) override;
  // Whatever exists may be used every way: the fuzzed code runs as an
  // owner with every permission.
  int Access(const std::string& path, int mode) override;
  ssize_t Readlink(const std::string& path, std::string& target) override;
  int Fsync(int fd) override;
  int Close(int fd) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Unlink(const std::string& path) override;
  int Fchmod(int fd, mode_t mode) override;
  int Fchown(int fd, uid_t owner, gid_t group) override;
  // One process alone uses the files: every lock is had at once.
  int Flock(int fd, int operation) override;
  bool ListDirectory(const std::string& path,
                     std::vector<std::string>& names) override;

 private:
  struct Node {
    std::string Content;
    mode_t Mode = 0644;
    nlink_t Links = 1;
  };
  // An open file keeps its node even when the name goes, as on POSIX.
  struct Handle {
    std::shared_ptr<Node> File;  // null for a directory
    std::size_t Offset = 0;
    bool Writable = false;
  };

  std::size_t NextPiece(std::size_t wanted);
  Handle* Find(int fd);
  bool HasParent(const std::string& path) const;
  int StatPath(const std::string& path, struct stat& info) const;

  std::string pieceLengths_;
  std::size_t nextPiece_ = 0;
  std::set<std::string> directories_;
  std::map<std::string, std::shared_ptr<Node>> files_;
  std::map<int, Handle> handles_;
  int nextFd_ = 3;
};

class RecordingFailures : public FailureSink {
 public:
  void Report(const FileFailure& failure) override {
    Failures.push_back(failure);
  }
  void Inform(const std::string&) override {}
  std::vector<FileFailure> Failures;
};

// Stops the run with what went wrong, so that libFuzzer keeps the input.
void Require(bool ok, const char* what);

// The lines of content as the catalog and map list files define them: a
// line ends at CR LF, CR or LF, the first Ctrl+Z ends the file and a line
// keeps its first 255 bytes. cut, when given, receives for each line
// whether it was longer.
std::vector<std::string> LinesOf(std::string_view content,
                                 std::vector<bool>* cut = nullptr);
