// Reading the lines of a catalog or map list file. A line ends at CR LF,
// at CR alone or at LF alone, so that files written on DOS, on old Macs
// and on Linux all read by their lines. Of a longer line only the first 255
// bytes are taken. A Ctrl+Z byte ends the file, and the last line may lack
// its line end.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/file_system.h"

// Whether a line read holds any text: an empty line holds none, nor does
// one of NUL bytes only, as the holes of a sparse file read. Readers skip
// such lines.
bool HoldsText(std::string_view line);

// The bytes of the hole of fd (a sparse file's unwritten part, read as NUL
// bytes) that starts at offset, at most left: 0 when data is there, -1
// when the system cannot tell.
off_t HoleAt(FileSystem& files, int fd, off_t offset, off_t left);

// Calls line(start, length) for each line of the size bytes at text that
// holds a byte: the runs of bytes between line ends. CR LF, CR alone and LF
// alone each end a line, and since empty lines are skipped anyway, a run of
// line ends is one. The last line needs no line end. Sixteen bytes are
// looked at in one step where the processor can: catalogs are lines of
// about that length.
template <class Line>
void ForEachLineIn(const char* text, std::size_t size, Line&& line) {
  std::size_t start = 0;
  const auto endAt = [&](std::size_t at) {
    if (at > start)
      line(text + start, at - start);
    start = at + 1;
  };
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; i + 16 <= size; i += 16) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
        _mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf))));
    while (ends != 0) {
      endAt(i + static_cast<std::size_t>(__builtin_ctz(ends)));
      ends &= ends - 1;
    }
  }
#endif
  for (; i < size; ++i) {
    if (text[i] == '\r' || text[i] == '\n')
      endAt(i);
  }
  if (size > start)
    line(text + start, size - start);
}

class LineReader {
 public:
  enum class Result { Line, End, Error };

  // Reads fd, a regular file of the given size, never past that size.
  LineReader(FileSystem& files, int fd, off_t size);

  // The next line; the view stays valid until the next call. An empty
  // line is returned as such.
  Result Next(std::string_view& line);

  // Whether the line last handed out was longer than 255 bytes, and so
  // cut.
  bool LineCut() const { return cut_; }
  // Whether a Ctrl+Z ended the reading before the last byte of the file.
  bool TextAfterCtrlZ() const { return textAfterCtrlZ_; }
  // The errno of a failed read, once Next gave Result::Error.
  int Error() const { return error_; }

 private:
  // Where the line that starts at pos_ ends in the buffer: the place of
  // the first CR or LF from pos_ on, or end_ when there is none.
  std::size_t LineEndAhead();
  // Makes at least one unread byte available; false at the end or on error.
  bool Fill();
  // Passes over a hole of the file just ahead (a sparse file's unwritten
  // part, read as NUL bytes, which end no line): the part of it the line
  // can still take is added to it, the rest is not read. False when there
  // is no hole ahead, or the system cannot tell.
  bool SkipHole(std::size_t& length, bool& any);

  FileSystem& files_;
  int fd_;
  off_t size_;
  off_t left_;  // bytes of the file not read yet
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool failed_ = false;
  int error_ = 0;
  bool finished_ = false;   // Ctrl+Z or the physical end met
  bool skipLf_ = false;     // the previous line ended at a CR
  bool holesKnown_ = true;  // the system tells where holes are
  bool cut_ = false;  // the line being read is longer than 255 bytes
  // The next CR and LF at or after pos_ in the buffer (end_ for none), as
  // last found; kUnknown once the buffer is refilled. Each is searched for
  // again only once passed, so a buffer without CR (or without LF) is
  // searched for it once, not once a line.
  static constexpr std::size_t kUnknown = ~std::size_t{0};
  std::size_t crAt_ = kUnknown;
  std::size_t lfAt_ = kUnknown;
  bool textAfterCtrlZ_ = false;
  char line_[255];
};
