#include "views/entry_dialogs.h"

#include <algorithm>
#include <memory>

#include "text/short_string.h"
#include "tui/dialogs/button.h"
#include "tui/dialogs/input_line.h"
#include "tui/dialogs/static_text.h"
#include "tui/objects/counted_str.h"
#include "tui/widgets/scroll_bar.h"
#include "views/catalog_commands.h"
#include "views/validators.h"

namespace {

// The title of the button that opens the map list: the down arrow.
constexpr std::string_view kMapListButton = "\x19";

bool HasLines(const ::MapList* list) {
  return list != nullptr && list->Count() > 0;
}

}  // namespace

EntryRec EntryToRec(const CatalogEntry& entry) {
  EntryRec rec{};
  // The record starts zeroed, so the bytes after a string shorter than its field hold no stray
  // data.
  PutCounted(rec.File, entry.File);
  PutCounted(rec.Map, entry.Map);
  return rec;
}

CatalogEntry RecToEntry(const EntryRec& rec) {
  return CatalogEntry{GetCounted(rec.File), GetCounted(rec.Map)};
}

void PickMapInto(TDialogHost& host,
                 const ::MapList* mapList,
                 TInputLine* mapLine) {
  MapListRec rec{const_cast<::MapList*>(mapList), 0};
  if (host.Execute(std::make_unique<MapListDialog>(), rec) == cmCancel)
    return;
  if (mapLine == nullptr || mapList == nullptr || rec.Selection < 0 ||
      rec.Selection >= mapList->Count())
    return;
  char code[4];
  PutCounted(code, LeftStr(StrOf(mapList->At(rec.Selection)), 3));
  mapLine->SetData(code);
}

EntryDialog::EntryDialog(std::string_view title,
                         const ::MapList* mapList,
                         TDialogHost* host)
    : TDialog(TRect(0, 0, 24, 11), title), MapList(mapList), Host(host) {
  Options |= ofCentered;
  auto area = std::make_unique<TStaticText>(TRect(1, 1, 23, 6), "");
  area->Options |= ofFramed;
  Insert(std::move(area));
}

void EntryDialog::InsertButtons() {
  Insert(std::make_unique<TButton>(TRect(2, 8, 12, 10), "~C~ancel", cmCancel,
                                   bfNormal));
  Insert(
      std::make_unique<TButton>(TRect(12, 8, 22, 10), "O~K~", cmOK, bfDefault));
}

void EntryDialog::PickMap() {
  if (Host != nullptr)
    PickMapInto(*Host, MapList, MapLine);
}

void EntryDialog::HandleEvent(TEvent& event) {
  // TDialog goes first; a cmMapList that it leaves is handled here and cleared, so that nothing
  // else acts on it.
  TDialog::HandleEvent(event);
  if (event.What == evCommand && event.Message.Command == cmMapList) {
    PickMap();
    ClearEvent(event);
  }
}

// The input lines must keep their order and their lengths, 12 and 3: with a length byte for either
// they fill the 13 and 4 bytes of EntryRec.
void EntryDialog::InsertEntryLines() {
  Insert(std::make_unique<TStaticText>(TRect(2, 2, 7, 3), "File:"));
  Insert(std::make_unique<TInputLine>(TRect(8, 2, 22, 3), 12,
                                      std::make_unique<FileNameValidator>()));
  Insert(std::make_unique<TStaticText>(TRect(2, 4, 7, 5), "Map :"));
  MapLine = Insert(std::make_unique<TInputLine>(
      TRect(8, 4, 13, 5), 3, std::make_unique<MapCodeValidator>(MapList)));
  if (HasLines(MapList)) {
    Insert(std::make_unique<TButton>(TRect(13, 4, 18, 6), kMapListButton,
                                     cmMapList, bfNormal));
  }
  InsertButtons();
  SelectNext(true);
}

AddEntryDialog::AddEntryDialog(const ::MapList* mapList, TDialogHost& host)
    : EntryDialog("Add", mapList, &host) {
  InsertEntryLines();
}

ChangeEntryDialog::ChangeEntryDialog(const ::MapList* mapList,
                                     TDialogHost& host)
    : EntryDialog("Change", mapList, &host) {
  InsertEntryLines();
}

DeleteEntryDialog::DeleteEntryDialog(const CatalogEntry& entry)
    : EntryDialog("Delete", nullptr, nullptr) {
  Insert(std::make_unique<TStaticText>(TRect(2, 2, 7, 3), "File:"));
  Insert(std::make_unique<TStaticText>(TRect(8, 2, 21, 3), entry.File.str()));
  Insert(std::make_unique<TStaticText>(TRect(2, 4, 7, 5), "Map :"));
  Insert(std::make_unique<TStaticText>(TRect(8, 4, 12, 5), entry.Map.str()));
  InsertButtons();
}

MapListDialog::MapListDialog() : TDialog(TRect(0, 0, 40, 15), "Map list") {
  Options |= ofCentered;
  TScrollBar* bar = Insert(std::make_unique<TScrollBar>(TRect(37, 1, 38, 11)));
  Insert(std::make_unique<TListBox>(TRect(2, 1, 37, 11), 1, bar));
  Insert(std::make_unique<TButton>(TRect(15, 12, 25, 14), "O~K~", cmOK,
                                   bfDefault));
  SelectNext(true);
}

void MapListDialog::HandleEvent(TEvent& event) {
  // Both cases are rewritten before TDialog sees the event, so that its own handling of Enter and
  // cmOK closes the dialog.
  if (event.What == evKeyDown && event.KeyDown.Code == kbKeypadEnter) {
    event.KeyDown.Code = kbEnter;
  } else if (event.What == evBroadcast &&
             event.Message.Command == cmListItemSelected) {
    event.What = evCommand;
    event.Message.Command = cmOK;
    event.Message.InfoPtr = nullptr;
  }
  TDialog::HandleEvent(event);
}
