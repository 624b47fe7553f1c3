#include "tui/objects/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <typeinfo>
#include <unordered_map>

namespace {

// ByNumber serves Get and holds the whole record; ByType serves Put and leads from the class to
// its number. RegisterType fills both together, so each entry in one has its partner in the other.
struct Registry {
  std::unordered_map<uint16_t, TStreamRec> ByNumber;
  std::unordered_map<std::type_index, uint16_t> ByType;
};

Registry& Types() {
  static Registry registry;
  return registry;
}

[[noreturn]] void RegistrationClash(const TStreamRec& record) {
  std::fprintf(stderr,
               "stream type %u (%s) clashes with an earlier registration\n",
               static_cast<unsigned>(record.Type), record.CppType.name());
  std::abort();
}

// Zeros for the unused end of fixed fields, written or skipped in pieces.
constexpr size_t kPiece = 256;

}  // namespace

void RegisterType(const TStreamRec& record) {
  Registry& types = Types();
  if (record.Type == 0)
    RegistrationClash(record);
  const auto byNumber = types.ByNumber.find(record.Type);
  const auto byType = types.ByType.find(record.CppType);
  if (byNumber == types.ByNumber.end() && byType == types.ByType.end()) {
    types.ByNumber.emplace(record.Type, record);
    types.ByType.emplace(record.CppType, record.Type);
    return;
  }
  // One hit alone is a clash: with class A under 5, registering A under 6 finds only the class,
  // and B under 5 only the number. Two hits must also name each other, since with B under 6 as
  // well, A under 6 would hit twice.
  const bool same = byNumber != types.ByNumber.end() &&
                    byType != types.ByType.end() &&
                    byNumber->second.CppType == record.CppType &&
                    byType->second == record.Type;
  if (!same)
    RegistrationClash(record);
}

void TStream::Error(int status, int info) {
  if (status_ != stOk)
    return;
  status_ = status;
  errorInfo_ = info;
}

size_t TStream::Remaining() const {
  const size_t pos = GetPos();
  const size_t size = GetSize();
  return pos < size ? size - pos : 0;
}

void TStream::ReadBytes(void* buffer, size_t count) {
  if (count == 0)
    return;
  if (status_ == stOk)
    ReadRaw(buffer, count);
  // Checked again, as ReadRaw may have failed after filling part of the buffer; callers then see
  // zeros, not a mix.
  if (status_ != stOk)
    std::memset(buffer, 0, count);
}

void TStream::WriteBytes(const void* buffer, size_t count) {
  if (status_ == stOk && count > 0)
    WriteRaw(buffer, count);
}

uint8_t TStream::Read8() {
  uint8_t b = 0;
  ReadBytes(&b, 1);
  return b;
}

uint16_t TStream::Read16() {
  uint8_t b[2];
  ReadBytes(b, sizeof b);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

uint32_t TStream::Read32() {
  uint8_t b[4];
  ReadBytes(b, sizeof b);
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
         static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

void TStream::Write8(uint8_t value) {
  WriteBytes(&value, 1);
}

void TStream::Write16(uint16_t value) {
  const uint8_t b[2] = {static_cast<uint8_t>(value),
                        static_cast<uint8_t>(value >> 8)};
  WriteBytes(b, sizeof b);
}

void TStream::Write32(uint32_t value) {
  const uint8_t b[4] = {
      static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
      static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  WriteBytes(b, sizeof b);
}

std::string TStream::ReadStr() {
  const size_t length = Read8();
  std::string s(length, '\0');
  ReadBytes(s.data(), length);
  if (status_ != stOk)
    s.clear();
  return s;
}

void TStream::WriteStr(std::string_view s) {
  const size_t length = std::min<size_t>(s.size(), 255);
  Write8(static_cast<uint8_t>(length));
  WriteBytes(s.data(), length);
}

std::string TStream::ReadFixedStr(size_t fieldSize) {
  if (fieldSize == 0)
    return {};
  const size_t length = Read8();
  if (length > fieldSize - 1)
    Error(stFormatError);
  std::string s(status_ == stOk ? length : 0, '\0');
  ReadBytes(s.data(), s.size());
  char skipped[kPiece];
  // In a field of 300 bytes with a string of 20, the rest is 279 bytes and goes in pieces of 256
  // and 23. An error ends the loop, so that a huge fieldSize does not keep it spinning.
  for (size_t rest = fieldSize - 1 - s.size(); rest > 0 && status_ == stOk;) {
    const size_t n = std::min(rest, kPiece);
    ReadBytes(skipped, n);
    rest -= n;
  }
  if (status_ != stOk)
    s.clear();
  return s;
}

void TStream::WriteFixedStr(std::string_view s, size_t fieldSize) {
  if (fieldSize == 0)
    return;
  const size_t length = std::min<size_t>({s.size(), fieldSize - 1, 255});
  Write8(static_cast<uint8_t>(length));
  WriteBytes(s.data(), length);
  static constexpr char kZeros[kPiece] = {};
  for (size_t rest = fieldSize - 1 - length; rest > 0 && status_ == stOk;) {
    const size_t n = std::min(rest, kPiece);
    WriteBytes(kZeros, n);
    rest -= n;
  }
}

void TStream::Put(const TStreamable* object) {
  if (status_ != stOk)
    return;
  if (object == nullptr) {
    Write16(0);
    return;
  }
  const Registry& types = Types();
  // typeid gives the object's exact class, so an object of an unregistered subclass is refused,
  // not stored as its base. Nothing has been written at that point.
  const auto byType = types.ByType.find(std::type_index(typeid(*object)));
  if (byType == types.ByType.end()) {
    Error(stPutError);
    return;
  }
  const TStreamRec& record = types.ByNumber.at(byType->second);
  Write16(record.Type);
  record.Store(*this, *object);
}

std::unique_ptr<TStreamable> TStream::Get() {
  const uint16_t type = Read16();
  if (status_ != stOk || type == 0)
    return nullptr;
  const Registry& types = Types();
  const auto byNumber = types.ByNumber.find(type);
  if (byNumber == types.ByNumber.end()) {
    Error(stGetError, type);
    return nullptr;
  }
  // A Load may call Get for nested objects, so depth_ counts the Gets now open on this stream. The
  // 64th level still passes, with depth_ at 63; the 65th is refused before its Load runs.
  if (depth_ >= kMaxObjectDepth) {
    Error(stFormatError);
    return nullptr;
  }
  // Its destructor steps depth_ back on every way out, an exception from Load included.
  struct Nesting {
    int& Depth;
    explicit Nesting(int& depth) : Depth(depth) { ++Depth; }
    ~Nesting() { --Depth; }
  } nesting(depth_);
  std::unique_ptr<TStreamable> object = byNumber->second.Load(*this);
  if (object == nullptr)
    Error(stGetError, type);
  // An object read only in part is no object.
  if (status_ != stOk)
    return nullptr;
  return object;
}

void TMemoryStream::ReadRaw(void* buffer, size_t count) {
  // pos_ never exceeds the size, so the subtraction cannot wrap, whereas pos_ + count could.
  if (count > bytes_.size() - pos_) {
    Error(stReadError);
    return;
  }
  std::memcpy(buffer, bytes_.data() + pos_, count);
  pos_ += count;
}

void TMemoryStream::WriteRaw(const void* buffer, size_t count) {
  const auto* p = static_cast<const char*>(buffer);
  // With 10 bytes held and pos_ at 8, writing 5 replaces the last 2 and appends 3, leaving 13
  // bytes.
  const size_t overwritten = std::min(count, bytes_.size() - pos_);
  bytes_.replace(pos_, overwritten, p, count);
  pos_ += count;
}

namespace {

// The errno that tells why a file of that kind is refused: only regular
// files are streamed.
int NotRegular(const struct stat& info) {
  return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
}

}  // namespace

TBufStream::TBufStream(const std::string& fileName,
                       uint16_t mode,
                       size_t bufferSize)
    : buffer_(std::max<size_t>(bufferSize, 1)) {
  if (mode != stOpenRead) {
    Error(stInitError, EINVAL);
    return;
  }
  // The kind is checked before the file is opened, as opening a device can
  // have effects of its own; the open does not block, as a FIFO may have
  // taken the file's place since; and what was opened is checked again.
  struct stat checked {};
  if (::stat(fileName.c_str(), &checked) != 0) {
    Error(stInitError, errno);
    return;
  }
  if (!S_ISREG(checked.st_mode)) {
    Error(stInitError, NotRegular(checked));
    return;
  }
  int fd;
  do {
    fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    Error(stInitError, errno);
    return;
  }
  struct stat opened {};
  int why = 0;
  if (::fstat(fd, &opened) != 0) {
    why = errno;
  } else if (!S_ISREG(opened.st_mode)) {
    why = NotRegular(opened);
  } else if (opened.st_dev != checked.st_dev ||
             opened.st_ino != checked.st_ino) {
    why = EINVAL;
  }
  if (why != 0) {
    ::close(fd);
    Error(stInitError, why);
    return;
  }
  fileSize_ = static_cast<size_t>(opened.st_size);
  fd_ = fd;
}

TBufStream::~TBufStream() {
  Close();
}

size_t TBufStream::GetPos() const {
  return filePos_ - (end_ - next_);
}

size_t TBufStream::GetSize() const {
  return fileSize_;
}

void TBufStream::ReadRaw(void* buffer, size_t count) {
  if (fd_ < 0) {
    Error(stError);
    return;
  }
  if (count > fileSize_ - GetPos()) {
    Error(stReadError);
    return;
  }
  auto* out = static_cast<char*>(buffer);
  while (count > 0) {
    if (next_ == end_) {
      const size_t wanted = std::min(buffer_.size(), fileSize_ - filePos_);
      ssize_t n;
      do {
        n = ::read(fd_, buffer_.data(), wanted);
      } while (n < 0 && errno == EINTR);
      if (n <= 0) {
        // 0: the file shrank since it was opened.
        Error(stReadError, n < 0 ? errno : 0);
        return;
      }
      next_ = 0;
      end_ = static_cast<size_t>(n);
      filePos_ += end_;
    }
    const size_t n = std::min(count, end_ - next_);
    std::memcpy(out, buffer_.data() + next_, n);
    next_ += n;
    out += n;
    count -= n;
  }
}

void TBufStream::WriteRaw(const void*, size_t) {
  Error(stError);
}

void TBufStream::Close() {
  if (fd_ < 0)
    return;
  ::close(fd_);
  fd_ = -1;
}
