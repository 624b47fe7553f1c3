#include "catalog/row_sort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "catalog/catalog_entry.h"
#include "tui/objects/counted_str.h"

uint64_t KeyPrefix(std::string_view key) {
  uint64_t prefix = 0;
  const std::size_t n = std::min<std::size_t>(key.size(), 8);
  for (std::size_t i = 0; i < 8; ++i) {
    prefix <<= 8;
    if (i < n)
      prefix |= static_cast<unsigned char>(key[i]);
  }
  return prefix;
}

int CompareFileFields(std::string_view row1, std::string_view row2) {
  // The byte comparison of the two fields, done directly: it runs for
  // every row of a catalog read in order.
  const std::size_t n1 = std::min(row1.size(), kFileFieldWidth);
  const std::size_t n2 = std::min(row2.size(), kFileFieldWidth);
  const int c = std::memcmp(row1.data(), row2.data(), std::min(n1, n2));
  if (c != 0)
    return c < 0 ? -1 : 1;
  return (n1 > n2) - (n1 < n2);
}

int CompareMapKeys(std::string_view row1, std::string_view row2) {
  // The key is the map field followed by the file-name field; walk both
  // parts as one text without building it.
  const std::string_view a[2] = {MapField(row1), FileField(row1)};
  const std::string_view b[2] = {MapField(row2), FileField(row2)};
  std::size_t ia = 0, ib = 0, pa = 0, pb = 0;
  for (;;) {
    while (pa < 2 && ia == a[pa].size())
      ++pa, ia = 0;
    while (pb < 2 && ib == b[pb].size())
      ++pb, ib = 0;
    if (pa == 2 || pb == 2)
      return (pa != 2) - (pb != 2);
    const auto ca = static_cast<unsigned char>(a[pa][ia++]);
    const auto cb = static_cast<unsigned char>(b[pb][ib++]);
    if (ca != cb)
      return ca < cb ? -1 : 1;
  }
}

FileSortKey FileSortKeyOf(std::string_view row, uint32_t index) {
  const std::string_view field = FileField(row);
  uint32_t tail = 0;
  for (std::size_t i = 8; i < kFileFieldWidth; ++i) {
    tail = (tail << 8) |
           (i < field.size() ? static_cast<unsigned char>(field[i]) : 0u);
  }
  return {KeyPrefix(field), tail, index};
}

namespace {

std::size_t FieldLength(const std::vector<char*>& rows, uint32_t index) {
  return FileField(StrOf(rows[index])).size();
}

}  // namespace

void SortByFileField(std::vector<FileSortKey>& keys,
                     const std::vector<char*>& rows) {
  // First, in place, into buckets by the first byte, so that each bucket's
  // own sort works on a stretch of memory that stays in cache.
  std::array<std::size_t, 257> start{};
  for (const FileSortKey& k : keys)
    ++start[(k.Prefix >> 56) + 1];
  for (std::size_t b = 1; b <= 256; ++b)
    start[b] += start[b - 1];
  std::array<std::size_t, 256> next;
  std::copy(start.begin(), start.end() - 1, next.begin());
  for (std::size_t b = 0; b < 256; ++b) {
    while (next[b] < start[b + 1]) {
      const std::size_t home = keys[next[b]].Prefix >> 56;
      if (home == b) {
        ++next[b];
      } else {
        std::swap(keys[next[b]], keys[next[home]++]);
      }
    }
  }
  // Zero-padded bytes, then the length, order fields as the byte
  // comparison does; only whole ties look at the rows themselves, and the
  // arrival index keeps the first of equal fields first.
  const auto before = [&rows](const FileSortKey& x, const FileSortKey& y) {
    if (x.Prefix != y.Prefix)
      return x.Prefix < y.Prefix;
    if (x.Tail != y.Tail)
      return x.Tail < y.Tail;
    const std::size_t lx = FieldLength(rows, x.Index);
    const std::size_t ly = FieldLength(rows, y.Index);
    if (lx != ly)
      return lx < ly;
    return x.Index < y.Index;
  };
  for (std::size_t b = 0; b < 256; ++b) {
    const auto first = keys.begin() + static_cast<std::ptrdiff_t>(start[b]);
    const auto last = keys.begin() + static_cast<std::ptrdiff_t>(start[b + 1]);
    std::sort(first, last, before);
  }
}

bool SameFileField(const FileSortKey& a,
                   const FileSortKey& b,
                   const std::vector<char*>& rows) {
  return a.Prefix == b.Prefix && a.Tail == b.Tail &&
         FieldLength(rows, a.Index) == FieldLength(rows, b.Index);
}

uint32_t MapCodeKey(std::string_view row) {
  const std::string_view map = MapField(row);
  uint32_t key = 0;
  for (std::size_t i = 0; i < kMapFieldWidth; ++i) {
    key =
        (key << 8) | (i < map.size() ? static_cast<unsigned char>(map[i]) : 0u);
  }
  return key;
}

void KeysToPlaces(std::vector<uint32_t>& keys) {
  // The keys that occur, as a bitmap over all 2^24 of them; a key's rank
  // among them comes from the bits counted before its word and in it. One
  // pass turns keys into ranks and counts them, a second hands out places.
  constexpr std::size_t kWords = (std::size_t{1} << 24) / 64;
  std::vector<uint64_t> seen(kWords);
  for (const uint32_t key : keys)
    seen[key >> 6] |= uint64_t{1} << (key & 63);
  std::vector<uint32_t> ranksBefore(kWords);
  uint32_t distinct = 0;
  for (std::size_t w = 0; w < kWords; ++w) {
    ranksBefore[w] = distinct;
    distinct += static_cast<uint32_t>(std::popcount(seen[w]));
  }
  const auto rankOf = [&](uint32_t key) {
    const uint64_t below = (uint64_t{1} << (key & 63)) - 1;
    return ranksBefore[key >> 6] +
           static_cast<uint32_t>(std::popcount(seen[key >> 6] & below));
  };
  std::vector<uint32_t> next(distinct + 1);
  for (uint32_t& key : keys) {
    key = rankOf(key);
    ++next[key + 1];
  }
  for (uint32_t r = 1; r <= distinct; ++r)
    next[r] += next[r - 1];
  for (uint32_t& key : keys)
    key = next[key]++;
}
