#include "catalog/file_failure.h"

#include <cerrno>

namespace {

constexpr uint64_t kProgressStep = uint64_t{1} << 20;

}  // namespace

std::string FailureMessage(const FileFailure& failure) {
  std::string text = "\x03" + failure.Text + "\r\r\x03" + failure.FileName;
  if (!failure.Reason.empty())
    text += "\r\x03" + failure.Reason;
  if (!failure.KeptCopy.empty()) {
    text += "\r\r\x03Old content kept in\r\x03" + failure.KeptCopy;
  }
  return text;
}

ssize_t ReadProgress::Read(int fd, void* buffer, std::size_t size) {
  // Later reads fail here without touching the file or asking progress again.
  if (cancelled_) {
    errno = ECANCELED;
    return -1;
  }
  const ssize_t n = files_.Read(fd, buffer, size);
  // End of file, a failure with its errno, and reads without a progress function pass unchanged;
  // calling an empty one would throw.
  if (n <= 0 || !progress_)
    return n;
  done_ += static_cast<uint64_t>(n);
  // With 2.5 MiB read in 64 KiB pieces, progress hears at 1, 2 and 2.5 MiB; the second test
  // reports the short remainder.
  if (done_ - told_ >= kProgressStep || done_ >= total_) {
    told_ = done_;
    // A refusal discards the bytes just read, even the file's last.
    if (!progress_(done_, total_)) {
      cancelled_ = true;
      errno = ECANCELED;
      return -1;
    }
  }
  return n;
}

bool ReadProgress::GoOn() {
  constexpr std::chrono::milliseconds kAskEvery{50};
  if (cancelled_ || !progress_)
    return !cancelled_;
  const auto now = std::chrono::steady_clock::now();
  if (now - asked_ < kAskEvery)
    return true;
  asked_ = now;
  cancelled_ = !progress_(total_, total_);
  return !cancelled_;
}

int ReadProgress::Open(const std::string& path, int flags, mode_t mode) {
  return files_.Open(path, flags, mode);
}
ssize_t ReadProgress::Write(int fd, const void* buffer, std::size_t size) {
  return files_.Write(fd, buffer, size);
}
int ReadProgress::Fstat(int fd, struct stat& info) {
  return files_.Fstat(fd, info);
}
off_t ReadProgress::SeekData(int fd, off_t offset) {
  return files_.SeekData(fd, offset);
}
off_t ReadProgress::Seek(int fd, off_t offset) {
  return files_.Seek(fd, offset);
}
int ReadProgress::Stat(const std::string& path, struct stat& info) {
  return files_.Stat(path, info);
}
int ReadProgress::Lstat(const std::string& path, struct stat& info) {
  return files_.Lstat(path, info);
}
int ReadProgress::Access(const std::string& path, int mode) {
  return files_.Access(path, mode);
}
ssize_t ReadProgress::Readlink(const std::string& path, std::string& target) {
  return files_.Readlink(path, target);
}
int ReadProgress::Fsync(int fd) {
  return files_.Fsync(fd);
}
int ReadProgress::Close(int fd) {
  return files_.Close(fd);
}
int ReadProgress::Rename(const std::string& from, const std::string& to) {
  return files_.Rename(from, to);
}
int ReadProgress::Unlink(const std::string& path) {
  return files_.Unlink(path);
}
int ReadProgress::Fchmod(int fd, mode_t mode) {
  return files_.Fchmod(fd, mode);
}
int ReadProgress::Fchown(int fd, uid_t owner, gid_t group) {
  return files_.Fchown(fd, owner, group);
}
int ReadProgress::Flock(int fd, int operation) {
  return files_.Flock(fd, operation);
}
bool ReadProgress::ListDirectory(const std::string& path,
                                 std::vector<std::string>& names) {
  return files_.ListDirectory(path, names);
}
int ReadProgress::ChangeDirectory(const std::string& path) {
  return files_.ChangeDirectory(path);
}
int ReadProgress::GetCurrentDirectory(std::string& path) {
  return files_.GetCurrentDirectory(path);
}
