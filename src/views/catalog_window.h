// CatalogWindow: the desktop window of one catalog. It shows the rows of
// its Catalog (the document: both orders, the map list, the file's name
// and state, the modified mark) in file-name or map order, each with its
// map description, and marks unsaved changes in its title between "<" and
// ">". It carries out the catalog commands while it has the focus, through
// dialogs that its services' host runs, and asks before unsaved changes are
// lost. Which of them can be used the application asks of the current
// window (EnabledCommands).
//
// Stored form: the CollectionListWindow's, its list always none (the rows
// are the catalog's), then the file name as an 80-byte field. A loaded
// window reads its catalog again from that file.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_collections.h"
#include "catalog/catalog_entry.h"
#include "catalog/catalog_file.h"
#include "platform/safe_save.h"
#include "text/fixed_string.h"
#include "tui/core/command_set.h"
#include "views/catalog_services.h"
#include "views/list_window.h"
#include "views/progress_box.h"

inline constexpr uint16_t kCatalogWindowStreamType = 10050;
// The longest catalog file name: the stored field holds 79 characters.
inline constexpr size_t kMaxFileNameLen = 79;

class CatalogWindow : public CollectionListWindow {
 public:
  // An empty catalog without a name. The services outlive the window.
  CatalogWindow(const TRect& bounds, CatalogServices& services);
  ~CatalogWindow() override;

  void HandleEvent(TEvent& event) override;
  // Asks "Save changes?" before a modified catalog is closed or the
  // program ends.
  bool Valid(Command command) override;
  // The rows are read again from the file when the window is loaded.
  bool StoredWithoutRows() const override;
  // The row in the order shown, with its map description.
  std::string GetText(int32_t index) override;
  // Enter and a double click change the focused row.
  void SelectItem(int32_t index) override;

  // A fresh start: file-name order, nothing modified, no find texts, the
  // title from the file name.
  void ResetState();
  // An empty catalog without a name.
  void ClearCatalog();
  void SetMapList(std::unique_ptr<::MapList> list);
  void SetModified(bool modified);
  bool IsModified() const { return Document().Modified(); }
  // The commands that the window can carry out now, among the entry and
  // map list commands: the application enables them for the current
  // window.
  TCommandSet EnabledCommands() const;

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
  // File/Export: the rows, with their map descriptions, as CSV in a file
  // chosen in the Save File dialog, through the safe save; another file of
  // that name is overwritten only when the user says so.
  void ExportCatalog();
  void ShowFileNameOrder();
  void ShowMapOrder();

  // The Add, Change and Delete dialogs and what they do to the rows.
  void AddEntry();
  void ChangeEntry();
  void DeleteEntry();
  // The Add files dialog: a directory's files become rows, as one step,
  // and a box tells how many were added and why others were not.
  void AddFiles();
  // The catalog's history: each takes one step back or forth, focuses the
  // row the step touched (the nearest row when it is gone) and marks the
  // window as the rows now stand against the file.
  void Undo();
  void Redo();
  // Reads the window's file again, asking first when the window holds
  // changes; one step that Undo takes back.
  void Revert();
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
  // After a Find, a note on the status line when the row it focused does
  // not begin with text.
  void TellWhenMissed(const std::string& text);

  // The focused row in the order shown; only while there are rows.
  const char* CurrentRow() const;
  // Adds a row (a CatalogRow) to both orders and focuses it; a row whose
  // file name is there already is refused with a message.
  bool InsertRow(std::string_view row);
  // Removes the focused row from both orders.
  bool DeleteCurrentRow();
  // Focuses row, or the row nearest to where it would stand, in the order
  // shown.
  void FocusRow(std::string_view row);

  // The catalog the window shows.
  const Catalog& Document() const { return catalog_; }
  // Its file name, its rows in file-name order and in map order, and its
  // map list.
  const std::string& FileName() const { return catalog_.FileName(); }
  const FileOrderCollection& Rows() const { return catalog_.Rows(); }
  const MapOrderCollection& MapOrder() const { return catalog_.MapOrder(); }
  const ::MapList& MapList() const { return catalog_.Maps(); }
  // Shows the boxes that the read of a window loaded from a stream had to
  // show, once it is on the screen.
  void TellHeldBoxes();
  // A large catalog is read on a thread of its own while the window shows
  // its first rows (the first and the last of the file-name order): moves
  // among those rows are answered at once, whatever needs the rest waits
  // for the read, with its progress box after a while.
  // Takes in the read's rows once it is done; for the idle moments.
  void PollRead();
  // Waits for the read to end and takes in its rows; Esc in the progress
  // box stops it, as it stops any read.
  void AwaitRows();
  // The services' RecoveryDirs form of the catalog's recovery copy; the
  // name written, or empty.
  std::string WriteRecoveryCopy(const std::string& fallbackName) const;

  CatalogServices& Services;
  FixedString<12> FindFileText;
  FixedString<3> FindMapText;
  uint8_t Order = kFileNameOrder;
  // How long a read or write of the catalog's files runs before its
  // progress shows and Esc can stop it.
  std::chrono::milliseconds ProgressDelay = kProgressDelay;

 private:
  friend void LoadCatalogWindowInto(TStream& s, CatalogWindow& window);

  // Reads the catalog file name and its map list, and says what the read
  // left out or found that is not a row.
  void ReadCatalog(const std::string& name);
  // The read of the catalog is over: its rows in place of the first ones,
  // the focus on the same row, and what the read has to tell.
  void FinishRead();
  // The window's own handling of event, as if all rows were there.
  void HandleShown(TEvent& event);
  // While the read goes on: whether event needs the rows that are not
  // known yet, whatever it does; whether it moves among the rows.
  bool NeedsAllRows(const TEvent& event) const;
  static bool MovesFocus(const TEvent& event);
  // Whether the rows shown and focused are among those known.
  bool ShowsKnownRows() const;
  // The read that the window counts in the services' ReadsGoingOn ended,
  // or was stopped.
  void UncountRead();
  // read of the file name, with the progress box of long reads; its
  // result.
  bool Reading(const std::string& name,
               const std::function<bool(const FileContext&)>& read);
  // The map list beside the catalog's file, with its progress.
  void ReadMaps();
  // The rows changed: the list follows their count, row focused (in the
  // order shown) when given.
  void RowsChanged(const char* row);
  // After an undo or a redo: the list, the focus and the marks.
  void ShowStep(const StepFocus& focus);
  // The box that tells what a read of name left out or kept that is no
  // row, when it did.
  void TellReadNotes(const std::string& name, const CatalogReadNotes& notes);
  // The box that refuses row for its repeated file name.
  void ReportDuplicate(std::string_view row);
  // The title from the file name and the modified mark.
  void UpdateTitle();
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
  bool AskChanged(const std::string& name, const std::string& target);
  // Writes the rows to name, expected in that state, showing the progress.
  bool WriteRows(const std::string& name,
                 const FileState& expected,
                 SaveOutcome& outcome);
  // Runs the file dialog on name, listing the files of wildcard; false
  // when it was cancelled.
  bool AskFileName(std::string_view title,
                   uint8_t historyId,
                   std::string& name,
                   std::string_view wildcard = "*.QVN");

  // Shows box now, or once TellHeldBoxes is called while boxes are held.
  void Tell(std::function<void()> box);
  // The failures of a read whose boxes are held, held with them.
  class HeldFailures : public FailureSink {
   public:
    explicit HeldFailures(CatalogWindow& window) : window_(window) {}
    void Report(const FileFailure& failure) override;
    void Inform(const std::string& text) override;

   private:
    CatalogWindow& window_;
  };

  Catalog catalog_;
  HeldFailures heldFailures_;
  bool holdBoxes_ = false;
  // The window counts its read in the services' ReadsGoingOn.
  bool readCounted_ = false;
  std::vector<std::function<void()>> untold_;
  // The count of catalog windows, which outlives the window.
  int16_t& windowCount_;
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
