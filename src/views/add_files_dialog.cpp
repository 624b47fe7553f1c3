#include "views/add_files_dialog.h"

#include <memory>

#include "tui/dialogs/button.h"
#include "tui/dialogs/chdir_dialog.h"
#include "tui/dialogs/check_boxes.h"
#include "tui/dialogs/history.h"
#include "tui/dialogs/input_line.h"
#include "tui/dialogs/label.h"
#include "tui/objects/counted_str.h"
#include "tui/screen/name_encoding.h"
#include "views/catalog_commands.h"
#include "views/entry_dialogs.h"
#include "views/validators.h"

namespace {

constexpr uint8_t kDirectoryHistory = 103;
constexpr uint8_t kPickHistory = 104;

// The files of the change-directory dialog when it only picks: the
// directory it would change to is kept, and the process's stays.
class PickingFiles : public FileSystem {
 public:
  explicit PickingFiles(FileSystem& files) : files_(files) {}

  int Stat(const std::string& path, struct stat& info) override {
    return files_.Stat(path, info);
  }
  int Lstat(const std::string& path, struct stat& info) override {
    return files_.Lstat(path, info);
  }
  int Access(const std::string& path, int mode) override {
    return files_.Access(path, mode);
  }
  bool ListDirectory(const std::string& path,
                     std::vector<std::string>& names) override {
    return files_.ListDirectory(path, names);
  }
  int ChangeDirectory(const std::string& path) override {
    struct stat info {};
    if (files_.Stat(path, info) != 0)
      return -1;
    if (!S_ISDIR(info.st_mode)) {
      errno = ENOTDIR;
      return -1;
    }
    picked_ = path;
    return 0;
  }
  int GetCurrentDirectory(std::string& path) override {
    if (picked_.empty())
      return files_.GetCurrentDirectory(path);
    path = picked_;
    return 0;
  }

  const std::string& Picked() const { return picked_; }

 private:
  FileSystem& files_;
  std::string picked_;
};

}  // namespace

AddFilesRec NewAddFilesRec(const std::string& directory) {
  AddFilesRec rec{};
  PutCounted(rec.Directory, DisplayName(directory));
  return rec;
}

AddFilesDialog::AddFilesDialog(const ::MapList* mapList,
                               TDialogHost& host,
                               FileSystem& files)
    : TDialog(TRect(0, 0, 52, 14), "Add files"),
      mapList_(mapList),
      host_(host),
      files_(files) {
  Options |= ofCentered;
  DirectoryLine = Insert(std::make_unique<TInputLine>(TRect(3, 3, 46, 4), 255));
  Insert(std::make_unique<TLabel>(TRect(2, 2, 13, 3), "~D~irectory",
                                  DirectoryLine));
  Insert(std::make_unique<THistory>(TRect(46, 3, 49, 4), DirectoryLine,
                                    kDirectoryHistory));
  MapLine = Insert(std::make_unique<TInputLine>(
      TRect(9, 5, 14, 6), 3, std::make_unique<MapCodeValidator>(mapList)));
  Insert(std::make_unique<TLabel>(TRect(2, 5, 8, 6), "~M~ap", MapLine));
  if (mapList != nullptr && mapList->Count() > 0) {
    Insert(std::make_unique<TButton>(TRect(14, 5, 19, 7), "\x19", cmMapList,
                                     bfNormal));
  }
  Insert(std::make_unique<TCheckBoxes>(
      TRect(3, 7, 35, 8), std::vector<std::string>{"~I~nclude subdirectories"}));
  Insert(std::make_unique<TButton>(TRect(36, 7, 49, 9), "~B~rowse...",
                                   cmPickDirectory, bfNormal));
  Insert(
      std::make_unique<TButton>(TRect(14, 10, 24, 12), "O~K~", cmOK, bfDefault));
  Insert(std::make_unique<TButton>(TRect(27, 10, 37, 12), "~C~ancel", cmCancel,
                                   bfNormal));
  // The focus goes round from the last button to the first line.
  SelectNext(true);
}

void AddFilesDialog::HandleEvent(TEvent& event) {
  TDialog::HandleEvent(event);
  if (event.What != evCommand)
    return;
  if (event.Message.Command == cmMapList) {
    PickMapInto(host_, mapList_, MapLine);
    ClearEvent(event);
  } else if (event.Message.Command == cmPickDirectory) {
    PickDirectory();
    ClearEvent(event);
  }
}

void AddFilesDialog::PickDirectory() {
  PickingFiles picking(files_);
  if (host_.Execute(std::make_unique<TChDirDialog>(cdNormal, kPickHistory,
                                                   picking)) == cmCancel ||
      picking.Picked().empty())
    return;
  char rec[256];
  PutCounted(rec, DisplayName(picking.Picked()));
  DirectoryLine->SetData(rec);
  DirectoryLine->SelectAll(true);
  DirectoryLine->Select();
}
