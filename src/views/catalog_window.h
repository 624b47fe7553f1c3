// CatalogWindow: the desktop window of one catalog. It holds the rows in
// file-name order (the inherited List) and the same rows in map order,
// the catalog's map list, the catalog file's name, and whether there are
// unsaved changes, which its title shows between "<" and ">". It carries
// out the catalog commands while it has the focus, asks before unsaved
// changes are lost, and keeps the row-dependent commands enabled or not
// each time it is drawn.
//
// Stored form: the CollectionListWindow's, with no rows (the window gives
// them up before it is stored), then the file name as an 80-byte field. A
// loaded window reads its catalog again from that file.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "catalog/catalog_collections.h"
#include "catalog/catalog_entry.h"
#include "catalog/catalog_file.h"
#include "platform/safe_save.h"
#include "text/fixed_string.h"
#include "views/catalog_services.h"
#include "views/list_window.h"
#include "views/progress_box.h"

inline constexpr uint16_t kCatalogWindowStreamType = 10050;
// The longest catalog file name: the stored field holds 79 characters.
inline constexpr size_t kMaxFileNameLen = 79;

// The order a catalog window shows.
enum : uint8_t {
  kFileNameOrder = 0,
  kMapOrder = 1,
};

class CatalogWindow : public CollectionListWindow {
 public:
  // An empty catalog without a name. The services outlive the window.
  CatalogWindow(const TRect& bounds, CatalogServices& services);
  ~CatalogWindow() override;

  void Draw() override;
  void HandleEvent(TEvent& event) override;
  // Asks "Save changes?" before a modified catalog is closed or the
  // program ends.
  bool Valid(Command command) override;
  // The row in the order shown, with its map description.
  std::string GetText(int32_t index) override;
  // Enter and a double click change the focused row.
  void SelectItem(int32_t index) override;

  // A fresh start: file-name order, nothing modified, no find texts, the
  // title from the file name, the map order rebuilt.
  void ResetState();
  // An empty catalog without a name.
  void ClearCatalog();
  void SetMapList(std::unique_ptr<::MapList> list);
  void SetModified(bool modified);
  bool IsModified() const { return Modified; }

  void NewCatalog();
  // Asks for a file with the Open File dialog and reads it; a name that
  // does not exist gives an empty catalog under that name. A catalog that
  // another window shows is not read again: that window comes to the
  // front, and the result is false.
  bool OpenCatalog();
  // Reads the catalog file name (a full path) in place of the window's
  // catalog, as Open does with the name chosen. A read that Esc stops
  // leaves an empty catalog without a name.
  void OpenFile(const std::string& name);
  // Writes the rows to the catalog file (Save File first when the catalog
  // has no name). An empty catalog is written only when it was modified
  // (its last row deleted); a file that another program changed since the
  // window read or saved it is overwritten only when the user says so, and
  // so is one from which the read left something out, the first time.
  void SaveCatalog();
  // Save under a name chosen in the Save File dialog; another file of
  // that name is overwritten only when the user says so.
  void SaveCatalogAs();
  void ShowFileNameOrder();
  void ShowMapOrder();

  // The Add, Change and Delete dialogs and what they do to the rows.
  void AddEntry();
  void ChangeEntry();
  void DeleteEntry();
  // The map list in the Map list dialog, to read.
  void ShowMapList();

  // Find asks for a file name (file-name order) or a map code (map
  // order) and focuses the row it would stand at; Find again walks on from
  // the focused row to the next row that begins with the text, without
  // wrapping, and says so when there is none.
  void FindEntry();
  void FindAgain();
  void FindByFileName();
  void FindByMap();
  void FindNextByFileName();
  void FindNextByMap();

  // The focused row in the order shown; only while there are rows.
  const char* CurrentRow() const;
  // Adds a row (a CatalogRow) to both orders and focuses it; a row whose
  // file name is there already is refused with a message.
  bool InsertRow(std::string_view row);
  // Whether a row with row's file-name field is held.
  bool HoldsFileField(std::string_view row) const;
  // Removes the focused row from both orders.
  bool DeleteCurrentRow();

  // The rows in file-name order; null only while the window is stored.
  FileOrderCollection* Rows() const;
  // The rows in map order. A catalog just read gets its map order the
  // first time it is asked for, so that its first rows are on screen
  // sooner; the application asks for it as soon as the screen is shown.
  MapOrderCollection& MapOrder() const;
  bool MapOrderPending() const { return mapOrderPending_; }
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
  // The same in the services' RecoveryDirs; the name written, or empty.
  std::string WriteRecoveryCopy(const std::string& fallbackName) const;

  CatalogServices& Services;
  std::string FileName;
  std::unique_ptr<MapOrderCollection> MapOrderList;
  std::unique_ptr<::MapList> MapList;
  FixedString<12> FindFileText;
  FixedString<3> FindMapText;
  bool Modified = false;
  uint8_t Order = kFileNameOrder;
  // How long a read or write of the catalog's files runs before its
  // progress shows and Esc can stop it.
  std::chrono::milliseconds ProgressDelay = kProgressDelay;

 private:
  mutable bool mapOrderPending_ = false;

  friend void StoreCatalogWindow(TStream& s, CatalogWindow& window);
  friend void LoadCatalogWindowInto(TStream& s, CatalogWindow& window);

  // Reads the catalog file FileName and its map list, and says what the
  // read left out or found that is not a row.
  void ReadCatalog();
  // Whether a row with row's file-name field is held; index receives its
  // place, or where row would go.
  bool SearchFileField(std::string_view row, int32_t& index) const;
  // The box that refuses row for its repeated file name.
  static void ReportDuplicate(std::string_view row);
  // False when writing name would drop what the read of it left out and
  // the user does not want that; asked once.
  bool MayLeaveOut(const std::string& name);
  // Writes the rows over name, the window's file or another one chosen
  // for them, after the questions its state asks for: a file changed on
  // disk since the window knew it, one the read of it left something out
  // of, another file that exists. False when it was not saved.
  bool SaveOver(const std::string& name);
  // The changed-on-disk question about name; target, when not name, is
  // where a link of that name now leads.
  static bool AskChanged(const std::string& name, const std::string& target);
  // Writes the rows to name, expected in that state, showing the progress;
  // on success the window knows the file as it now is on disk.
  bool WriteRows(const std::string& name,
                 const FileState& expected,
                 SaveOutcome& outcome);
  // Runs the file dialog on name; false when it was cancelled.
  bool AskFileName(std::string_view title,
                   uint8_t historyId,
                   std::string& name);

  // What the window last knew of its file on disk, to tell whether
  // someone else has written it since.
  FileState OnDisk;
  // What the read of FileName left out, until a save over it is allowed
  // to.
  CatalogReadNotes LeftOnRead;
};

// The catalog window among owner's views that shows the catalog file
// name (the same path, or the same file on disk), or null.
CatalogWindow* FindCatalogWindow(TGroup& owner,
                                 const std::string& name,
                                 FileSystem& files);

// Registers the catalog window with the object streams; the list windows
// must be registered first. A stream that loads one must carry the
// program's CatalogServices as its context.
void RegisterCatalogWindow();
