// Bulk ordering of rows, for reading a catalog and rebuilding its map order.
// The results are exactly those of inserting the rows one by one into the
// sorted collections (the first of equal keys wins), at n log n cost or
// better instead of an array move per row.
#pragma once

#include <algorithm>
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

// A row's file-name field as integers: bytes 1-8 and 9-12, big-endian,
// missing bytes as 0, and where the row came in. Fields that differ only in
// trailing NUL bytes tie on both integers; their lengths decide.
struct FileSortKey {
  uint64_t Prefix;
  uint32_t Tail;
  uint32_t Index;  // the row's place in the order rows came in
};

FileSortKey FileSortKeyOf(std::string_view row, uint32_t index);

// Sorts keys into the order of their rows' file-name fields (rows are the
// counted strings by Index); rows of equal fields keep the order they came
// in, so the first of them comes first.
void SortByFileField(std::vector<FileSortKey>& keys,
                     const std::vector<char*>& rows);

// Whether the rows of two keys have equal file-name fields.
bool SameFileField(const FileSortKey& a,
                   const FileSortKey& b,
                   const std::vector<char*>& rows);

// Calls action(row) for every row of rows in order, fetching each row's
// memory a few rows ahead of its turn: rows read out of order lie scattered.
template <class Rows, class Action>
void ForEachFetchedAhead(const Rows& rows, Action&& action) {
  constexpr std::size_t kAhead = 16;
  char* pending[kAhead] = {};
  std::size_t seen = 0;
  rows.ForEach([&](char* row) {
    __builtin_prefetch(row);
    char*& slot = pending[seen++ % kAhead];
    if (slot != nullptr)
      action(slot);
    slot = row;
  });
  const std::size_t oldest = seen >= kAhead ? seen % kAhead : 0;
  for (std::size_t i = 0; i < std::min(seen, kAhead); ++i) {
    action(pending[(oldest + i) % kAhead]);
  }
}

// The map field of a row packed into 24 bits, missing bytes as 0.
uint32_t MapCodeKey(std::string_view row);

// A stable counting sort by 24-bit keys: replaces each key by the place of
// its item in key order, items of equal keys in their given order.
void KeysToPlaces(std::vector<uint32_t>& keys);
