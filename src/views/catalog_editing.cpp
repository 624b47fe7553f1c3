// The catalog window's row editing: Add, Change and Delete through their
// dialogs, and the map list to read.
#include <memory>
#include <string>

#include "tui/objects/counted_str.h"
#include "views/catalog_window.h"
#include "views/entry_dialogs.h"

void CatalogWindow::SelectItem(int32_t) {
  ChangeEntry();
}

void CatalogWindow::AddEntry() {
  // A repeated file name gives the entry back to be put right.
  EntryRec rec = EntryToRec(RowToEntry(""));
  do {
    if (Services.Host.Execute(
            std::make_unique<AddEntryDialog>(&MapList(), Services.Host), rec) ==
        cmCancel)
      return;
  } while (!InsertRow(EntryToRow(RecToEntry(rec))));
  SetModified(true);
  DrawView();
}

void CatalogWindow::ChangeEntry() {
  if (Document().Count() == 0)
    return;
  const std::string old(StrOf(CurrentRow()));
  EntryRec rec = EntryToRec(RowToEntry(old));
  CatalogRow changed;
  // A file name that another row has gives the entry back to be put right;
  // the rows stay as they were meanwhile.
  for (;;) {
    if (Services.Host.Execute(
            std::make_unique<ChangeEntryDialog>(&MapList(), Services.Host),
            rec) == cmCancel)
      return;
    changed = EntryToRow(RecToEntry(rec));
    if (changed == old)
      return;
    if (const char* row = catalog_.Replace(CurrentRow(), changed)) {
      RowsChanged(row);
      break;
    }
    ReportDuplicate(changed);
  }
  SetModified(true);
  DrawView();
}

void CatalogWindow::DeleteEntry() {
  if (Document().Count() == 0)
    return;
  const CatalogEntry entry = RowToEntry(StrOf(CurrentRow()));
  if (Services.Host.Execute(std::make_unique<DeleteEntryDialog>(entry)) ==
      cmCancel)
    return;
  if (DeleteCurrentRow())
    SetModified(true);
  DrawView();
}

void CatalogWindow::ShowMapList() {
  MapListRec rec{const_cast<::MapList*>(&MapList()), 0};
  Services.Host.Execute(std::make_unique<MapListDialog>(), rec);
}
