// Bulk ordering of rows, for reading a catalog and rebuilding its map order.
// The results are exactly those of inserting the rows one by one into the
// sorted collections (the first of equal keys wins), at n log n cost or
// better instead of an array move per row.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The first 8 bytes of a key as a big-endian integer, missing bytes as 0:
// when two prefixes differ they order the keys as the byte comparison does.
uint64_t KeyPrefix(std::string_view key);

// Sign of the comparison of two rows' file-name fields.
int CompareFileFields(std::string_view row1, std::string_view row2);
// Sign of the comparison of two rows' map keys: map field, then file-name
// field, compared as one text.
int CompareMapKeys(std::string_view row1, std::string_view row2);

struct KeyedRow {
  uint64_t Prefix;  // KeyPrefix of the row's file-name field
  char* Row;        // a counted string
};

// Sorts rows by file-name field, keeping rows of equal fields in their
// given order.
void SortByFileField(std::vector<KeyedRow>& rows);

// Map fields packed as 24-bit integers (MapCodeKey), one per row in
// file-name order: the row indices in the order of those keys, rows of equal
// keys in their given order.
uint32_t MapCodeKey(std::string_view row);
std::vector<uint32_t> StableOrderByKey24(const std::vector<uint32_t>& keys);
