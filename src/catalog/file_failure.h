// How the catalog's files report failures to whoever shows them: the core
// knows no screen, so it hands over the failure text and the file name.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"

inline constexpr std::string_view kReadErrorText = "Error reading file";
inline constexpr std::string_view kOpenErrorText = "Open error";
inline constexpr std::string_view kWriteErrorText = "Write error";
inline constexpr std::string_view kNoMemoryText =
    "Not enough memory to read the file";
inline constexpr std::string_view kCancelledText = "Reading cancelled";

struct FileFailure {
  std::string Text;      // one of the texts above
  std::string FileName;  // the file as the program used it
  // Why, as the system gave it ("Permission denied"); empty when it gave
  // none.
  std::string Reason;
  // Where the old content of a file that could not be put back is kept;
  // empty otherwise.
  std::string KeptCopy;
};

// Where failures go, and what the program tells about a file it read
// that is no failure (a file another tool wrote, with lines that are not
// rows): message box text, shown for information.
class FailureSink {
 public:
  virtual ~FailureSink() = default;
  virtual void Report(const FileFailure& failure) = 0;
  virtual void Inform(const std::string& text) = 0;
};

// Failures kept in a list, to be told later (by the thread that shows
// them, say); what is informed of is not kept.
class FailureList : public FailureSink {
 public:
  void Report(const FileFailure& failure) override { Kept.push_back(failure); }
  void Inform(const std::string&) override {}
  std::vector<FileFailure> Kept;
};

// The message box text: the centred failure text, an empty line, the
// centred file name and below it the reason, then where the old content
// is kept when it is.
std::string FailureMessage(const FileFailure& failure);

// Told how many of a file's total bytes (rows, for a write) are done, now
// and then while a long read or write runs; false stops it.
using ProgressFunction = std::function<bool(uint64_t done, uint64_t total)>;

// What the catalog's file operations work with: the files and where their
// failures go, a directory for a copy of old content when none can be
// made beside the file, and whom to tell how far a read or write has come
// (none when empty).
struct FileContext {
  FileSystem& Files;
  FailureSink& Failures;
  std::string SpareDir;
  ProgressFunction Progress = {};
};

// The files of a read as a reader sees them: every call goes to files,
// and the reads of a file of total bytes also tell progress how far they
// have come, about once a MiB. Once progress says stop, reads fail with
// ECANCELED and Cancelled() is true.
class ReadProgress : public FileSystem {
 public:
  ReadProgress(FileSystem& files, ProgressFunction progress, uint64_t total)
      : files_(files), progress_(std::move(progress)), total_(total) {}

  bool Cancelled() const { return cancelled_; }
  // For the work after the reads (the sort of the rows read): asks
  // progress, as the whole file read, whether to go on, at most every
  // 50 ms however often it is called; false once it said stop.
  bool GoOn();

  int Open(const std::string& path, int flags, mode_t mode) override;
  ssize_t Read(int fd, void* buffer, std::size_t size) override;
  ssize_t Write(int fd, const void* buffer, std::size_t size) override;
  int Fstat(int fd, struct stat& info) override;
  off_t SeekData(int fd, off_t offset) override;
  off_t Seek(int fd, off_t offset) override;
  int Stat(const std::string& path, struct stat& info) override;
  int Lstat(const std::string& path, struct stat& info) override;
  int Access(const std::string& path, int mode) override;
  ssize_t Readlink(const std::string& path, std::string& target) override;
  int Fsync(int fd) override;
  int Close(int fd) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Unlink(const std::string& path) override;
  int Fchmod(int fd, mode_t mode) override;
  int Fchown(int fd, uid_t owner, gid_t group) override;
  int Flock(int fd, int operation) override;
  bool ListDirectory(const std::string& path,
                     std::vector<std::string>& names) override;
  int ChangeDirectory(const std::string& path) override;
  int GetCurrentDirectory(std::string& path) override;

 private:
  FileSystem& files_;
  // A copy: the function it is given may be a temporary.
  ProgressFunction progress_;
  uint64_t total_;
  uint64_t done_ = 0;
  uint64_t told_ = 0;
  bool cancelled_ = false;
  std::chrono::steady_clock::time_point asked_{};
};
