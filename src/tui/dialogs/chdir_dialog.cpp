#include "tui/dialogs/chdir_dialog.h"

#include <algorithm>
#include <cerrno>

#include "platform/file_paths.h"
#include "text/short_string.h"
#include "tui/dialogs/button.h"
#include "tui/dialogs/history.h"
#include "tui/dialogs/input_line.h"
#include "tui/dialogs/label.h"
#include "tui/dialogs/message_box.h"
#include "tui/objects/counted_str.h"
#include "tui/screen/name_encoding.h"
#include "tui/widgets/scroll_bar.h"

namespace {

// The tree's lines, in code page 437: a directory of the path, and the
// middle and last of the sub-directories.
constexpr std::string_view kPathDir = "\xC0\xC4\xC2";
constexpr std::string_view kMiddleDir = "\xC3\xC4";
constexpr std::string_view kLastDir = "\xC0\xC4";

}  // namespace

// --- TDirListBox ---

TDirListBox::TDirListBox(const TRect& bounds,
                         TScrollBar* vScrollBar,
                         FileSystem& files)
    : TListBox(bounds, 1, vScrollBar), files_(files) {}

// Lines and paths_ grow in step, so a list index is also an index into paths_. The argument may
// refer to an element of paths_, as it does when HandleEvent passes PathAt's result, so it is read
// once here and must not be used after paths_ is reassigned.
void TDirListBox::NewDirectory(const std::string& directory) {
  directory_ = NormalizePath(directory);
  std::vector<std::string> lines{"/"};
  paths_.assign({"/"});
  std::string path;
  std::string indent;
  if (directory_ != "/") {
    // For "/usr/lib" the passes take "usr" with p = 1 and "lib" with p = 5, then p = 9 ends the
    // loop. A trailing slash would add an empty name, so the loop relies on the normalized form.
    size_t p = 1;
    while (p <= directory_.size()) {
      size_t slash = directory_.find('/', p);
      if (slash == std::string::npos)
        slash = directory_.size();
      const std::string name = directory_.substr(p, slash - p);
      path += "/" + name;
      lines.push_back(indent + std::string(kPathDir) + DisplayName(name));
      paths_.push_back(path);
      indent += "  ";
      p = slash + 1;
    }
  }
  // Taken before the sub-directories are added, so it marks the directory itself: index 2 for
  // "/usr/lib", after "/" and "/usr".
  current_ = static_cast<int>(paths_.size()) - 1;

  std::vector<std::string> names;
  std::vector<std::string> subDirs;
  // If the directory cannot be listed, the tree still shows the path down to it.
  if (files_.ListDirectory(directory_, names)) {
    for (const std::string& name : names) {
      struct stat info {};
      // The dot test drops hidden names along with "." and "..", and a name whose Stat fails is
      // left out.
      if (!name.empty() && name[0] != '.' &&
          files_.Stat(JoinPath(directory_, name), info) == 0 &&
          S_ISDIR(info.st_mode))
        subDirs.push_back(name);
    }
  }
  // Sorting must come before the lines are made, because the last name gets the closing branch.
  std::sort(subDirs.begin(), subDirs.end());
  for (size_t i = 0; i < subDirs.size(); ++i) {
    const std::string_view branch =
        i + 1 == subDirs.size() ? kLastDir : kMiddleDir;
    lines.push_back(indent + std::string(branch) + DisplayName(subDirs[i]));
    paths_.push_back(JoinPath(directory_, subDirs[i]));
  }

  names_.FreeAll();
  for (const std::string& line : lines)
    names_.Insert(NewStr(line));
  NewList(&names_);
  FocusItem(current_);
}

// The mark stays on the shown directory while the focus moves over other lines.
bool TDirListBox::IsSelected(int item) {
  return item == current_;
}

// The item number is not passed on; the dialog reads the list's Focused instead.
void TDirListBox::SelectItem(int) {
  Message(Owner, evCommand, cmShowDirectory, this);
}

// While the tree has the focus, Enter presses the Chdir button and so opens the focused line; on
// leaving, the role goes back to OK. The pointer is null until the dialog has created the button.
void TDirListBox::SetState(uint16_t state, bool enable) {
  TListBox::SetState(state, enable);
  if ((state & sfFocused) && ChDirButton != nullptr)
    ChDirButton->MakeDefault(enable);
}

size_t TDirListBox::DataSize() {
  return 0;
}

void TDirListBox::GetData(void*) {}

void TDirListBox::SetData(const void*) {}

// at() throws for an index outside the list, a negative one included, since the cast makes it
// huge.
const std::string& TDirListBox::PathAt(int item) const {
  return paths_.at(static_cast<size_t>(item));
}

// --- TChDirDialog ---

TChDirDialog::TChDirDialog(uint16_t options,
                           uint8_t historyId,
                           FileSystem& files)
    : TDialog(TRect(16, 2, 64, 20), "Change Directory"),
      OriginalDir(CurrentDirectory(files)),
      files_(files) {
  // A current directory that cannot be found (it was removed) leaves the
  // dialog at the root, where it shows that it is.
  if (OriginalDir.empty())
    OriginalDir = "/";
  Options |= ofCentered;
  DirInput = Insert(std::make_unique<TInputLine>(TRect(3, 3, 30, 4), 255));
  Insert(std::make_unique<TLabel>(TRect(2, 2, 17, 3), "Directory ~n~ame",
                                  DirInput));
  Insert(std::make_unique<THistory>(TRect(30, 3, 33, 4), DirInput, historyId));
  TScrollBar* bar = Insert(std::make_unique<TScrollBar>(TRect(32, 6, 33, 16)));
  DirList =
      Insert(std::make_unique<TDirListBox>(TRect(3, 6, 32, 16), bar, files));
  Insert(std::make_unique<TLabel>(TRect(2, 5, 17, 6), "Directory ~t~ree",
                                  DirList));
  OkButton = Insert(
      std::make_unique<TButton>(TRect(35, 6, 45, 8), "O~K~", cmOK, bfDefault));
  ChDirButton = Insert(std::make_unique<TButton>(
      TRect(35, 9, 45, 11), "~C~hdir", cmShowDirectory, bfNormal));
  Insert(std::make_unique<TButton>(TRect(35, 12, 45, 14), "~R~evert", cmRevert,
                                   bfNormal));
  if (options & cdHelpButton) {
    Insert(std::make_unique<TButton>(TRect(35, 15, 45, 17), "Help", cmHelp,
                                     bfNormal));
  }
  DirList->ChDirButton = ChDirButton;
  // The line takes the focus first.
  SelectNext(true);
  if (!(options & cdNoLoadDir))
    ShowDirectory(OriginalDir);
}

void TChDirDialog::ShowDirectory(const std::string& directory) {
  DirList->NewDirectory(directory);
  // Read back from the list, since the argument may have referred to a path that NewDirectory has
  // just replaced.
  DirInput->Data = DisplayName(DirList->Directory());
  DirInput->SelectAll(DirInput->GetState(sfSelected));
}

void TChDirDialog::HandleEvent(TEvent& event) {
  TDialog::HandleEvent(event);
  if (event.What != evCommand)
    return;
  switch (event.Message.Command) {
    case cmRevert:
      ShowDirectory(OriginalDir);
      break;
    case cmShowDirectory:
      if (DirList->Range > 0)
        ShowDirectory(DirList->PathAt(DirList->Focused));
      break;
    default:
      return;
  }
  // Both commands end with the focus on the tree, so the user can go on browsing after using a
  // button.
  DirList->Select();
  ClearEvent(event);
}

bool TChDirDialog::Valid(Command command) {
  if (!TDialog::Valid(command))
    return false;
  if (command != cmOK)
    return true;
  // Until something is typed the line shows the tree's directory, and that
  // directory's own bytes are taken: its name as shown may have lost some.
  std::string typed;
  const bool unchanged = DirInput->Data == DisplayName(DirList->Directory());
  const bool spelled =
      unchanged || SystemName(TrimSpaces(DirInput->Data), typed);
  const std::string path =
      typed.empty()
          ? DirList->Directory()
          : NormalizePath(typed[0] == '/'
                              ? typed
                              : JoinPath(DirList->Directory(), typed));
  // A name the locale cannot spell names no directory.
  if (!spelled || files_.ChangeDirectory(path) != 0) {
    MessageBox(spelled ? "Invalid directory\r" + ErrorText(errno)
                       : std::string("Invalid directory"),
               mfError | mfOKButton);
    DirInput->Select();
    DirInput->SelectAll(true);
    return false;
  }
  return true;
}

size_t TChDirDialog::DataSize() {
  return 0;
}

void TChDirDialog::GetData(void*) {}

void TChDirDialog::SetData(const void*) {}
