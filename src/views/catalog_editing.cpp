// The catalog window's row editing: Add, Change and Delete through their
// dialogs, and the map list to read.
#include <memory>
#include <string>

#include "tui/objects/counted_str.h"
#include "tui/widgets/program.h"
#include "views/catalog_window.h"
#include "views/entry_dialogs.h"

namespace {

Command Run(std::unique_ptr<TView> dialog, void* rec) {
  if (TProgram::Application == nullptr)
    return cmCancel;
  return TProgram::Application->ExecuteDialog(std::move(dialog), rec);
}

}  // namespace

void CatalogWindow::SelectItem(int32_t) {
  ChangeEntry();
}

void CatalogWindow::AddEntry() {
  if (List == nullptr)
    return;
  EntryRec rec = EntryToRec(RowToEntry(""));
  if (Run(std::make_unique<AddEntryDialog>(MapList.get()), &rec) == cmCancel)
    return;
  if (InsertRow(EntryToRow(RecToEntry(rec))))
    SetModified(true);
  DrawView();
}

void CatalogWindow::ChangeEntry() {
  if (List == nullptr || List->Count() == 0)
    return;
  const std::string old(StrOf(CurrentRow()));
  EntryRec rec = EntryToRec(RowToEntry(old));
  if (Run(std::make_unique<ChangeEntryDialog>(MapList.get()), &rec) == cmCancel)
    return;
  const CatalogRow changed = EntryToRow(RecToEntry(rec));
  if (changed == old)
    return;
  DeleteCurrentRow();
  if (InsertRow(changed))
    SetModified(true);
  else
    InsertRow(old);
  DrawView();
}

void CatalogWindow::DeleteEntry() {
  if (List == nullptr || List->Count() == 0)
    return;
  const CatalogEntry entry = RowToEntry(StrOf(CurrentRow()));
  if (Run(std::make_unique<DeleteEntryDialog>(entry), nullptr) == cmCancel)
    return;
  if (DeleteCurrentRow())
    SetModified(true);
  DrawView();
}

void CatalogWindow::ShowMapList() {
  MapListRec rec{MapList.get(), 0};
  Run(std::make_unique<MapListDialog>(), &rec);
}
