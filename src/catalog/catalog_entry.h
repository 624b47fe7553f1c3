// A catalog entry in its two forms: the CatalogEntry record that dialogs and
// the search work with, and the CatalogRow text of fixed columns that files,
// collections and windows hold.
//
// Row columns (1-based): 1-8 name part, 9 space, 10-12 extension, 13 space,
// 14-16 map code. Columns 1-12 are the file-name field, 14-16 the map field.
#pragma once

#include <string>
#include <string_view>

#include "text/fixed_string.h"

struct CatalogEntry {
  FixedString<12> File;  // NAME.EXT as typed or rebuilt from a row
  FixedString<3> Map;    // the map code as typed or read from a row
};

using CatalogRow = std::string;

inline constexpr std::size_t kFileFieldWidth = 12;
inline constexpr std::size_t kMapFieldStart = 13;  // 0-based column 14
inline constexpr std::size_t kMapFieldWidth = 3;

// The file-name field of a row (at most 12 characters).
std::string_view FileField(std::string_view row);
// The map field of a row (at most 3 characters, empty for a short row).
std::string_view MapField(std::string_view row);
// Whether a line has a row's layout: 16 columns, blanks in columns 9 and
// 13, and no control character or NUL byte. Case plays no part.
bool IsRowForm(std::string_view line);

// Turns a typed file name into the 12-character file-name field.
void NormalizeFileName(std::string& s);
// Trims, upper-cases and widens B7 to B07. A caller holding the code in a
// 3-character field normalises what the field kept.
void NormalizeMapCode(std::string& s);

CatalogRow EntryToRow(const CatalogEntry& entry);
CatalogEntry RowToEntry(std::string_view row);
