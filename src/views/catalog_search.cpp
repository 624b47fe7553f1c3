// The catalog window's search: Find lands by binary search in the order
// shown; Find again walks on from the focused row.
#include <memory>
#include <string>

#include "text/short_string.h"
#include "tui/dialogs/message_box.h"
#include "tui/objects/counted_str.h"
#include "tui/widgets/program.h"
#include "views/catalog_window.h"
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

// The first row after row after whose field begins with start; -1 when
// none does. The walk never wraps to the top.
int32_t NextBeginningWith(const TCollection<char>& rows,
                          int32_t after,
                          std::string_view (*field)(std::string_view),
                          std::string_view start) {
  for (int32_t i = after + 1; i < rows.Count(); ++i) {
    if (field(StrOf(rows.At(i))).starts_with(start))
      return i;
  }
  return -1;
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
  char key[256];
  PutCounted(key, EntryToRow(CatalogEntry{FindFileText, ""}));
  int32_t index = 0;
  Rows()->Search(key, index);
  FocusItem(index);
  DrawView();
}

void CatalogWindow::FindByMap() {
  if (MapOrder().Count() == 0)
    return;
  FindMapRec rec{};
  if (!AskFor(std::make_unique<FindMapDialog>(MapList.get()), rec))
    return;
  FindMapText = StrOf(rec);
  char key[256];
  PutCounted(key, EntryToRow(CatalogEntry{"", FindMapText}));
  int32_t index = 0;
  MapOrder().Search(key, index);
  FocusItem(index);
  DrawView();
}

void CatalogWindow::FindNextByFileName() {
  if (FindFileText.empty() || List == nullptr || List->Count() == 0)
    return;
  const int32_t found = NextBeginningWith(*List, CurRow, &FileField,
                                          FileFieldStart(FindFileText.str()));
  if (found >= 0) {
    FocusItem(found);
    DrawView();
    return;
  }
  MessageBox(FormatStr("\x03No files matching \"%s\" found starting at "
                       "current row",
                       {FindFileText}),
             mfInformation | mfOKButton);
}

void CatalogWindow::FindNextByMap() {
  if (FindMapText.empty() || MapOrder().Count() == 0)
    return;
  const int32_t found = NextBeginningWith(MapOrder(), CurRow, &MapField,
                                          MapCodeOf(FindMapText.str()));
  if (found >= 0) {
    FocusItem(found);
    DrawView();
    return;
  }
  MessageBox(FormatStr("\x03No files with map \"%s\" found starting at "
                       "current row",
                       {FindMapText}),
             mfInformation | mfOKButton);
}
