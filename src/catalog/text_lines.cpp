#include "catalog/text_lines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
constexpr char kCtrlZ = 26;
constexpr std::size_t kBufferSize = 1 << 16;
constexpr std::size_t kMaxLine = 255;
}  // namespace

LineReader::LineReader(FileSystem& files, int fd, off_t size)
    : files_(files), fd_(fd), size_(size), left_(size) {
  buffer_.resize(static_cast<std::size_t>(std::min<off_t>(
      std::max<off_t>(size, 1), static_cast<off_t>(kBufferSize))));
}

bool LineReader::Fill() {
  if (pos_ < end_)
    return true;
  if (finished_ || failed_ || left_ <= 0) {
    finished_ = finished_ || left_ <= 0;
    return false;
  }
  const auto want = static_cast<std::size_t>(
      std::min<off_t>(left_, static_cast<off_t>(buffer_.size())));
  const ssize_t n = files_.Read(fd_, buffer_.data(), want);
  if (n < 0) {
    failed_ = true;
    error_ = errno;
    return false;
  }
  if (n == 0) {  // the file shrank since its size was taken
    finished_ = true;
    return false;
  }
  pos_ = 0;
  end_ = static_cast<std::size_t>(n);
  left_ -= n;
  crAt_ = kUnknown;
  lfAt_ = kUnknown;
  return true;
}

std::size_t LineReader::LineEndAhead() {
  const auto find = [this](std::size_t& at, char c) {
    if (at != kUnknown && at >= pos_)
      return;
    const void* p = std::memchr(buffer_.data() + pos_, c, end_ - pos_);
    at = p ? static_cast<std::size_t>(static_cast<const char*>(p) -
                                      buffer_.data())
           : end_;
  };
  find(crAt_, '\r');
  find(lfAt_, '\n');
  return std::min(crAt_, lfAt_);
}

bool LineReader::SkipHole(std::size_t& length, bool& any) {
  if (pos_ < end_ || finished_ || failed_ || left_ <= 0 || !holesKnown_)
    return false;
  const off_t hole = HoleAt(files_, fd_, size_ - left_, left_);
  if (hole < 0)
    holesKnown_ = false;
  if (hole <= 0)
    return false;
  skipLf_ = false;  // a NUL is no LF
  cut_ = cut_ || hole > static_cast<off_t>(kMaxLine - length);
  if (length < kMaxLine) {
    const auto take = static_cast<std::size_t>(
        std::min<off_t>(hole, static_cast<off_t>(kMaxLine - length)));
    std::memset(line_ + length, 0, take);
    length += take;
  }
  any = true;
  left_ -= hole;
  return true;
}

LineReader::Result LineReader::Next(std::string_view& line) {
  std::size_t length = 0;
  bool any = false;  // a byte of this line (or its end) was met
  cut_ = false;
  for (;;) {
    if (SkipHole(length, any))
      continue;
    if (!Fill())
      break;
    if (skipLf_) {
      skipLf_ = false;
      if (buffer_[pos_] == '\n') {
        ++pos_;
        continue;
      }
    }
    const char* start = buffer_.data() + pos_;
    const std::size_t available = end_ - pos_;
    std::size_t n = LineEndAhead() - pos_;
    if (const void* z = std::memchr(start, kCtrlZ, n))
      n = static_cast<std::size_t>(static_cast<const char*>(z) - start);
    // A line that lies whole in the buffer is handed out without a copy.
    if (!any && n < available && start[n] != kCtrlZ && n <= kMaxLine) {
      skipLf_ = start[n] == '\r';
      pos_ += n + 1;
      line = std::string_view(start, n);
      return Result::Line;
    }
    cut_ = cut_ || n > kMaxLine - length;
    if (length < kMaxLine) {
      const std::size_t take = std::min(n, kMaxLine - length);
      std::memcpy(line_ + length, start, take);
      length += take;
    }
    pos_ += n;
    any = any || n > 0;
    if (n == available)
      continue;
    if (start[n] == kCtrlZ) {
      finished_ = true;
      textAfterCtrlZ_ = pos_ + 1 < end_ || left_ > 0;
      pos_ = end_;
      break;
    }
    skipLf_ = start[n] == '\r';
    ++pos_;  // the line end
    line = std::string_view(line_, length);
    return Result::Line;
  }
  if (failed_)
    return Result::Error;
  if (any) {
    line = std::string_view(line_, length);
    return Result::Line;
  }
  return Result::End;
}

off_t HoleAt(FileSystem& files, int fd, off_t offset, off_t left) {
  const off_t data = files.SeekData(fd, offset);
  if (data >= offset)
    return std::min(data - offset, left);
  if (data < 0 && errno == ENXIO)
    return left;
  return -1;
}

bool HoldsText(std::string_view line) {
  return line.find_first_not_of('\0') != std::string_view::npos;
}
