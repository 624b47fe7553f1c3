#include "catalog/catalog_entry.h"

#include <algorithm>

#include "text/short_string.h"

std::string_view FileField(std::string_view row) {
  return row.substr(0, std::min(row.size(), kFileFieldWidth));
}

std::string_view MapField(std::string_view row) {
  if (row.size() <= kMapFieldStart) return {};
  return row.substr(kMapFieldStart, kMapFieldWidth);
}

void NormalizeFileName(FixedString<12>& s) {
  std::string text = s.str();
  TrimLeft(text);
  UpperCase(text);
  const std::string name = PadRight(StrBefore(text, "."), ' ', 9);
  const std::string ext = PadRight(StrAfter(text, "."), ' ', 3);
  s = name + ext;
}

void NormalizeMapCode(FixedString<3>& s) {
  std::string text = s.str();
  TrimLeft(text);
  text = TrimRight(text);
  UpperCase(text);
  if (text.size() == 2) text.insert(1, 1, '0');
  s = text;
}

CatalogRow EntryToRow(const CatalogEntry& entry) {
  CatalogEntry copy = entry;
  NormalizeFileName(copy.File);
  NormalizeMapCode(copy.Map);
  return copy.File.str() + ' ' + copy.Map.str();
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
