#include "catalog/catalog_collections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "catalog/row_sort.h"
#include "support/collection_texts.h"
#include "tui/objects/counted_str.h"

namespace {

// Inserts a row as a catalog window does: into both orders, unless its
// file name is already there.
bool InsertBoth(FileOrderCollection& rows,
                MapOrderCollection& map,
                const std::string& text) {
  char* row = rows.NewRow(text);
  int32_t index = 0;
  if (rows.Search(row, index)) {
    rows.DisposeRow(row);
    return false;
  }
  rows.Insert(row);
  map.Insert(row);
  return true;
}

// The reference map order: every row inserted one by one.
std::vector<std::string> MapOrderByInsertion(const FileOrderCollection& rows) {
  MapOrderCollection map;
  rows.ForEach([&](char* row) { map.Insert(row); });
  return TextsOf(map);
}

TEST(CatalogOrders, SortByTheirKeys) {
  FileOrderCollection rows;
  MapOrderCollection map;
  for (const char* row :
       {"README       A10", "ABCD     TXT A05", "ABC      TXT A10",
        "README   TXT A05", "Zed      DOC B01", "abc      TXT A01"}) {
    EXPECT_TRUE(InsertBoth(rows, map, row));
  }
  EXPECT_EQ(TextsOf(rows),
            (std::vector<std::string>{"ABC      TXT A10", "ABCD     TXT A05",
                                      "README       A10", "README   TXT A05",
                                      "Zed      DOC B01", "abc      TXT A01"}));
  EXPECT_EQ(TextsOf(map),
            (std::vector<std::string>{"abc      TXT A01", "ABCD     TXT A05",
                                      "README   TXT A05", "ABC      TXT A10",
                                      "README       A10", "Zed      DOC B01"}));
}

TEST(CatalogOrders, AFileNameIsKeptOutWhateverItsMapCode) {
  FileOrderCollection rows;
  MapOrderCollection map;
  EXPECT_TRUE(InsertBoth(rows, map, "README   TXT A05"));
  EXPECT_FALSE(InsertBoth(rows, map, "README   TXT B99"));
  EXPECT_TRUE(InsertBoth(rows, map, "README   DOC B99"));
  EXPECT_EQ(rows.Count(), 2);
  EXPECT_EQ(map.Count(), 2);
  char* key = rows.NewRow("README   TXT");  // a key need not be a whole row
  int32_t index = -1;
  EXPECT_TRUE(rows.Search(key, index));
  EXPECT_EQ(StrOf(rows.At(index)), "README   TXT A05");
  rows.DisposeRow(key);
}

TEST(CatalogOrders, RebuildMapOrderOfNothingIsEmpty) {
  MapOrderCollection map;
  FileOrderCollection rows;
  InsertBoth(rows, map, "A        TXT A01");
  RebuildMapOrder(&rows, map);
  EXPECT_EQ(map.Count(), 1);
  RebuildMapOrder(nullptr, map);
  EXPECT_EQ(map.Count(), 0);
}

// Random rows, some of them of odd lengths as a file edited by hand may
// hold, inserted and removed in both orders alike: the map order kept in
// step equals a rebuilt one, which equals inserting the rows one by one.
TEST(CatalogOrders, RebuildMapOrderMatchesRowByRowInsertion) {
  for (const int lines : {300, 40000})
    for (const bool oddRows : {false, true}) {
      SCOPED_TRACE(oddRows ? "rows of any length" : "rows of 16 characters");
      SCOPED_TRACE(lines);
      std::mt19937 random(oddRows ? 11 : 5);
      auto pick = [&](const char* set) {
        return set[random() % std::char_traits<char>::length(set)];
      };
      FileOrderCollection rows;
      MapOrderCollection map;
      std::vector<std::string> inserted;
      for (int i = 0; i < lines; ++i) {
        std::string row;
        for (int c = 0; c < 12; ++c)
          row += pick("ABC ");
        row += ' ';
        row += pick("ABz");
        row += pick("01");
        row += pick("019");
        if (oddRows && i % 5 == 0)
          row.resize(random() % 20);
        if (oddRows && i % 7 == 0)
          row += "TAIL";
        if (row.empty())
          continue;
        if (InsertBoth(rows, map, row))
          inserted.push_back(row);
      }
      for (std::size_t i = 0; i < inserted.size(); i += 3) {
        char* key = rows.NewRow(inserted[i]);
        int32_t index = 0;
        ASSERT_TRUE(rows.Search(key, index));
        map.Delete(rows.At(index));
        rows.Free(key);
        rows.DisposeRow(key);
      }
      ASSERT_GT(rows.Count(), lines / 2);
      ASSERT_EQ(map.Count(), rows.Count());
      const std::vector<std::string> kept = TextsOf(map);
      RebuildMapOrder(&rows, map);
      EXPECT_EQ(TextsOf(map), kept);
      EXPECT_EQ(TextsOf(map), MapOrderByInsertion(rows));
      // Made in passes over the rows, as a large catalog's is.
      RebuildMapOrder(&rows, map, 1);
      EXPECT_EQ(TextsOf(map), kept);
    }
}

// Keys are placed by a radix sort up to a quarter of a million of them and
// by a bitmap of all keys beyond: both give each item its place in a
// stable sort by key.
TEST(CatalogOrders, KeysToPlacesIsAStableSortByKey) {
  std::mt19937 random(3);
  for (const std::size_t count :
       {std::size_t{0}, std::size_t{1}, std::size_t{300}, std::size_t{1} << 18,
        (std::size_t{1} << 18) + 1}) {
    SCOPED_TRACE(count);
    std::vector<uint32_t> keys(count);
    for (uint32_t& key : keys) {
      // Few distinct keys, so that ties are many, over all 24 bits.
      key = (random() % 64) * 0x3FFFF % (1 << 24);
    }
    std::vector<uint32_t> order(count);
    for (uint32_t i = 0; i < count; ++i)
      order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t x, uint32_t y) { return keys[x] < keys[y]; });
    std::vector<uint32_t> expected(count);
    for (uint32_t place = 0; place < count; ++place)
      expected[order[place]] = place;
    KeysToPlaces(keys);
    EXPECT_EQ(keys, expected);
  }
}

TEST(MapList, OrdersByTheFirstThreeCharacters) {
  MapList list;
  for (const char* line :
       {"B07 Harbour", "A05 Old town", "B07 Second", "b07 lower"}) {
    char* item = NewStr(line);
    const int32_t before = list.Count();
    list.Insert(item);
    if (list.Count() == before)
      DisposeStr(item);
  }
  EXPECT_EQ(TextsOf(list), (std::vector<std::string>{
                               "A05 Old town", "B07 Harbour", "b07 lower"}));
  int32_t index = -1;
  EXPECT_TRUE(list.SearchCode("B07 anything", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(list.SearchCode("B08", index));
  EXPECT_EQ(index, 2);
}

}  // namespace
