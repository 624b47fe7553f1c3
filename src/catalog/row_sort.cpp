#include "catalog/row_sort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstring>
#include <limits>
#include <new>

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

uint32_t MapCodeKey(std::string_view row) {
  const std::string_view map = MapField(row);
  uint32_t key = 0;
  for (std::size_t i = 0; i < kMapFieldWidth; ++i) {
    key =
        (key << 8) | (i < map.size() ? static_cast<unsigned char>(map[i]) : 0u);
  }
  return key;
}

QVN_COUNTS_BITS void KeysToPlaces(std::vector<uint32_t>& keys) {
  // Up to a quarter of a million keys, a radix sort of their indices a byte
  // at a time takes less time and memory than the bitmap below, which costs
  // the same 3 MiB and scan whatever the count of keys.
  constexpr std::size_t kRadixKeys = std::size_t{1} << 18;
  if (keys.size() <= kRadixKeys) {
    const auto n = static_cast<uint32_t>(keys.size());
    std::vector<uint32_t> order(n);
    std::vector<uint32_t> sorted(n);
    for (uint32_t i = 0; i < n; ++i)
      order[i] = i;
    for (const int shift : {0, 8, 16}) {
      std::array<uint32_t, 257> starts{};
      for (const uint32_t i : order)
        ++starts[((keys[i] >> shift) & 0xFF) + 1];
      for (std::size_t b = 1; b < starts.size(); ++b)
        starts[b] += starts[b - 1];
      for (const uint32_t i : order)
        sorted[starts[(keys[i] >> shift) & 0xFF]++] = i;
      order.swap(sorted);
    }
    for (uint32_t place = 0; place < n; ++place)
      keys[order[place]] = place;
    return;
  }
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
