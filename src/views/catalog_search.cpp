// The catalog window's search: Find lands by binary search in the order
// shown; Find again walks on from the focused row.
#include <memory>
#include <string>

#include "tui/dialogs/message_box.h"
#include "tui/objects/counted_str.h"
#include "views/catalog_window.h"
#include "views/find_dialogs.h"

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
  if (Document().Count() == 0)
    return;
  FindFileRec rec{};
  if (Services.Host.Execute(std::make_unique<FindFileDialog>(), rec) ==
      cmCancel)
    return;
  FindFileText = StrOf(rec);
  FocusItem(Document().Find(kFileNameOrder, FindFileText.str()));
  TellWhenMissed(FindFileText.str());
  DrawView();
}

void CatalogWindow::FindByMap() {
  if (Document().Count() == 0)
    return;
  FindMapRec rec{};
  if (Services.Host.Execute(
          std::make_unique<FindMapDialog>(&MapList(), Services.Host), rec) ==
      cmCancel)
    return;
  FindMapText = StrOf(rec);
  FocusItem(Document().Find(kMapOrder, FindMapText.str()));
  TellWhenMissed(FindMapText.str());
  DrawView();
}

void CatalogWindow::TellWhenMissed(const std::string& text) {
  if (!Document().Begins(Order, CurRow, text))
    Services.Host.Note("No row begins with \"" + text + "\"");
}

void CatalogWindow::FindNextByFileName() {
  if (FindFileText.empty() || Document().Count() == 0)
    return;
  const int32_t found =
      Document().FindNext(kFileNameOrder, CurRow, FindFileText.str());
  if (found >= 0) {
    FocusItem(found);
    DrawView();
    return;
  }
  Services.Host.MessageBox(
      FormatStr("\x03No files matching \"%s\" found starting at current row",
                {FindFileText}),
      mfInformation | mfOKButton);
}

void CatalogWindow::FindNextByMap() {
  if (FindMapText.empty() || Document().Count() == 0)
    return;
  const int32_t found =
      Document().FindNext(kMapOrder, CurRow, FindMapText.str());
  if (found >= 0) {
    FocusItem(found);
    DrawView();
    return;
  }
  Services.Host.MessageBox(
      FormatStr("\x03No files with map \"%s\" found starting at current row",
                {FindMapText}),
      mfInformation | mfOKButton);
}
