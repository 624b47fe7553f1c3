#include "catalog/text_lines.h"

#include <algorithm>
#include <cerrno>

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
