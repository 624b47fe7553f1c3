// The sorted collections of an open catalog: its rows in file-name order,
// the same rows in map order, and the lines of its map list.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "catalog/row_store.h"
#include "tui/objects/string_collection.h"

// The catalog's rows sorted by their file-name field (columns 1-12), no two
// alike in it. The collection owns its rows: they come from its own store
// (NewRow) and go back there when freed.
class FileOrderCollection : public TStringCollection {
 public:
  ~FileOrderCollection() override { DeleteAll(); }

  int Compare(const char* key1, const char* key2) const override;

  // A row string owned by this collection's store, not yet inserted. If
  // Insert refuses it, DisposeRow gives it back.
  char* NewRow(std::string_view row) { return store_.NewRow(row); }
  void DisposeRow(char* row) { store_.Release(row); }
  // Takes a block of rows made elsewhere (counted strings), to be freed
  // with the collection.
  void Adopt(std::unique_ptr<char[]> block) { store_.Adopt(std::move(block)); }

 protected:
  void FreeItem(char* item) override { store_.Release(item); }

 private:
  RowStore store_;
};

// The same rows as a FileOrderCollection, sorted by map field and then by
// file-name field. It refers to those rows and owns none of them.
class MapOrderCollection : public TSortedCollection<char> {
 public:
  int Compare(const char* key1, const char* key2) const override;
};

// The lines of a map list file sorted by their first 3 characters (the map
// code), no two alike in them. The list owns its lines.
class MapList : public TStringCollection {
 public:
  int Compare(const char* key1, const char* key2) const override;

  // Search for the line of a map code (its first 3 characters).
  bool SearchCode(std::string_view code, int32_t& index) const;
};

// Catalogs of this many rows or more get their map order in three passes
// over the rows instead of with a key kept for each: in less memory, as
// much as a fifth of the peak, and more time.
inline constexpr int32_t kMapOrderInPassesFrom = int32_t{1} << 22;

// Fills mapOrder afresh with the rows of rows (none when rows is null);
// inPassesFrom is the count of rows from which it is made in passes.
void RebuildMapOrder(const FileOrderCollection* rows,
                     MapOrderCollection& mapOrder,
                     int32_t inPassesFrom = kMapOrderInPassesFrom);
