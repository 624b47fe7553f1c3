// A sorted collection of counted strings (see counted_str.h) that owns them:
// freeing an item or destroying the collection disposes of the strings.
// Strings compare in byte order, a proper beginning first.
#pragma once

#include "tui/objects/collection.h"

class TStringCollection : public TSortedCollection<char> {
 public:
  ~TStringCollection() override { FreeAll(); }

  int Compare(const char* key1, const char* key2) const override;

 protected:
  void FreeItem(char* item) override;
};

// Counted strings in the order they are added, owned like those of a
// TStringCollection: for lists whose order is not byte order.
class TCountedStrings : public TCollection<char> {
 public:
  ~TCountedStrings() override { FreeAll(); }

 protected:
  void FreeItem(char* item) override;
};
