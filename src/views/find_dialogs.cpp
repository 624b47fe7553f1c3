#include "views/find_dialogs.h"

#include <memory>

#include "tui/dialogs/button.h"
#include "tui/dialogs/check_boxes.h"
#include "tui/dialogs/history.h"
#include "tui/dialogs/static_text.h"
#include "tui/dialogs/input_line.h"
#include "tui/dialogs/label.h"
#include "views/catalog_commands.h"
#include "views/entry_dialogs.h"
#include "views/validators.h"

namespace {

void InsertCancelAndOK(TDialog& dialog) {
  dialog.Insert(std::make_unique<TButton>(TRect(2, 5, 12, 7), "~C~ancel",
                                          cmCancel, bfNormal));
  dialog.Insert(
      std::make_unique<TButton>(TRect(12, 5, 22, 7), "O~K~", cmOK, bfDefault));
}

}  // namespace

FindFileDialog::FindFileDialog() : TDialog(TRect(0, 0, 24, 8), "Find file") {
  Options |= ofCentered;
  TInputLine* line = Insert(std::make_unique<TInputLine>(
      TRect(8, 2, 22, 3), 12, std::make_unique<FileNameValidator>()));
  Insert(std::make_unique<TLabel>(TRect(1, 2, 7, 3), "File:", line));
  InsertCancelAndOK(*this);
  SelectNext(true);
}

FindInCatalogsDialog::FindInCatalogsDialog()
    : TDialog(TRect(0, 0, 54, 15), "Find in catalogs") {
  Options |= ofCentered;
  constexpr uint8_t kDirectoryHistory = 105;
  TInputLine* pattern = Insert(std::make_unique<TInputLine>(
      TRect(13, 2, 30, 3), 31, std::make_unique<FilePatternValidator>()));
  Insert(std::make_unique<TLabel>(TRect(2, 2, 12, 3), "~F~ile name", pattern));
  TInputLine* map = Insert(std::make_unique<TInputLine>(
      TRect(13, 4, 18, 5), 3, std::make_unique<OptionalMapCodeValidator>(nullptr)));
  Insert(std::make_unique<TLabel>(TRect(2, 4, 12, 5), "~M~ap", map));
  Insert(std::make_unique<TStaticText>(TRect(19, 4, 52, 5), "(empty: any)"));
  Insert(std::make_unique<TCheckBoxes>(
      TRect(3, 6, 51, 8),
      std::vector<std::string>{"~A~lso the catalog files in the directory",
                               "~I~nclude subdirectories"}));
  TInputLine* directory =
      Insert(std::make_unique<TInputLine>(TRect(3, 9, 48, 10), 255));
  Insert(std::make_unique<TLabel>(TRect(2, 8, 12, 9), "~D~irectory",
                                  directory));
  Insert(std::make_unique<THistory>(TRect(48, 9, 51, 10), directory,
                                    kDirectoryHistory));
  Insert(
      std::make_unique<TButton>(TRect(15, 11, 25, 13), "O~K~", cmOK, bfDefault));
  Insert(std::make_unique<TButton>(TRect(28, 11, 38, 13), "~C~ancel", cmCancel,
                                   bfNormal));
  SelectNext(true);
}

FindMapDialog::FindMapDialog(const ::MapList* mapList, TDialogHost& host)
    : TDialog(TRect(0, 0, 24, 8), "Find map"), MapList(mapList), Host(host) {
  Options |= ofCentered;
  MapLine = Insert(std::make_unique<TInputLine>(
      TRect(7, 2, 12, 3), 3, std::make_unique<MapCodeValidator>(nullptr)));
  Insert(std::make_unique<TLabel>(TRect(1, 2, 6, 3), "Map:", MapLine));
  if (MapList != nullptr && MapList->Count() > 0) {
    Insert(std::make_unique<TButton>(TRect(12, 2, 17, 4), "\x19", cmMapList,
                                     bfNormal));
  }
  InsertCancelAndOK(*this);
  SelectNext(true);
}

void FindMapDialog::HandleEvent(TEvent& event) {
  TDialog::HandleEvent(event);
  if (event.What == evCommand && event.Message.Command == cmMapList) {
    PickMap();
    ClearEvent(event);
  }
}

void FindMapDialog::PickMap() {
  PickMapInto(Host, MapList, MapLine);
}
