// Catalog: one open catalog, the document that a catalog window shows and
// edits. It holds the rows in file-name order and the same rows in map
// order, the map list, the catalog file's name and what it knew of that
// file on disk, the history of its changes, and whether the rows differ
// from the file as last read or saved. Every change of the rows goes
// through it, so the two orders stay in step; it knows nothing of the
// screen, and reports file failures to the context that each read and
// write is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/background_read.h"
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

// Where an undo or a redo leaves the focus: the first row it put back or,
// when it put none back, the first row it took out, which is no longer
// held.
struct StepFocus {
  const char* Row = nullptr;
  std::string Gone;
};

class Catalog {
 public:
  // The most the history of changes holds; the oldest steps go first.
  // 100,000 single edits take about a seventh of it.
  static constexpr std::size_t kMaxHistoryBytes = std::size_t{64} << 20;

  // An empty catalog without a name.
  Catalog();
  Catalog(const Catalog&) = delete;
  Catalog& operator=(const Catalog&) = delete;
  // Waits for the map order being made.
  ~Catalog();

  // Back to an empty catalog without a name, nothing modified, no history.
  void Clear();

  const std::string& FileName() const { return fileName_; }
  // Gives the catalog another file, as a save under a new name does;
  // what the read of the old one left out no longer matters.
  void Rename(const std::string& name);
  // Whether the rows differ from those of the file as last read or saved,
  // however they got there: undoing back to them, or deleting the row just
  // added, clears it.
  bool Modified() const { return !saved_ || !(*saved_ == changes_); }
  // False: the rows are what the file now holds (it was just saved). True:
  // they differ from it, whatever they hold.
  void SetModified(bool modified);

  int32_t Count() const { return rows_->Count(); }
  // The rows in file-name order.
  const FileOrderCollection& Rows() const { return *rows_; }
  // The rows in map order. Once rows are read, or many change at once,
  // the map order is made on a thread of its own, so that the rows in
  // file-name order can be shown meanwhile; asking for it waits until it
  // is made, and so does every change of the rows.
  const MapOrderCollection& MapOrder() const;
  // The map list, empty when the catalog has none.
  const MapList& Maps() const { return *maps_; }
  void SetMaps(std::unique_ptr<MapList> maps);

  // Row index in order; 0 <= index < Count().
  const char* At(uint8_t order, int32_t index) const;
  // The place of row, one of the rows held, in order.
  int32_t IndexOf(uint8_t order, const char* row) const;
  // Whether a row with row's file-name field is held.
  bool HoldsFileField(std::string_view row) const;

  // Where row stands, or would stand, in order; 0 to Count() - 1.
  int32_t PlaceOf(uint8_t order, std::string_view row) const;

  // Each of the four changes below is one step of the history.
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
  // Whether the row at index in order begins with text, normalised as
  // FindNext takes it: what Find landed on is what was asked for.
  bool Begins(uint8_t order, int32_t index, std::string_view text) const;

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
  // How StartRead began.
  enum class ReadStart { Failed, Read, Loading };
  // Reads name as Read does or, when it is large enough that a window
  // should show its first rows before the rest is read and sorted, starts
  // reading it on a thread of its own (Loading): then, until FinishRead,
  // the catalog is not modified, takes no change and writes no recovery
  // copy, and its rows are none until AwaitRead says its first rows are
  // known, then those (ShowFirstRows). Failures of the read wait for
  // FinishRead.
  ReadStart StartRead(const std::string& name,
                      const FileContext& context,
                      CatalogReadNotes& notes);
  bool Loading() const { return loading_ != nullptr; }
  // Whether the read that StartRead began is over: FinishRead waits for
  // nothing.
  bool ReadDone() const;
  // Waits until the first rows are known (firstRows) or the read is over,
  // telling progress (when given) how far it has come every few
  // milliseconds; false, and the read stopped, when progress said stop.
  bool AwaitRead(bool firstRows, const ProgressFunction& progress);
  // The rows become the first rows known: those of the smallest file-name
  // fields, then those of the largest. Once AwaitRead(true) returned true.
  void ShowFirstRows();
  // While loading, the count of rows that are the first of the file-name
  // order; the rows after them are its last. -1 when the rows held are all
  // the catalog's (or it is not loading).
  int32_t KnownHead() const { return knownHead_; }
  // Ends the read that StartRead began, waiting for it: the rows, the notes
  // and the result as Read gives them; the failures go to context's sink.
  bool FinishRead(const FileContext& context, CatalogReadNotes& notes);

  // Reads the map list beside the catalog file.
  void ReadMaps(const FileContext& context);
  // Reads the catalog's file again in place of the rows, as one step of
  // the history, and knows them as saved; false, and the rows as they
  // were, when the file is not there or could not be read whole
  // (reported to the context's sink, but for a stopped read).
  bool Revert(const FileContext& context, CatalogReadNotes& notes);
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

  // The history: Undo takes the last step back whole, Redo does again the
  // step last taken back; a new step drops those that could be redone.
  // Read and Clear start it afresh.
  bool CanUndo() const { return at_ > 0; }
  bool CanRedo() const { return at_ < history_.size(); }
  StepFocus Undo();
  StepFocus Redo();
  // The bytes the history holds.
  std::size_t HistoryBytes() const { return historyBytes_; }

  // Whether the map order holds exactly the rows of the file-name order,
  // each once, both sorted: the counts in every build, the whole check in
  // a Debug build (of catalogs up to a size that keeps editing quick).
  bool OrdersAgree() const;

 private:
  // The rows put in less the rows taken out since the catalog was read, as
  // two sums of row hashes and a count: equal sums, equal rows, but with a
  // chance of 2^-128 for two sets of rows that differ.
  struct RowsSum {
    uint64_t A = 0;
    uint64_t B = 0;
    int64_t Count = 0;
    bool operator==(const RowsSum&) const = default;
  };
  // Counts row as put in, or as taken out.
  void Account(std::string_view row, bool in);
  // One step of the history: the rows it took out, then those it put in,
  // each group in file-name order, as counted strings one after another.
  struct Step {
    std::string Rows;
    uint32_t Out = 0;
    uint32_t In = 0;
  };
  static void AddRow(Step& step, std::string_view row);
  // The rows of a step: those it took out, or those it put in.
  static std::vector<std::string_view> RowsOf(const Step& step, bool in);
  // Keeps step as the newest of the history, within its limit.
  void Record(Step step);
  // Does step again, or takes it back.
  StepFocus Apply(const Step& step, bool back);
  // Takes the rows out (each held, by file-name field) and puts the rows
  // in (none held): rows one by one, or, when they are many, all at once.
  // Both in file-name order.
  void ChangeRows(const std::vector<std::string_view>& out,
                  const std::vector<std::string_view>& in);
  // Ends the program with a report on stderr when the orders disagree
  // after when: close to what broke them, before a save can write them or
  // a draw can read a freed row.
  void CheckOrders(const char* when) const;
  // The file-name search of row's file-name field: its place, or where it
  // would go.
  bool SearchFileField(std::string_view row, int32_t& index) const;
  // The rows were replaced: the map order is made again.
  void RowsReplaced();
  // Waits for the map order being made, or makes it when no thread could.
  void SettleMapOrder() const;
  // Waits for the map order being made, whatever came of it, and empties it.
  void DropMapOrder();

  std::unique_ptr<FileOrderCollection> rows_;
  // The read that StartRead began, until FinishRead.
  std::unique_ptr<BackgroundRead> loading_;
  int32_t knownHead_ = -1;
  mutable MapOrderCollection mapOrder_;
  // The map order is to be made (by the thread, when there is one).
  mutable bool mapOrderPending_ = false;
  mutable std::future<void> makingMapOrder_;
  std::unique_ptr<MapList> maps_;
  std::string fileName_;
  FileState onDisk_;
  CatalogReadNotes leftOnRead_;
  std::deque<Step> history_;
  // The steps done: history_[0, at_) can be undone, the rest redone.
  std::size_t at_ = 0;
  std::size_t historyBytes_ = 0;
  RowsSum changes_;
  // changes_ when the rows were what the file holds; none when they are
  // known to differ.
  std::optional<RowsSum> saved_ = RowsSum{};
};
