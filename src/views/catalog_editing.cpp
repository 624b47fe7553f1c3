// The catalog window's row editing: Add, Change and Delete through their
// dialogs, Add files from a directory, and the map list to read.
#include <memory>
#include <string>

#include "catalog/file_import.h"
#include "platform/file_paths.h"
#include "tui/dialogs/message_box.h"
#include "tui/objects/counted_str.h"
#include "tui/screen/name_encoding.h"
#include "views/add_files_dialog.h"
#include "views/catalog_window.h"
#include "views/entry_dialogs.h"

void CatalogWindow::SelectItem(int32_t) {
  AwaitRows();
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

void CatalogWindow::AddFiles() {
  AddFilesRec rec = NewAddFilesRec(CurrentDirectory(Services.Files));
  // A directory that cannot be read gives the dialog back to be put right.
  for (;;) {
    if (Services.Host.Execute(std::make_unique<AddFilesDialog>(
                                  &MapList(), Services.Host, Services.Files),
                              rec) == cmCancel)
      return;
    const std::string dir =
        TypedDirectory(Services.Files, GetCounted(rec.Directory));
    std::string map(GetCounted(rec.Map));
    NormalizeMapCode(map);
    DirectoryRows found;
    {
      FileProgress reading(Services.Host, "Reading", dir, ProgressDelay);
      found = ReadDirectoryRows(
          Services.Files, dir, map, (rec.Subdirectories & 1) != 0,
          [&reading](const std::string& at, uint64_t done, uint64_t known) {
            return reading.Update(at, done, known);
          });
    }
    if (found.Stopped)
      return;
    if (!found.Failure.empty()) {
      Services.Failures.Report(
          FileFailure{"Cannot read the directory", dir, found.Failure, {}});
      continue;
    }
    const InsertCounts added = catalog_.InsertMany(found.Rows);
    RowsChanged(nullptr);
    DrawView();
    const ImportCounts counts{added.Added, added.Held, added.Repeated,
                              found.NothingLeft, found.Unreadable};
    std::string text = "\x03" + DisplayName(dir) + "\r";
    for (const std::string& line : DescribeImport(counts))
      text += "\r\x03" + line;
    Services.Host.MessageBox(text, mfInformation | mfOKButton);
    return;
  }
}

void CatalogWindow::ShowMapList() {
  MapListRec rec{const_cast<::MapList*>(&MapList()), 0};
  Services.Host.Execute(std::make_unique<MapListDialog>(), rec);
}
