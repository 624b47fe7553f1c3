// Bulk ordering of rows, for reading a catalog and rebuilding its map order.
// The results are exactly those of inserting the rows one by one into the
// sorted collections (the first of equal keys wins), at n log n cost or
// better instead of an array move per row.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// The finaliser of splitmix64: every input bit reaches every output bit.
inline uint64_t Mix(uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9u;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebu;
  return x ^ (x >> 31);
}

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
// in, so the first of them comes first. goOn, when given, is asked now and
// then (every few thousand keys moved, and between the sorts of the
// buckets) whether to go on; false when it said stop, the keys then in no
// order to rely on.
bool SortByFileField(std::vector<FileSortKey>& keys,
                     const std::vector<char*>& rows,
                     const std::function<bool()>& goOn = {});

// The rows of a catalog read out of order, no two with equal file-name
// fields, in the order they came: a line whose field came before is refused
// as it comes, so that memory follows the rows kept, not the lines read.
// Rows are found again through a hash table of 32-bit slots, each the row's
// place among the rows and, above it, bits of the row's hash that settle
// most probes without a look at the row. The table follows the count of
// rows, never the size of the file. Lines are settled a few calls after
// they are offered, their slots fetched from memory meanwhile: the table
// is too large for the caches, and one probe at a time would wait on each.
class DistinctFileFields {
 public:
  // Makes the counted copy of a line that is to be kept.
  using MakeRow = std::function<char*(std::string_view)>;

  // Starts with rows, whose file-name fields are distinct.
  DistinctFileFields(std::vector<char*> rows, MakeRow make);

  // Keeps make(line) unless a row with line's file-name field is held or
  // was offered before.
  void Offer(std::string_view line);
  // The rows kept, in the order they came, once every line offered is
  // settled; the table goes first, so that what follows has its memory.
  std::vector<char*> TakeRows();

 private:
  // A line offered is settled kAhead offers later. kPeekAt offers after it
  // came, its home slot is in the caches and tells which row may hold its
  // field; kFetchAt offers after it, that row's place has come too and the
  // row itself is fetched.
  static constexpr std::size_t kAhead = 32;
  static constexpr std::size_t kPeekAt = 12;
  static constexpr std::size_t kFetchAt = 22;

  struct Pending {
    uint64_t Hash;
    uint32_t Candidate;  // place + 1 of a row that may match; 0 for none
    std::size_t Length;
    char Text[255];
  };

  std::string_view TextOf(const Pending& line) const {
    return {line.Text, line.Length};
  }
  void Peek(Pending& line) const;
  void Fetch(const Pending& line) const;
  // Whether a row with line's field is held; slot receives where the
  // probe ended.
  bool Find(const Pending& line, std::size_t& slot) const;
  void Settle(const Pending& line);
  std::size_t HomeOf(uint64_t hash) const { return hash >> (64 - bits_); }
  // A table of 2^bits empty slots, every row placed in it again.
  void Rebuild(unsigned bits);
  uint64_t HashOf(std::string_view row) const;
  uint32_t TagOf(uint64_t hash) const;

  MakeRow make_;
  std::vector<char*> rows_;
  std::vector<uint32_t> slots_;  // 0 for an empty slot
  unsigned bits_ = 0;            // slots_ has 2^bits_ slots
  // Different for every read, so that no file can be made whose fields
  // all land on one slot.
  uint64_t seed_;
  std::array<Pending, kAhead> pending_;
  std::size_t offered_ = 0;  // lines offered, settled but for the last few
};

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
