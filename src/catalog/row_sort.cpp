#include "catalog/row_sort.h"

#include <algorithm>
#include <array>

#include "catalog/catalog_entry.h"
#include "text/short_string.h"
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
  return Sign(StrCompare(FileField(row1), FileField(row2)));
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

void SortByFileField(std::vector<KeyedRow>& rows) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const KeyedRow& x, const KeyedRow& y) {
                     if (x.Prefix != y.Prefix)
                       return x.Prefix < y.Prefix;
                     return CompareFileFields(StrOf(x.Row), StrOf(y.Row)) < 0;
                   });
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

std::vector<uint32_t> StableOrderByKey24(const std::vector<uint32_t>& keys) {
  // Two stable counting passes of 12 bits each, low half first.
  constexpr uint32_t kRadix = 1u << 12;
  const auto n = static_cast<uint32_t>(keys.size());
  std::vector<uint32_t> order(n);
  std::vector<uint32_t> next(n);
  for (uint32_t i = 0; i < n; ++i)
    order[i] = i;
  for (const int shift : {0, 12}) {
    std::array<uint32_t, kRadix + 1> start{};
    for (const uint32_t key : keys)
      ++start[((key >> shift) & (kRadix - 1)) + 1];
    for (uint32_t d = 1; d <= kRadix; ++d)
      start[d] += start[d - 1];
    for (const uint32_t i : order) {
      next[start[(keys[i] >> shift) & (kRadix - 1)]++] = i;
    }
    order.swap(next);
  }
  return order;
}
