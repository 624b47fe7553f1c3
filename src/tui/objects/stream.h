// Object streams: the stored form of the program's objects. A stream moves
// numbers little-endian one field at a time, counted strings, fixed-size
// string fields and whole objects of registered types, each behind its
// 16-bit type number. Streams read hostile bytes safely: whatever is wrong
// with them ends in an error status and null objects, never in a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "tui/objects/streamable.h"

// Stream status. The first error raised stays: every later operation does
// nothing, reads give zeros and empty strings, Get gives null.
enum : int {
  stOk = 0,
  // The stream is closed, or not open for that direction.
  stError = -1,
  // The file cannot be opened or created, or is not a regular file.
  stInitError = -2,
  // A read past the end, or a failed read of the file.
  stReadError = -3,
  // A failed write, flush or close of the file.
  stWriteError = -4,
  // Get of a type number nobody registered, or of an object of another
  // class than the one asked for.
  stGetError = -5,
  // Put of an object whose class nobody registered, or of a reference the
  // stream cannot express.
  stPutError = -6,
  // Bytes that are there but make no sense: a negative size, a reference to
  // no sub-view, objects nested too deeply.
  stFormatError = -7,
};

// How TBufStream opens its file: for reading, the one way it has. Files
// are written whole and safely by the platform's save, from a memory
// stream.
enum : uint16_t {
  stOpenRead = 0x3D00,
};

class TStream;

// What the loaders of a program's own classes need from the program that
// reads the stream (its services, its counters). The program derives from
// it and hands it to the stream; a loader finds it with Context().
class TStreamContext {
 public:
  virtual ~TStreamContext() = default;
};

// How one class is stored: its type number in the stream, its C++ type,
// and the functions that build an object from a stream (null after raising
// an error) and store one (which the stream hands only objects of CppType).
struct TStreamRec {
  uint16_t Type;
  std::type_index CppType;
  std::unique_ptr<TStreamable> (*Load)(TStream& stream);
  void (*Store)(TStream& stream, const TStreamable& object);
};

// Makes the class known to every stream. Registering the same number for
// the same class again changes nothing; a number or a class registered
// with another partner, or the number 0 (which stands for null), ends the
// program with a message: two classes would read each other's data.
void RegisterType(const TStreamRec& record);

class TStream {
 public:
  // How many objects Get builds inside one another before it gives up.
  static constexpr int kMaxObjectDepth = 64;

  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;
  virtual ~TStream() = default;

  int Status() const { return status_; }
  bool Ok() const { return status_ == stOk; }
  // What the error was about: errno of a failed system call, the type
  // number of a failed Get; 0 when there is nothing more to say.
  int ErrorInfo() const { return errorInfo_; }
  // Raises an error unless one was raised before.
  void Error(int status, int info = 0);

  // The reading program's context, null when none was given. The stream
  // does not own it.
  TStreamContext* Context() const { return context_; }
  void SetContext(TStreamContext* context) { context_ = context; }

  // Bytes before the current position, and in the whole stream.
  virtual size_t GetPos() const = 0;
  virtual size_t GetSize() const = 0;
  // What reading could still give: loaders bound their counts by it.
  size_t Remaining() const;

  void ReadBytes(void* buffer, size_t count);
  void WriteBytes(const void* buffer, size_t count);

  uint8_t Read8();
  uint16_t Read16();
  uint32_t Read32();
  int16_t ReadInt16() { return static_cast<int16_t>(Read16()); }
  int32_t ReadInt32() { return static_cast<int32_t>(Read32()); }
  void Write8(uint8_t value);
  void Write16(uint16_t value);
  void Write32(uint32_t value);
  void WriteInt16(int16_t value) { Write16(static_cast<uint16_t>(value)); }
  void WriteInt32(int32_t value) { Write32(static_cast<uint32_t>(value)); }

  // A length byte and that many bytes. Only the first 255 bytes of a longer
  // string fit.
  std::string ReadStr();
  void WriteStr(std::string_view s);
  // A field of fieldSize bytes: a length byte, the string, zeros up to the
  // end. The string keeps what fits in fieldSize - 1 bytes (and 255); a
  // field of 0 bytes holds nothing. Reading ignores what follows the
  // string; a length beyond the field is a format error.
  std::string ReadFixedStr(size_t fieldSize);
  void WriteFixedStr(std::string_view s, size_t fieldSize);

  // The type number of the object's class, then what its Store writes; null
  // is the number 0 alone.
  void Put(const TStreamable* object);
  // The object Put wrote, or null: for a stored null, and after any error.
  std::unique_ptr<TStreamable> Get();
  // As Get, and a stGetError with null when the object is no T.
  template <class T>
  std::unique_ptr<T> GetAs() {
    std::unique_ptr<TStreamable> object = Get();
    if (object == nullptr)
      return nullptr;
    T* typed = dynamic_cast<T*>(object.get());
    if (typed == nullptr) {
      Error(stGetError);
      return nullptr;
    }
    static_cast<void>(object.release());
    return std::unique_ptr<T>(typed);
  }

 protected:
  TStream() = default;
  // Move exactly count bytes or raise an error; called only while the
  // status is stOk.
  virtual void ReadRaw(void* buffer, size_t count) = 0;
  virtual void WriteRaw(const void* buffer, size_t count) = 0;

 private:
  int status_ = stOk;
  int errorInfo_ = 0;
  TStreamContext* context_ = nullptr;
  int depth_ = 0;
};

// A stream over a byte string in memory: reads start at its first byte,
// writes go at the current position and extend it.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}

  const std::string& Bytes() const { return bytes_; }

  size_t GetPos() const override { return pos_; }
  size_t GetSize() const override { return bytes_.size(); }

 protected:
  void ReadRaw(void* buffer, size_t count) override;
  void WriteRaw(const void* buffer, size_t count) override;

 private:
  std::string bytes_;
  size_t pos_ = 0;
};

// A stream that reads a file in pieces of bufferSize bytes. The file must
// be a regular file, checked before it is opened and again after, so that
// a FIFO cannot block the program and a device is never opened. It is read
// no further than the size it had when opened; a write is a stError.
class TBufStream : public TStream {
 public:
  TBufStream(const std::string& fileName, uint16_t mode, size_t bufferSize);
  ~TBufStream() override;

  size_t GetPos() const override;
  size_t GetSize() const override;
  // Closes the file; afterwards every operation is a stError.
  void Close();

 protected:
  void ReadRaw(void* buffer, size_t count) override;
  void WriteRaw(const void* buffer, size_t count) override;

 private:
  int fd_ = -1;
  std::vector<char> buffer_;
  // The unread bytes are buffer_[next_, end_).
  size_t next_ = 0;
  size_t end_ = 0;
  // Bytes read from the file itself.
  size_t filePos_ = 0;
  // The file's size when it was opened.
  size_t fileSize_ = 0;
};
