// The standard file dialog: a name line with its history, the list of the
// directory's sub-directories and of its files that match a wildcard, a
// pane with the focused entry's path, size and date, and the buttons.
//
//   auto d = std::make_unique<TFileDialog>("*.QVN", "Open a file", "~N~ame",
//                                          fdOpenButton, 1);
//   char name[kFileNameRecSize] = {};
//   if (TProgram::Application->ExecuteDialog(std::move(d), name) !=
//       cmCancel)
//     Open(StrOf(name));  // the full path as the system spells it
#pragma once

#include <sys/types.h>

#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "tui/dialogs/dialog.h"
#include "tui/dialogs/input_line.h"
#include "tui/dialogs/list_box.h"
#include "tui/objects/collection.h"
#include "tui/objects/string_collection.h"

class TScrollBar;

// Commands of the file and directory dialogs, above 255 so that they are
// never disabled.
enum : Command {
  cmFileOpen = 1001,
  cmFileReplace = 1002,
  cmFileClear = 1003,
  // Valid's command when the data record sets a wildcard: move there
  // without taking the focus from the name line.
  cmFileInit = 1004,
  // Broadcasts inside the file dialog: the list's focus moved (InfoPtr the
  // TFileList), and an entry was chosen in the list.
  cmFileFocused = 1007,
  cmFileDoubleClicked = 1008,
};

// TFileDialog options, as bits.
enum : uint16_t {
  fdOKButton = 0x0001,
  fdOpenButton = 0x0002,
  fdReplaceButton = 0x0004,
  fdClearButton = 0x0008,
  fdHelpButton = 0x0010,
  // The directory is not read when the dialog is built; setting a wildcard
  // through the data record reads it.
  fdNoLoadDir = 0x0100,
};

// The longest full path the dialog gives back, and the size of its data
// record: a counted string of up to kMaxPathLen bytes.
inline constexpr int kMaxPathLen = 79;
inline constexpr size_t kFileNameRecSize = kMaxPathLen + 1;

// One entry of a file list.
struct TFileEntry {
  std::string Name;   // As the system spells it; ".." for the parent.
  std::string Shown;  // As drawn: DisplayName(Name).
  bool Directory = false;
  off_t Size = 0;
  time_t Time = 0;
};

// The file dialog's list, in two columns: "../" unless at the root, the
// sub-directories ("name/"), then the files that match the wildcard, each
// group in byte order. Names that start with "." are left out. Each name
// shows as DisplayName spells it.
//
// Typing searches: the focus goes to the first entry whose name as shown
// starts with the letters typed so far, ignoring the case of ASCII letters
// as the wildcard does, and the cursor stands after them. A letter that no
// name continues with is swallowed, so that it presses no button by its
// hot letter. Backspace takes the last letter off; any other move of the
// focus starts the search afresh.
class TFileList : public TListBox {
 public:
  TFileList(const TRect& bounds, TScrollBar* scrollBar, FileSystem& files);

  // Lists directory (absolute) for wildcard, both as the system spells
  // them; false when it cannot be read, and the list then holds only the
  // parent entry.
  bool ReadDirectory(const std::string& directory, const std::string& wildcard);

  // Tells the owner with cmFileFocused.
  void FocusItem(int item) override;
  // The list's keys and mouse, then the search's letters and Backspace.
  void HandleEvent(TEvent& event) override;
  // The list, with the cursor after the letters typed so far.
  void Draw() override;
  // Losing the focus ends the search.
  void SetState(uint16_t state, bool enable) override;
  // Tells the owner with cmFileDoubleClicked.
  void SelectItem(int item) override;
  // The list is no part of the dialog's record.
  size_t DataSize() override;
  void GetData(void* rec) override;
  void SetData(const void* rec) override;

  // The focused entry; null when the list is empty.
  const TFileEntry* FocusedEntry() const;
  const std::vector<TFileEntry>& Entries() const { return entries_; }
  const std::string& Directory() const { return directory_; }
  const std::string& WildCard() const { return wildcard_; }
  bool ReadFailed() const { return readFailed_; }
  // The letters typed so far.
  const std::string& SearchText() const { return search_; }

 private:
  // The first entry whose name starts with prefix; -1 when there is none.
  int FindPrefix(std::string_view prefix) const;
  // Focuses item for the search, keeping the letters typed.
  void SearchFocus(int item);

  FileSystem& files_;
  std::vector<TFileEntry> entries_;
  TCountedStrings names_;
  std::string directory_;
  std::string wildcard_;
  bool readFailed_ = false;
  std::string search_;
  bool searching_ = false;
};

// The name line: while the list has the focus it shows the focused entry's
// name ("dir/" and the wildcard for a directory). Its text is code page
// 437; a name put there from the system keeps its own bytes for as long as
// the line shows it, so that a name the code page cannot spell is still
// found.
class TFileInputLine : public TInputLine {
 public:
  TFileInputLine(const TRect& bounds, int maxLen);

  void HandleEvent(TEvent& event) override;

  // Shows name, as the system spells it, cut to MaxLen characters.
  void ShowName(const std::string& name);
  // The line's text as the system spells it: the name ShowName showed
  // while the line still holds it unchanged, else the text without blanks
  // around it in the locale's encoding. False when the locale cannot
  // encode a character of the text.
  bool SystemText(std::string& name) const;

 private:
  std::string shown_;  // The text ShowName put in the line,
  std::string name_;   // and the name it stands for.
};

// Two lines about the list's focused entry: its full path as DisplayName
// spells it, then its size (or "Directory") and date. A directory that
// cannot be read says so.
class TFileInfoPane : public TView {
 public:
  explicit TFileInfoPane(const TRect& bounds);

  void Draw() override;
  // 1 the dialog's info pane colour.
  TPalette GetPalette() const override;
  // Follows cmFileFocused.
  void HandleEvent(TEvent& event) override;

 private:
  const TFileList* list_ = nullptr;
};

class TFileDialog : public TDialog {
 public:
  // wildcard may name a directory too ("data/*.QVN"), as the system spells
  // it; inputLabel is the name line's label ("~N~ame"); historyId the name
  // line's history list.
  // The dialog starts in the process's current directory. Every look at
  // the disk goes through files.
  TFileDialog(std::string_view wildcard,
              std::string_view title,
              std::string_view inputLabel,
              uint16_t options,
              uint8_t historyId,
              FileSystem& files = SystemFiles());

  // The buttons' commands end the dialog; a choice in the list acts as
  // the default button.
  void HandleEvent(TEvent& event) override;
  // Takes a file name; a wildcard or a directory moves the list there
  // instead and keeps the dialog open. A path whose directory does not
  // exist, longer than kMaxPathLen bytes, or with a typed character the
  // locale cannot encode, is refused with an error box.
  bool Valid(Command command) override;
  // kFileNameRecSize: the file name as a counted string.
  size_t DataSize() override;
  // The full path (GetFileName), as the system spells it.
  void GetData(void* rec) override;
  // Puts a non-empty name, as the system spells it, in the name line; a
  // wildcard moves there.
  void SetData(const void* rec) override;

  // The name line's text as a full path the system spells
  // (TFileInputLine::SystemText): relative to Directory, "." and ".."
  // resolved, and with the wildcard's extension when the name has none and
  // is no directory. Empty when the locale cannot encode the text.
  std::string GetFileName();
  // Lists Directory for WildCard.
  void ReadDirectory();

  // Both as the system spells them.
  std::string Directory;
  std::string WildCard;
  TFileInputLine* FileName = nullptr;
  TFileList* FileList = nullptr;

 private:
  bool IsDirectory(const std::string& path);
  // The refusal of path as a directory, with the system's reason.
  std::string NoDirectoryText(const std::string& path);
  // The name line's text as the system spells it; the wildcard when there
  // is none. False when the locale cannot encode the text.
  bool TypedName(std::string& name) const;
  // GetFileName's path for name, a typed name as the system spells it.
  std::string FullPath(const std::string& name);
  // An error box, then the name line takes the focus with its text
  // selected, to be typed over.
  void Refuse(std::string_view text);

  FileSystem& files_;
  // The command a choice in the list gives: the first button's.
  Command choose_;
};
