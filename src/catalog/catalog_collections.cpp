#include "catalog/catalog_collections.h"

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "catalog/catalog_entry.h"
#include "catalog/row_sort.h"
#include "platform/processors.h"
#include "text/short_string.h"
#include "tui/objects/counted_str.h"

int FileOrderCollection::Compare(const char* key1, const char* key2) const {
  return CompareFileFields(StrOf(key1), StrOf(key2));
}

int MapOrderCollection::Compare(const char* key1, const char* key2) const {
  return CompareMapKeys(StrOf(key1), StrOf(key2));
}

int MapList::Compare(const char* key1, const char* key2) const {
  return Sign(StrCompare(StrOf(key1).substr(0, 3), StrOf(key2).substr(0, 3)));
}

bool MapList::SearchCode(std::string_view code, int32_t& index) const {
  char probe[4];
  PutCounted(probe, code);
  return Search(probe, index);
}

namespace {

// Room for count rows in mapOrder, to be put in their places.
void MakeRoom(MapOrderCollection& mapOrder, std::size_t count) {
  const std::vector<char*> room(MapOrderCollection::kBlockSize, nullptr);
  while (static_cast<std::size_t>(mapOrder.Count()) < count) {
    const std::size_t n = std::min(
        room.size(), count - static_cast<std::size_t>(mapOrder.Count()));
    mapOrder.Append(room.data(), room.data() + n);
  }
}

// The map order of rows whose map fields are all whole, by their map codes
// alone (the rows come in file-name order): the codes met, as a bitmap over
// all 2^24 of them, then how many rows each has, then each row's place,
// each a pass over the rows. False, and nothing done, when a row's map
// field is not whole.
QVN_COUNTS_BITS bool PlaceByMapCodeInPasses(const FileOrderCollection& rows,
                                            MapOrderCollection& mapOrder) {
  constexpr std::size_t kWords = (std::size_t{1} << 24) / 64;
  std::vector<uint64_t> seen(kWords);
  bool whole = true;
  ForEachFetchedAhead(rows, [&](const char* row) {
    const std::string_view text = StrOf(row);
    whole = whole && text.size() >= kMapFieldStart + kMapFieldWidth;
    const uint32_t key = MapCodeKey(text);
    seen[key >> 6] |= uint64_t{1} << (key & 63);
  });
  if (!whole)
    return false;
  std::vector<uint32_t> ranksBefore(kWords);
  uint32_t distinct = 0;
  for (std::size_t w = 0; w < kWords; ++w) {
    ranksBefore[w] = distinct;
    distinct += static_cast<uint32_t>(std::popcount(seen[w]));
  }
  const auto rankOf = [&](const char* row) {
    const uint32_t key = MapCodeKey(StrOf(row));
    const uint64_t below = (uint64_t{1} << (key & 63)) - 1;
    return ranksBefore[key >> 6] +
           static_cast<uint32_t>(std::popcount(seen[key >> 6] & below));
  };
  std::vector<uint32_t> next(distinct + 1);
  ForEachFetchedAhead(rows, [&](const char* row) { ++next[rankOf(row) + 1]; });
  for (uint32_t r = 1; r <= distinct; ++r)
    next[r] += next[r - 1];
  MakeRoom(mapOrder, static_cast<std::size_t>(rows.Count()));
  ForEachFetchedAhead(rows, [&](char* row) {
    mapOrder.AtPut(static_cast<int32_t>(next[rankOf(row)]++), row);
  });
  return true;
}

}  // namespace

void RebuildMapOrder(const FileOrderCollection* rows,
                     MapOrderCollection& mapOrder,
                     int32_t inPassesFrom) {
  mapOrder.DeleteAll();
  if (rows == nullptr || rows->Count() == 0)
    return;
  if (rows->Count() >= inPassesFrom && PlaceByMapCodeInPasses(*rows, mapOrder))
    return;

  // Rows with a whole map field (16 characters or more, as every row the
  // program makes) have map keys that are the map code followed by the
  // file-name field; as the rows come in file-name order, a stable sort by
  // map code alone gives the map order.
  std::vector<uint32_t> keys;
  keys.reserve(static_cast<std::size_t>(rows->Count()));
  AdviseHugePages(keys.data(), keys.capacity() * sizeof(uint32_t));
  bool wholeMapFields = true;
  ForEachFetchedAhead(*rows, [&](const char* row) {
    const std::string_view text = StrOf(row);
    wholeMapFields =
        wholeMapFields && text.size() >= kMapFieldStart + kMapFieldWidth;
    keys.push_back(MapCodeKey(text));
  });
  if (wholeMapFields) {
    KeysToPlaces(keys);
    // Room for every row, then each put in its place: the places, as they
    // are handed out by map code, fill the room in as many streams as
    // there are codes.
    MakeRoom(mapOrder, keys.size());
    std::size_t i = 0;
    rows->ForEach([&](char* row) {
      mapOrder.AtPut(static_cast<int32_t>(keys[i++]), row);
    });
    return;
  }
  keys = std::vector<uint32_t>();

  // Rows of other lengths: sort by the whole key, ties kept in the order of
  // rows. No two keys are equal: equal keys have equal lengths, hence map
  // fields of equal length, hence equal file-name fields.
  struct KeyedRow {
    uint64_t Prefix;  // KeyPrefix of the row's map key
    char* Row;
  };
  std::vector<KeyedRow> keyed;
  keyed.reserve(static_cast<std::size_t>(rows->Count()));
  rows->ForEach([&](char* row) {
    const std::string_view text = StrOf(row);
    std::string key(MapField(text));
    key += FileField(text);
    keyed.push_back({KeyPrefix(key), row});
  });
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const KeyedRow& x, const KeyedRow& y) {
                     if (x.Prefix != y.Prefix)
                       return x.Prefix < y.Prefix;
                     return CompareMapKeys(StrOf(x.Row), StrOf(y.Row)) < 0;
                   });
  for (const KeyedRow& k : keyed)
    mapOrder.AtInsert(mapOrder.Count(), k.Row);
}
