#include "tui/objects/collection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/collection_texts.h"
#include "tui/objects/counted_str.h"
#include "tui/objects/string_collection.h"

namespace {

// Counts what it disposes, so that ownership mistakes show.
class CountingStrings : public TStringCollection {
 public:
  // Called here, while the object is still a CountingStrings: from a base destructor the virtual
  // FreeItem would no longer reach the override below.
  ~CountingStrings() override { FreeAll(); }
  int freed = 0;

 protected:
  void FreeItem(char* item) override {
    ++freed;
    TStringCollection::FreeItem(item);
  }
};

TEST(SortedCollection, SearchGivesTheIndexOrTheInsertionPoint) {
  TStringCollection c;
  for (const char* s : {"B", "D", "F"})
    c.Insert(NewStr(s));
  struct Case {
    const char* key;
    bool found;
    int32_t index;
  };
  // An absent key gets the number of stored items below it: BB sorts after B and before D, so 1,
  // and G gets 3, the count.
  const Case cases[] = {{"A", false, 0}, {"B", true, 0},  {"C", false, 1},
                        {"D", true, 1},  {"E", false, 2}, {"F", true, 2},
                        {"G", false, 3}, {"", false, 0},  {"BB", false, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.key);
    char* key = NewStr(k.key);
    int32_t index = -1;
    EXPECT_EQ(c.Search(key, index), k.found);
    EXPECT_EQ(index, k.index);
    DisposeStr(key);
  }
  TStringCollection empty;
  int32_t index = -1;
  char* key = NewStr("X");
  EXPECT_FALSE(empty.Search(key, index));
  EXPECT_EQ(index, 0);
  DisposeStr(key);
}

TEST(SortedCollection, DuplicateInsertLeavesTheItemToTheCaller) {
  CountingStrings c;
  char* first = NewStr("SAME");
  char* second = NewStr("SAME");
  c.Insert(first);
  c.Insert(second);
  EXPECT_EQ(c.Count(), 1);
  EXPECT_EQ(c.At(0), first);
  DisposeStr(second);
  c.Insert(NewStr("ABC"));
  c.Insert(NewStr("ABCD"));
  c.Insert(NewStr("abc"));
  EXPECT_EQ(TextsOf(c),
            (std::vector<std::string>{"ABC", "ABCD", "SAME", "abc"}));
}

TEST(SortedCollection, DeleteKeepsAndFreeDisposesTheStoredItem) {
  CountingStrings c;
  char* keep = NewStr("KEEP");
  c.Insert(keep);
  c.Insert(NewStr("GONE"));
  // Delete matches by text, so it takes out keep; both strings are then the test's to dispose.
  char* key = NewStr("KEEP");  // an equal key, not the stored pointer
  c.Delete(key);
  EXPECT_EQ(c.Count(), 1);
  EXPECT_EQ(c.freed, 0);
  DisposeStr(keep);
  char* gone = NewStr("GONE");
  // Disposes the stored GONE, not the argument, which is why gone can be passed again below.
  c.Free(gone);
  EXPECT_EQ(c.Count(), 0);
  EXPECT_EQ(c.freed, 1);
  c.Free(gone);  // absent: nothing happens
  EXPECT_EQ(c.freed, 1);
  DisposeStr(gone);
  DisposeStr(key);
}

TEST(SortedCollection, DuplicatesFlagKeepsEqualItemsAndFindsTheFirst) {
  TStringCollection c;
  c.Duplicates = true;
  char* a = NewStr("X");
  char* b = NewStr("X");
  c.Insert(a);
  c.Insert(b);
  c.Insert(NewStr("A"));
  ASSERT_EQ(c.Count(), 3);
  int32_t index = -1;
  EXPECT_TRUE(c.Search(b, index));
  EXPECT_EQ(index, 1);
  // Search stops at the first of the equal run, but IndexOf tells equal texts apart by pointer.
  // Either order of a and b is accepted.
  EXPECT_EQ(c.IndexOf(b), c.At(1) == b ? 1 : 2);
  EXPECT_EQ(c.IndexOf(a), c.At(1) == a ? 1 : 2);
}

TEST(SortedCollection, DeleteAllDisposesNothingAndFreeAllEverything) {
  CountingStrings c;
  std::vector<char*> mine;
  for (int i = 0; i < 3000; ++i) {
    mine.push_back(NewStr(std::to_string(i)));
    c.Insert(mine.back());
  }
  c.DeleteAll();
  EXPECT_EQ(c.Count(), 0);
  EXPECT_EQ(c.freed, 0);
  // The same pointers go back in, which works only because DeleteAll left the strings alive. After
  // FreeAll those in mine dangle.
  for (char* s : mine)
    c.Insert(s);
  c.FreeAll();
  EXPECT_EQ(c.freed, 3000);
}

// Large collections: random inserts and deletions across block splits and
// merges, checked against an ordered set, past 16380 and 32767 items.
TEST(SortedCollection, StaysInStepWithAModelThroughManyChanges) {
  TStringCollection c;
  std::set<std::string> model;
  std::mt19937 random(7);
  // 40000 draws from 200000 values repeat some keys yet leave about 36000 distinct, enough to pass
  // 32767.
  auto key = [&] { return std::to_string(random() % 200000); };
  auto check = [&] {
    ASSERT_EQ(c.Count(), static_cast<int32_t>(model.size()));
    int32_t i = 0;
    for (const std::string& s : model) {
      ASSERT_EQ(StrOf(c.At(i)), s) << "index " << i;
      ++i;
    }
    EXPECT_EQ(TextsOf(c), std::vector<std::string>(model.begin(), model.end()));
  };
  for (int i = 0; i < 40000; ++i) {
    const std::string k = key();
    model.insert(k);
    char* item = NewStr(k);
    const int32_t before = c.Count();
    c.Insert(item);
    // An unchanged count means the text was already there and the item was refused.
    if (c.Count() == before)
      DisposeStr(item);
  }
  check();
  EXPECT_GT(c.Count(), 32767);
  for (int i = 0; i < 30000; ++i) {
    const std::string k = key();
    char* probe = NewStr(k);
    if (i % 3 == 0) {
      const int32_t before = c.Count();
      c.Insert(probe);
      if (c.Count() == before)
        DisposeStr(probe);
      model.insert(k);
    } else {
      c.Free(probe);
      DisposeStr(probe);
      model.erase(k);
    }
  }
  check();
  for (const std::string& s : model) {
    char* probe = NewStr(s);
    int32_t index = -1;
    ASSERT_TRUE(c.Search(probe, index));
    EXPECT_EQ(StrOf(c.At(index)), s);
    DisposeStr(probe);
  }
}

TEST(Collection, AtInsertAndAtDeleteKeepPositions) {
  TCollection<char> c;  // holds pointers it does not own
  std::vector<std::string> model;
  std::vector<std::string> storage;
  storage.reserve(5000);
  std::mt19937 random(3);
  for (int i = 0; i < 5000; ++i) {
    storage.push_back(std::to_string(i));
    const auto at = static_cast<int32_t>(random() % (model.size() + 1));
    model.insert(model.begin() + at, storage.back());
    c.AtInsert(at, storage.back().data());
  }
  for (int i = 0; i < 4000; ++i) {
    const auto at = static_cast<int32_t>(random() % model.size());
    model.erase(model.begin() + at);
    c.AtDelete(at);
  }
  ASSERT_EQ(c.Count(), static_cast<int32_t>(model.size()));
  for (int32_t i = 0; i < c.Count(); ++i)
    EXPECT_EQ(c.At(i), model[i]);
  EXPECT_EQ(c.IndexOf(c.At(17)), 17);
  EXPECT_EQ(c.IndexOf(nullptr), -1);
  // A walk from any index over blocks of many sizes finds what a look at
  // each index finds.
  for (const int32_t from : {-3, 0, 1, 500, 999, c.Count() - 1, c.Count()}) {
    SCOPED_TRACE(from);
    for (const char digit : {'7', '9'}) {
      int32_t expected = -1;
      for (int32_t i = std::max(from, 0); i < c.Count() && expected < 0; ++i) {
        if (model[static_cast<std::size_t>(i)].back() == digit)
          expected = i;
      }
      EXPECT_EQ(c.FirstFrom(from, [&](const char* s) {
                  return std::string(s).back() == digit;
                }),
                expected);
    }
  }
}

}  // namespace
