// The catalog window's row editing: Add, Change and Delete through their
// dialogs, and the map list to read.
#include <memory>
#include <string>

#ifndef NDEBUG
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>
#endif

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

#ifndef NDEBUG
// A Debug build checks before and after each edit that the map order holds
// exactly the rows of the file-name order, each once, both sorted; a broken
// order ends the program at once, close to what broke it (the edit, or
// whatever ran since the last one), before a save can write it or a later
// draw can read a freed row.
void CheckOrders(const CatalogWindow& window, const char* when) {
  const FileOrderCollection* rows = window.Rows();
  if (rows == nullptr)
    return;
  const MapOrderCollection* map = &window.MapOrder();
  // A large catalog gets the counts compared only, so that a Debug build
  // stays quick to edit it.
  constexpr int32_t kWholeCheckRows = 50000;
  if (rows->Count() > kWholeCheckRows && map->Count() == rows->Count())
    return;
  std::vector<const char*> byName;
  std::vector<const char*> byMap;
  bool sorted = true;
  for (int32_t i = 0; i < rows->Count(); ++i) {
    byName.push_back(rows->At(i));
    sorted =
        sorted && (i == 0 || rows->Compare(rows->At(i - 1), rows->At(i)) < 0);
  }
  for (int32_t i = 0; i < map->Count(); ++i) {
    byMap.push_back(map->At(i));
    sorted = sorted && (i == 0 || map->Compare(map->At(i - 1), map->At(i)) < 0);
  }
  std::sort(byName.begin(), byName.end(), std::less<const char*>());
  std::sort(byMap.begin(), byMap.end(), std::less<const char*>());
  if (sorted && byName == byMap)
    return;
  std::fprintf(stderr,
               "quirvane: the orders of %s differ %s: %d rows by "
               "file name, %d by map%s\r\n",
               window.FileName.c_str(), when, rows->Count(), map->Count(),
               sorted ? "" : ", out of order");
  // The first rows of each, as bytes, for the report.
  const auto show = [](const char* order, const TCollection<char>& list) {
    for (int32_t i = 0; i < list.Count() && i < 20; ++i) {
      std::fprintf(stderr, "%s %d: [", order, i);
      for (const char c : StrOf(list.At(i))) {
        if (c >= 32 && c < 127)
          std::fputc(c, stderr);
        else
          std::fprintf(stderr, "\\x%02x", static_cast<unsigned char>(c));
      }
      std::fprintf(stderr, "]\r\n");
    }
  };
  show("file", *rows);
  show("map", *map);
  std::abort();
}
#else
void CheckOrders(const CatalogWindow&, const char*) {}
#endif

}  // namespace

void CatalogWindow::SelectItem(int32_t) {
  ChangeEntry();
}

void CatalogWindow::AddEntry() {
  if (List == nullptr)
    return;
  CheckOrders(*this, "before Add");
  // A repeated file name gives the entry back to be put right.
  EntryRec rec = EntryToRec(RowToEntry(""));
  do {
    if (Run(std::make_unique<AddEntryDialog>(MapList.get()), &rec) ==
        cmCancel)
      return;
  } while (!InsertRow(EntryToRow(RecToEntry(rec))));
  SetModified(true);
  CheckOrders(*this, "after Add");
  DrawView();
}

void CatalogWindow::ChangeEntry() {
  if (List == nullptr || List->Count() == 0)
    return;
  CheckOrders(*this, "before Change");
  const std::string old(StrOf(CurrentRow()));
  EntryRec rec = EntryToRec(RowToEntry(old));
  CatalogRow changed;
  // A file name that another row has gives the entry back to be put right;
  // the rows stay as they were meanwhile.
  for (;;) {
    if (Run(std::make_unique<ChangeEntryDialog>(MapList.get()), &rec) ==
        cmCancel)
      return;
    changed = EntryToRow(RecToEntry(rec));
    if (changed == old)
      return;
    if (FileField(changed) == FileField(old) || !HoldsFileField(changed))
      break;
    ReportDuplicate(changed);
  }
  DeleteCurrentRow();
  InsertRow(changed);
  SetModified(true);
  CheckOrders(*this, "after Change");
  DrawView();
}

void CatalogWindow::DeleteEntry() {
  if (List == nullptr || List->Count() == 0)
    return;
  CheckOrders(*this, "before Delete");
  const CatalogEntry entry = RowToEntry(StrOf(CurrentRow()));
  if (Run(std::make_unique<DeleteEntryDialog>(entry), nullptr) == cmCancel)
    return;
  if (DeleteCurrentRow())
    SetModified(true);
  CheckOrders(*this, "after Delete");
  DrawView();
}

void CatalogWindow::ShowMapList() {
  MapListRec rec{MapList.get(), 0};
  Run(std::make_unique<MapListDialog>(), &rec);
}
