// Reading the lines of a catalog or map list file. A line ends at CR and an
// LF right after the CR belongs to the line end; any other LF is part of the
// line. Of a longer line only the first 255 bytes are taken. A Ctrl+Z byte
// ends the file, and the last line may lack its line end.
#pragma once

#include <sys/types.h>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

// Whether a line read holds any text: an empty line holds none, nor does
// one of NUL bytes only, as the holes of a sparse file read. Readers skip
// such lines.
bool HoldsText(std::string_view line);

class LineReader {
 public:
  enum class Result { Line, End, Error };

  // Reads fd, a regular file of the given size, never past that size.
  LineReader(FileSystem& files, int fd, off_t size);

  // The next line; the view stays valid until the next call. An empty
  // line is returned as such.
  Result Next(std::string_view& line);

 private:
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
  bool finished_ = false;   // Ctrl+Z or the physical end met
  bool skipLf_ = false;     // the previous line ended at a CR
  bool holesKnown_ = true;  // the system tells where holes are
  char line_[255];
};
