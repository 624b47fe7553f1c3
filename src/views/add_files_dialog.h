// The Add files dialog: the directory whose files become rows (a line with
// its own history, the current directory at first, and a button that
// picks one in the change-directory dialog), the map code the rows get,
// checked and picked as in the Add dialog, and whether the directories
// below it count too.
#pragma once

#include <cstdint>
#include <string>

#include "catalog/catalog_collections.h"
#include "platform/file_system.h"
#include "tui/dialogs/dialog.h"
#include "tui/dialogs/dialog_host.h"

class TInputLine;

// The dialog's record, in the order of its controls: the directory and
// the map code as counted strings, then the check box's bits.
struct AddFilesRec {
  char Directory[256];
  char Map[4];
  uint16_t Subdirectories;
};
static_assert(sizeof(AddFilesRec) == 262);

// Commands of the dialog's buttons.
enum : Command {
  cmPickDirectory = 160,
};

class AddFilesDialog : public TDialog {
 public:
  // mapList, which may be null, belongs to the catalog; host runs the
  // dialogs it opens; files is where the directory is picked. All outlive
  // the dialog.
  AddFilesDialog(const ::MapList* mapList,
                 TDialogHost& host,
                 FileSystem& files);

  // The ↓ button picks a map code, the Browse button a directory.
  void HandleEvent(TEvent& event) override;

  TInputLine* DirectoryLine = nullptr;
  TInputLine* MapLine = nullptr;

 private:
  void PickDirectory();

  const ::MapList* mapList_;
  TDialogHost& host_;
  FileSystem& files_;
};

// The record the dialog starts from: directory, no map code, no
// subdirectories.
AddFilesRec NewAddFilesRec(const std::string& directory);
