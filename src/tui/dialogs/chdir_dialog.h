// The change-directory dialog: a line with the directory's name and its
// history, the directory tree from the root down to the directory shown
// and that directory's sub-directories, and the buttons OK, Chdir and
// Revert. OK makes the line's directory the process's current one.
//
//   TProgram::Application->ExecuteDialog(
//       std::make_unique<TChDirDialog>(cdNormal, 100), nullptr);
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tui/dialogs/dialog.h"
#include "tui/dialogs/list_box.h"
#include "tui/objects/collection.h"
#include "tui/objects/string_collection.h"

class TButton;
class TInputLine;
class TScrollBar;

enum : Command {
  // The Chdir button: show the tree's focused directory.
  cmShowDirectory = 1005,
  // Show the directory that was current when the dialog opened.
  cmRevert = 1006,
};

// TChDirDialog options, as bits.
enum : uint16_t {
  cdNormal = 0x0000,
  // The line and the tree stay empty until ShowDirectory.
  cdNoLoadDir = 0x0001,
  cdHelpButton = 0x0002,
};

// The tree: "/", each directory of the path one step further in under its
// parent ("└─┬name"), then the sub-directories of the last one ("├─name",
// "└─name"), in byte order; names that start with "." are left out. Each
// name shows as DisplayName spells it.
class TDirListBox : public TListBox {
 public:
  TDirListBox(const TRect& bounds, TScrollBar* vScrollBar, FileSystem& files);

  // Shows directory (absolute, as the system spells it) and focuses it.
  void NewDirectory(const std::string& directory);
  // The directory shown shows in the selected colour.
  bool IsSelected(int item) override;
  // Asks the owner to show the item's directory (cmShowDirectory).
  void SelectItem(int item) override;
  // While the tree has the focus, Enter presses ChDirButton.
  void SetState(uint16_t state, bool enable) override;
  // The tree is no part of the dialog's record.
  size_t DataSize() override;
  void GetData(void* rec) override;
  void SetData(const void* rec) override;

  // The full path of an item, as the system spells it.
  const std::string& PathAt(int item) const;
  const std::string& Directory() const { return directory_; }

  TButton* ChDirButton = nullptr;

 private:
  FileSystem& files_;
  TCountedStrings names_;
  std::vector<std::string> paths_;
  std::string directory_;
  int current_ = 0;
};

class TChDirDialog : public TDialog {
 public:
  // Starts at the process's current directory; historyId is the line's
  // history list. Every look at the disk, and the change of directory,
  // goes through files.
  TChDirDialog(uint16_t options,
               uint8_t historyId,
               FileSystem& files = SystemFiles());

  // Chdir and Revert show another directory in the line and the tree.
  void HandleEvent(TEvent& event) override;
  // For cmOK, changes the process's current directory to the line's
  // (relative to the directory shown): the directory shown while the line
  // still shows it, else the typed text in the locale's encoding. One that
  // cannot be entered or spelled is refused with an error box and the
  // dialog stays open.
  bool Valid(Command command) override;
  // The dialog has no data record.
  size_t DataSize() override;
  void GetData(void* rec) override;
  void SetData(const void* rec) override;

  // Shows directory, as the system spells it, in the line and the tree.
  void ShowDirectory(const std::string& directory);

  TInputLine* DirInput = nullptr;
  TDirListBox* DirList = nullptr;
  TButton* OkButton = nullptr;
  TButton* ChDirButton = nullptr;
  // The current directory when the dialog was built.
  std::string OriginalDir;

 private:
  FileSystem& files_;
};
