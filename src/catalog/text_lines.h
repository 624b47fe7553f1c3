// The lines of a catalog or map list file. A line ends at CR LF, at CR
// alone or at LF alone, so that files written on DOS, on old Macs and on
// Linux all read by their lines. Of a longer line only the first 255 bytes
// are taken. A Ctrl+Z byte ends the file, and the last line may lack its
// line end. The files are read through ForEachLineOfFile (row_load.h).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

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
