// Catalog: one open catalog, the document that a catalog window shows and
// edits. It holds the rows in file-name order and the same rows in map
// order, the map list, the catalog file's name and what it knew of that
// file on disk, and whether the rows hold changes not yet saved. Every
// change of the rows goes through it, so the two orders stay in step; it
// knows nothing of the screen, and reports file failures to the context
// that each read and write is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog_collections.h"
#include "catalog/catalog_file.h"
#include "catalog/file_failure.h"
#include "platform/safe_save.h"

// The two orders of a catalog's rows.
enum : uint8_t {
  kFileNameOrder = 0,
  kMapOrder = 1,
};

// What an insert of many rows did with them.
struct InsertCounts {
  int64_t Added = 0;
  int64_t Held = 0;      // a row with the same file-name field was there
  int64_t Repeated = 0;  // an earlier row of the same insert had the field
};

class Catalog {
 public:
  // An empty catalog without a name.
  Catalog();
  Catalog(const Catalog&) = delete;
  Catalog& operator=(const Catalog&) = delete;

  // Back to an empty catalog without a name, nothing modified.
  void Clear();

  const std::string& FileName() const { return fileName_; }
  // Gives the catalog another file, as a save under a new name does;
  // what the read of the old one left out no longer matters.
  void Rename(const std::string& name);
  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }

  int32_t Count() const { return rows_->Count(); }
  // The rows in file-name order.
  const FileOrderCollection& Rows() const { return *rows_; }
  // The rows in map order. A catalog just read gets it the first time it
  // is asked for, so that its first rows can be shown sooner.
  const MapOrderCollection& MapOrder() const;
  bool MapOrderPending() const { return mapOrderPending_; }
  // The map list, empty when the catalog has none.
  const MapList& Maps() const { return *maps_; }
  void SetMaps(std::unique_ptr<MapList> maps);

  // Row index in order; 0 <= index < Count().
  const char* At(uint8_t order, int32_t index) const;
  // The place of row, one of the rows held, in order.
  int32_t IndexOf(uint8_t order, const char* row) const;
  // Whether a row with row's file-name field is held.
  bool HoldsFileField(std::string_view row) const;

  // Adds row to both orders; null, and nothing added, when a row with its
  // file-name field is held.
  const char* Insert(std::string_view row);
  // Takes row, one of the rows held, out of both orders.
  void Remove(const char* row);
  // Puts row in the place of old, one of the rows held; null, and old
  // kept, when another row has row's file-name field.
  const char* Replace(const char* old, std::string_view row);
  // Adds every row of rows whose file-name field is neither held nor
  // taken by an earlier row of rows.
  InsertCounts InsertMany(const std::vector<std::string>& rows);

  // Where text would stand in order: a file name as the Find dialog takes
  // it in file-name order, a map code in map order.
  int32_t Find(uint8_t order, std::string_view text) const;
  // The first row after after whose file name (or map code, in map order)
  // begins with text, normalised as Find does; -1 when none does. The
  // walk never wraps to the top.
  int32_t FindNext(uint8_t order, int32_t after, std::string_view text) const;

  // Reads the catalog file name in place of the rows held; notes receive
  // what the read left out, which a save over the file asks about later.
  // When the file could not be opened, its rows did not fit in memory or
  // the read was stopped, the catalog is left empty and without a name,
  // so that its emptiness can never be written over the file, and the
  // result is false. Failures go to the context's sink, but for a stopped
  // read, which the user knows of already.
  bool Read(const std::string& name,
            const FileContext& context,
            CatalogReadNotes& notes);
  // Reads the map list beside the catalog file.
  void ReadMaps(const FileContext& context);
  // Writes the rows to name, expected in that state (see
  // WriteCatalogFile); on success the catalog knows the file as it now is.
  bool Write(const std::string& name,
             const FileContext& context,
             const FileState& expected,
             SaveOutcome& outcome);

  // What the catalog last knew of its file on disk, to tell whether
  // someone else has written it since.
  const FileState& OnDisk() const { return onDisk_; }
  // What the read of the file left out, until a save over it is allowed
  // to leave it out.
  const CatalogReadNotes& LeftOnRead() const { return leftOnRead_; }
  void AllowLeavingOut() { leftOnRead_ = {}; }

  // Writes the rows of a modified catalog to a new file beside its own
  // (its name with ".save", ".save.1", ... added) or, when none can be
  // made there, in the first of dirs (NUL-ended paths, the list ended by
  // null) that takes one, named as RecoveryNameElsewhere says; a catalog
  // without a name goes to fallbackName there. The catalog file is not
  // touched. name, of size bytes, receives the name written; false when
  // there was nothing to write or no file could be made. Only
  // async-signal-safe calls and no memory asked for: a crash's handler
  // calls it too.
  bool WriteRecoveryCopy(const char* const* dirs,
                         const char* fallbackName,
                         char* name,
                         std::size_t size) const;
  // The same with dirs as strings; the name written, or empty.
  std::string WriteRecoveryCopy(const std::vector<std::string>& dirs,
                                const std::string& fallbackName) const;

  // Whether the map order holds exactly the rows of the file-name order,
  // each once, both sorted: the counts in every build, the whole check in
  // a Debug build (of catalogs up to a size that keeps editing quick).
  bool OrdersAgree() const;

 private:
  // Ends the program with a report on stderr when the orders disagree
  // after when: close to what broke them, before a save can write them or
  // a draw can read a freed row.
  void CheckOrders(const char* when) const;
  // The file-name search of row's file-name field: its place, or where it
  // would go.
  bool SearchFileField(std::string_view row, int32_t& index) const;
  // The rows were replaced: the map order is due again.
  void RowsReplaced();

  std::unique_ptr<FileOrderCollection> rows_;
  mutable MapOrderCollection mapOrder_;
  mutable bool mapOrderPending_ = false;
  std::unique_ptr<MapList> maps_;
  std::string fileName_;
  bool modified_ = false;
  FileState onDisk_;
  CatalogReadNotes leftOnRead_;
};
