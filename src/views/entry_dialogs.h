// The dialogs through which rows are edited: Add and Change (a file name
// line and a map code line, and a button that opens the map list when the
// catalog has one), Delete (the row shown, to be confirmed), and the Map
// list dialog from which a map code is picked.
#pragma once

#include <cstdint>
#include <string_view>

#include "catalog/catalog_collections.h"
#include "catalog/catalog_entry.h"
#include "tui/dialogs/dialog.h"
#include "tui/dialogs/dialog_host.h"
#include "tui/dialogs/list_box.h"

class TInputLine;

// The data record of the Add and Change dialogs: the counted strings of
// the file name line and the map code line, in the order they are
// inserted.
struct EntryRec {
  char File[13];
  char Map[4];
};
static_assert(sizeof(EntryRec) == 17);

EntryRec EntryToRec(const CatalogEntry& entry);
CatalogEntry RecToEntry(const EntryRec& rec);

// The Map list dialog's record: the list box's.
using MapListRec = TListBoxRec;

// Runs the Map list dialog on mapList through host and, when a line is
// chosen, puts its map code into mapLine (when there is one).
void PickMapInto(TDialogHost& host,
                 const ::MapList* mapList,
                 TInputLine* mapLine);

class EntryDialog : public TDialog {
 public:
  // 24 by 11, centred, with a framed field area above the buttons.
  // mapList, which may be null, belongs to the catalog and outlives the
  // dialog; so does host, which runs the Map list dialog.
  EntryDialog(std::string_view title,
              const ::MapList* mapList,
              TDialogHost* host);

  // The ↓ button's cmMapList picks a map code.
  void HandleEvent(TEvent& event) override;

  // Cancel and OK.
  virtual void InsertButtons();
  virtual void PickMap();

  const ::MapList* MapList;
  // Null in the Delete dialog, which picks no map.
  TDialogHost* Host;
  // The map code line; null in the Delete dialog.
  TInputLine* MapLine = nullptr;

 protected:
  // The file name and map code lines, the ↓ button when the map list has
  // lines, then Cancel and OK, the file name line focused.
  void InsertEntryLines();
};

class AddEntryDialog : public EntryDialog {
 public:
  AddEntryDialog(const ::MapList* mapList, TDialogHost& host);
};

class ChangeEntryDialog : public EntryDialog {
 public:
  ChangeEntryDialog(const ::MapList* mapList, TDialogHost& host);
};

// Shows entry; OK, focused, confirms the deletion.
class DeleteEntryDialog : public EntryDialog {
 public:
  explicit DeleteEntryDialog(const CatalogEntry& entry);
};

// The lines of a map list, one per row; a choice (double click, Space)
// or either Enter key closes it as OK does.
class MapListDialog : public TDialog {
 public:
  MapListDialog();

  void HandleEvent(TEvent& event) override;
};
