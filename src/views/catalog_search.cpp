// The catalog window's search: Find lands by binary search in the order
// shown; Find again walks on from the focused row.
#include <memory>
#include <string>

#include "text/short_string.h"
#include "tui/dialogs/message_box.h"
#include "tui/objects/counted_str.h"
#include "tui/widgets/program.h"
#include "views/catalog_window.h"
#include "views/counted_key.h"
#include "views/find_dialogs.h"

namespace {

// Asks with dialog for a text held in rec; false when cancelled.
bool AskFor(std::unique_ptr<TView> dialog, char* rec) {
  return TProgram::Application != nullptr &&
         TProgram::Application->ExecuteDialog(std::move(dialog), rec) !=
             cmCancel;
}

// Find again compares the normal form of the remembered text, so that
// what Find landed on is found again: a name as the rows hold it, without
// its trailing blanks (FOO still begins FOOBAR.DOC), and a widened map
// code (B7 is B07).
std::string FileFieldStart(std::string text) {
  NormalizeFileName(text);
  return TrimRight(text);
}

std::string MapCodeOf(std::string text) {
  NormalizeMapCode(text);
  return text;
}

}  // namespace

void CatalogWindow::FindEntry() {
  if (Order == kMapOrder)
    FindByMap();
  else
    FindByFileName();
}

void CatalogWindow::FindAgain() {
  if (Order == kMapOrder)
    FindNextByMap();
  else
    FindNextByFileName();
}

void CatalogWindow::FindByFileName() {
  if (List == nullptr || List->Count() == 0)
    return;
  FindFileRec rec{};
  if (!AskFor(std::make_unique<FindFileDialog>(), rec))
    return;
  FindFileText = StrOf(rec);
  const CountedKey key(EntryToRow(CatalogEntry{FindFileText, ""}));
  int32_t index = 0;
  Rows()->Search(key.get(), index);
  FocusItem(index);
  DrawView();
}

void CatalogWindow::FindByMap() {
  if (MapOrderList == nullptr || MapOrderList->Count() == 0)
    return;
  FindMapRec rec{};
  if (!AskFor(std::make_unique<FindMapDialog>(MapList.get()), rec))
    return;
  FindMapText = StrOf(rec);
  const CountedKey key(EntryToRow(CatalogEntry{"", FindMapText}));
  int32_t index = 0;
  MapOrderList->Search(key.get(), index);
  FocusItem(index);
  DrawView();
}

void CatalogWindow::FindNextByFileName() {
  if (FindFileText.empty() || List == nullptr || List->Count() == 0)
    return;
  const std::string start = FileFieldStart(FindFileText.str());
  for (int32_t i = CurRow + 1; i < List->Count(); ++i) {
    if (FileField(StrOf(List->At(i))).starts_with(start)) {
      FocusItem(i);
      DrawView();
      return;
    }
  }
  MessageBox(FormatStr("\x03No files matching \"%s\" found starting at "
                       "current row",
                       {FindFileText}),
             mfInformation | mfOKButton);
}

void CatalogWindow::FindNextByMap() {
  if (FindMapText.empty() || MapOrderList == nullptr ||
      MapOrderList->Count() == 0)
    return;
  const std::string code = MapCodeOf(FindMapText.str());
  for (int32_t i = CurRow + 1; i < MapOrderList->Count(); ++i) {
    if (MapField(StrOf(MapOrderList->At(i))).starts_with(code)) {
      FocusItem(i);
      DrawView();
      return;
    }
  }
  MessageBox(FormatStr("\x03No files with map \"%s\" found starting at "
                       "current row",
                       {FindMapText}),
             mfInformation | mfOKButton);
}
