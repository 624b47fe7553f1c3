// A file system holding one regular file that is made up as it is read, and
// a child process of limited address space to read it in: together they let
// a test read files far larger than it could write or hold, and see what a
// read does when memory runs out.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <new>
#include <string>

#include "platform/file_system.h"

class GeneratedFile : public FileSystem {
 public:
  // size bytes at path, the i-th line being line(i); every line, its line
  // end included, has the length of line(0).
  GeneratedFile(std::string path,
                off_t size,
                std::function<std::string(uint64_t)> line)
      : path_(std::move(path)),
        size_(size),
        line_(std::move(line)),
        lineLength_(line_(0).size()) {}

  // The read (1-based) that throws std::bad_alloc, as an allocation failing
  // while the file is read would; 0 for none.
  int ExhaustAtRead = 0;
  int Opens = 0;
  int Closes = 0;

  int Stat(const std::string& path, struct stat& info) override {
    if (path != path_)
      return FileSystem::Stat(path, info);
    Describe(info);
    return 0;
  }
  int Open(const std::string& path, int flags, mode_t mode) override {
    if (path != path_)
      return FileSystem::Open(path, flags, mode);
    ++Opens;
    offset_ = 0;
    return kFd;
  }
  int Fstat(int fd, struct stat& info) override {
    if (fd != kFd)
      return FileSystem::Fstat(fd, info);
    Describe(info);
    return 0;
  }
  // Every byte of the file is written: there are no holes.
  off_t SeekData(int fd, off_t offset) override {
    if (fd != kFd)
      return FileSystem::SeekData(fd, offset);
    return offset;
  }
  off_t Seek(int fd, off_t offset) override {
    if (fd != kFd)
      return FileSystem::Seek(fd, offset);
    offset_ = offset;
    return offset;
  }
  ssize_t Read(int fd, void* buffer, std::size_t size) override {
    if (fd != kFd)
      return FileSystem::Read(fd, buffer, size);
    if (++reads_ == ExhaustAtRead)
      throw std::bad_alloc();
    auto* out = static_cast<char*>(buffer);
    std::size_t n = 0;
    while (n < size && offset_ < size_) {
      const auto number = static_cast<uint64_t>(offset_) / lineLength_;
      if (number != current_ || text_.empty()) {
        text_ = line_(number);
        current_ = number;
      }
      const std::size_t at = static_cast<uint64_t>(offset_) % lineLength_;
      const std::size_t take =
          std::min({lineLength_ - at, size - n,
                    static_cast<std::size_t>(size_ - offset_)});
      std::memcpy(out + n, text_.data() + at, take);
      n += take;
      offset_ += static_cast<off_t>(take);
    }
    return static_cast<ssize_t>(n);
  }
  int Close(int fd) override {
    if (fd != kFd)
      return FileSystem::Close(fd);
    ++Closes;
    return 0;
  }

 private:
  // A number no real open file of a test process has.
  static constexpr int kFd = 100000;

  void Describe(struct stat& info) const {
    info = {};
    info.st_mode = S_IFREG | 0644;
    info.st_dev = 1;
    info.st_ino = 1;
    info.st_size = size_;
  }

  std::string path_;
  off_t size_;
  std::function<std::string(uint64_t)> line_;
  std::size_t lineLength_;
  off_t offset_ = 0;
  uint64_t current_ = 0;
  std::string text_;
  int reads_ = 0;
};

// AddressSanitizer and ThreadSanitizer reserve terabytes of address space
// for themselves, so no limit on it can be set for a test.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kAddressSpaceLimitWorks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kAddressSpaceLimitWorks = false;
#else
inline constexpr bool kAddressSpaceLimitWorks = true;
#endif
#else
inline constexpr bool kAddressSpaceLimitWorks = true;
#endif

// Runs read in a child process whose address space can grow by headroom
// bytes only, and gives what read returned, or how the child ended when it
// did not end normally.
inline std::string InChildWithAddressLimit(
    std::size_t headroom,
    const std::function<std::string()>& read) {
  std::size_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const auto used = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0)
    return "no pipe";
  const pid_t child = ::fork();
  if (child < 0)
    return "no child";
  if (child == 0) {
    ::close(pipeEnds[0]);
    rlimit limit{};
    ::getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = used + headroom;
    ::setrlimit(RLIMIT_AS, &limit);
    // An exception must not reach the test runner, which would go on with
    // the other tests in the child.
    std::string result;
    try {
      result = read();
    } catch (const std::exception& e) {
      result = std::string("threw ") + e.what();
    } catch (...) {
      result = "threw";
    }
    const bool written = ::write(pipeEnds[1], result.data(), result.size()) ==
                         static_cast<ssize_t>(result.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  std::string result;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0 ||
         (n < 0 && errno == EINTR)) {
    if (n > 0)
      result.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeEnds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status))
    return "ended by signal " + std::to_string(WTERMSIG(status));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "ended with status " + std::to_string(WEXITSTATUS(status));
  return result;
}
