// Bulk ordering of rows, for reading a catalog and rebuilding its map order.
// The results are exactly those of inserting the rows one by one into the
// sorted collections (the first of equal keys wins), at n log n cost or
// better instead of an array move per row.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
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

// A row's file-name field as integers, ordered as the fields are: bytes
// 1-8 and 9-12 big-endian, missing bytes as 0, then the field's length,
// which tells apart fields that differ only in trailing NUL bytes.
struct FileFieldKey {
  uint64_t Prefix = 0;
  uint32_t Tail = 0;
  uint32_t Length = 0;

  auto operator<=>(const FileFieldKey&) const = default;
};

inline FileFieldKey FileFieldKeyOf(std::string_view row) {
  const auto bigEndian = [](const char* bytes) {
    uint64_t head = 0;
    uint32_t tail = 0;
    std::memcpy(&head, bytes, sizeof head);
    std::memcpy(&tail, bytes + sizeof head, sizeof tail);
    if constexpr (std::endian::native == std::endian::little) {
      head = __builtin_bswap64(head);
      tail = __builtin_bswap32(tail);
    }
    return std::pair{head, tail};
  };
  constexpr uint32_t kWidth = 12;  // of the file-name field
  if (row.size() >= kWidth) {
    const auto [head, tail] = bigEndian(row.data());
    return {head, tail, kWidth};
  }
  char padded[kWidth] = {};
  std::memcpy(padded, row.data(), row.size());
  const auto [head, tail] = bigEndian(padded);
  return {head, tail, static_cast<uint32_t>(row.size())};
}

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

// Marks a function that counts the bits of words: counting them is one
// instruction where the processor has it (nearly every x86-64 one), and the
// function is made twice, the copy for the others counting them in code
// (by GCC, outside the sanitizers' builds, whose calls go through tables
// of their own).
#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && \
    !defined(__clang__) && !defined(__SANITIZE_ADDRESS__) &&          \
    !defined(__SANITIZE_THREAD__)
#define QVN_COUNTS_BITS __attribute__((target_clones("popcnt", "default")))
#else
#define QVN_COUNTS_BITS
#endif

// The map field of a row packed into 24 bits, missing bytes as 0.
uint32_t MapCodeKey(std::string_view row);

// A stable counting sort by 24-bit keys: replaces each key by the place of
// its item in key order, items of equal keys in their given order.
void KeysToPlaces(std::vector<uint32_t>& keys);
