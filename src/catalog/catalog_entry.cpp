#include "catalog/catalog_entry.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "text/short_string.h"

std::string_view FileField(std::string_view row) {
  return row.substr(0, std::min(row.size(), kFileFieldWidth));
}

std::string_view MapField(std::string_view row) {
  if (row.size() <= kMapFieldStart)
    return {};
  return row.substr(kMapFieldStart, kMapFieldWidth);
}

namespace {

constexpr uint64_t kOnes = ~uint64_t{0} / 255;

// Whether any byte of word is below 0x20 or is 0x7F: the classic tests
// for a byte less than n, and for a zero byte of word ^ 0x7F7F...
bool HoldsControl(uint64_t word) {
  const uint64_t below = (word - kOnes * 0x20) & ~word & kOnes * 0x80;
  const uint64_t del = word ^ (kOnes * 0x7f);
  return (below | ((del - kOnes) & ~del & kOnes * 0x80)) != 0;
}

}  // namespace

bool IsRowForm(std::string_view line) {
  constexpr std::size_t kRowWidth = kMapFieldStart + kMapFieldWidth;
  if (line.size() != kRowWidth || line[8] != ' ' || line[12] != ' ')
    return false;
  // Every load gets its whole 8 bytes: a row is checked as two words.
  uint64_t head = 0;
  uint64_t tail = 0;
  std::memcpy(&head, line.data(), sizeof head);
  std::memcpy(&tail, line.data() + sizeof head, sizeof tail);
  return !HoldsControl(head) && !HoldsControl(tail);
}

void NormalizeFileName(std::string& s) {
  TrimLeft(s);
  UpperCase(s);
  const std::string name = PadRight(StrBefore(s, "."), ' ', 9);
  const std::string ext = PadRight(StrAfter(s, "."), ' ', 3);
  s = LeftStr(name + ext, kFileFieldWidth);
}

void NormalizeMapCode(std::string& s) {
  TrimLeft(s);
  s = TrimRight(s);
  UpperCase(s);
  if (s.size() == 2)
    s.insert(1, 1, '0');
}

CatalogRow EntryToRow(const CatalogEntry& entry) {
  std::string file = entry.File.str();
  std::string map = entry.Map.str();
  NormalizeFileName(file);
  NormalizeMapCode(map);
  return file + ' ' + map;
}

CatalogEntry RowToEntry(std::string_view row) {
  CatalogEntry entry;
  if (!row.empty()) {
    // A row edited by other means may hold a first word of up to 12
    // characters or a long second word; the fixed fields keep the result
    // within 12 characters whatever the layout.
    std::string rest = TrimRight(SubStr(row, 1, kFileFieldWidth));
    std::string name;
    std::string ext;
    CutWord(name, rest);
    CutWord(ext, rest);
    entry.File = name + '.' + ext;
  }
  entry.Map = TrimRight(SubStr(row, kMapFieldStart + 1, kMapFieldWidth));
  return entry;
}
