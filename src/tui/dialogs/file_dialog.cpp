#include "tui/dialogs/file_dialog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_paths.h"
#include "text/short_string.h"
#include "tui/dialogs/button.h"
#include "tui/dialogs/history.h"
#include "tui/dialogs/label.h"
#include "tui/dialogs/message_box.h"
#include "tui/objects/counted_str.h"
#include "tui/screen/name_encoding.h"
#include "tui/widgets/group.h"
#include "tui/widgets/scroll_bar.h"

namespace {

// The extension of a file name, from its last "." on; a leading "." is no
// extension.
std::string_view Extension(std::string_view name) {
  // "a.tar.gz" gives ".gz". A name ending in "." gives ".", which is not empty, so FullPath adds
  // no extension to it.
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0)
    return {};
  return name.substr(dot);
}

// Whether a typed name can only mean a directory: "dir/", ".", "..".
bool NamesDirectory(const std::string& name) {
  const std::string base = BaseName(name);
  return name.back() == '/' || base == "." || base == "..";
}

// Keeps the end of text that fits in width cells, marking a cut with "...".
std::string Tail(const std::string& text, int width) {
  // With width 10, a text of 15 characters becomes "..." and its last 7; at width 3 or less there
  // is no room for the mark beside any text.
  if (width <= 0)
    return {};
  if (static_cast<int>(text.size()) <= width)
    return text;
  if (width <= 3)
    return text.substr(text.size() - static_cast<size_t>(width));
  return "..." + text.substr(text.size() - static_cast<size_t>(width - 3));
}

// The time is shown in the local zone. A failed conversion gives an empty string, which the info
// pane takes as no date.
std::string FormatTime(time_t time) {
  struct tm local {};
  if (::localtime_r(&time, &local) == nullptr)
    return {};
  char buffer[32];
  const size_t n =
      std::strftime(buffer, sizeof buffer, "%b %d, %Y  %H:%M", &local);
  return std::string(buffer, n);
}

}  // namespace

// --- TFileList ---

TFileList::TFileList(const TRect& bounds,
                     TScrollBar* scrollBar,
                     FileSystem& files)
    : TListBox(bounds, 2, scrollBar), files_(files) {
  ShowCursor();
}

bool TFileList::ReadDirectory(const std::string& directory,
                              const std::string& wildcard) {
  directory_ = directory;
  wildcard_ = wildcard;
  std::vector<std::string> names;
  readFailed_ = !files_.ListDirectory(directory, names);
  std::vector<TFileEntry> dirs;
  std::vector<TFileEntry> plain;
  for (const std::string& name : names) {
    // This also drops "." and ".." should the system list them; the parent entry is added
    // separately below.
    if (name.empty() || name[0] == '.')
      continue;
    struct stat info {};
    // An entry whose status cannot be read is left out, since it could not be sorted into either
    // group.
    if (files_.Stat(JoinPath(directory, name), info) != 0)
      continue;
    if (S_ISDIR(info.st_mode))
      dirs.push_back({name, DisplayName(name), true, 0, info.st_mtime});
    else if (MatchesWildcard(wildcard, name))
      plain.push_back(
          {name, DisplayName(name), false, info.st_size, info.st_mtime});
  }
  // Sorting compares the system's bytes, not the displayed spelling.
  auto byName = [](const TFileEntry& a, const TFileEntry& b) {
    return a.Name < b.Name;
  };
  std::sort(dirs.begin(), dirs.end(), byName);
  std::sort(plain.begin(), plain.end(), byName);
  entries_.clear();
  if (directory != "/") {
    struct stat info {};
    // An unreadable parent is still listed, with time 0, so the way up remains.
    const time_t time =
        files_.Stat(DirName(directory), info) == 0 ? info.st_mtime : 0;
    entries_.push_back({"..", "..", true, 0, time});
  }
  entries_.insert(entries_.end(), dirs.begin(), dirs.end());
  entries_.insert(entries_.end(), plain.begin(), plain.end());
  // names_ is rebuilt in the order of entries_, so an item number of the list box is also an index
  // into entries_. Both must be complete before NewList, as FocusedEntry looks up the focus in
  // entries_.
  names_.FreeAll();
  for (const TFileEntry& entry : entries_)
    names_.Insert(NewStr(entry.Directory ? entry.Shown + "/" : entry.Shown));
  NewList(&names_);
  return !readFailed_;
}

void TFileList::FocusItem(int item) {
  if (!searching_)
    search_.clear();
  // The base call comes before the broadcast because the receivers ask the list for its focused
  // entry.
  TListBox::FocusItem(item);
  Message(Owner, evBroadcast, cmFileFocused, this);
}

// Searches in list order, so a sub-directory that matches wins over a matching file, whatever
// their names.
int TFileList::FindPrefix(std::string_view prefix) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (StartsWithIgnoringCase(entries_[i].Shown, prefix))
      return static_cast<int>(i);
  }
  return -1;
}

void TFileList::SearchFocus(int item) {
  // The flag tells FocusItem that this move belongs to the search; without it the letters typed so
  // far would be cleared.
  searching_ = true;
  FocusItem(item);
  searching_ = false;
}

void TFileList::HandleEvent(TEvent& event) {
  TListBox::HandleEvent(event);
  if (event.What != evKeyDown)
    return;
  if (event.KeyDown.Code == kbBack) {
    // With no search under way Backspace is left uncleared for other views.
    if (search_.empty())
      return;
    search_.pop_back();
    // A shorter text matches at least the entry the longer one found; with
    // none left the focus stays and the cursor goes back.
    if (search_.empty())
      DrawView();
    else
      SearchFocus(FindPrefix(search_));
    ClearEvent(event);
    return;
  }
  // A blank cannot be part of a search. Keys with Ctrl or Alt pass on, so Alt plus a hot letter
  // still reaches its button.
  const uint8_t c = event.KeyDown.CharCode();
  if (c <= ' ' || c == 0x7F ||
      (event.KeyDown.ShiftState & (kbCtrlShift | kbAltShift)))
    return;
  // The letter joins search_ only if some entry matches the longer text: after "ab", an "x" that
  // leads nowhere leaves "ab" in place.
  const std::string typed = search_ + static_cast<char>(c);
  const int item = FindPrefix(typed);
  if (item >= 0) {
    search_ = typed;
    SearchFocus(item);
  }
  ClearEvent(event);
}

void TFileList::Draw() {
  TListBox::Draw();
  const int rows = std::max(Size.y, 1);
  const int shown = Focused - TopItem;
  if (search_.empty() || shown < 0 || shown >= rows * NumCols)
    return;
  const int width = ColumnWidth();
  const int typed = std::min(static_cast<int>(search_.size()), width - 2);
  // Items run down each column first. With 8 rows, a column width of 16, item 10 from the top and
  // 2 letters typed, the cursor goes to column 1 * 16 + 1 + 2 = 19, row 2.
  SetCursor(shown / rows * width + 1 + typed, shown % rows);
}

void TFileList::SetState(uint16_t state, bool enable) {
  if ((state & sfFocused) && !enable)
    search_.clear();
  TListBox::SetState(state, enable);
}

void TFileList::SelectItem(int) {
  Message(Owner, evBroadcast, cmFileDoubleClicked, this);
}

size_t TFileList::DataSize() {
  return 0;
}

void TFileList::GetData(void*) {}

void TFileList::SetData(const void*) {}

const TFileEntry* TFileList::FocusedEntry() const {
  // The range check covers an empty list. The pointer refers into entries_, so it holds only until
  // the next ReadDirectory.
  if (Focused < 0 || Focused >= static_cast<int>(entries_.size()))
    return nullptr;
  return &entries_[static_cast<size_t>(Focused)];
}

// --- TFileInputLine ---

TFileInputLine::TFileInputLine(const TRect& bounds, int maxLen)
    : TInputLine(bounds, maxLen) {
  EventMask |= evBroadcast;
}

void TFileInputLine::HandleEvent(TEvent& event) {
  TInputLine::HandleEvent(event);
  // While the name line is the selected view the broadcast is ignored, so that it cannot overwrite
  // what the user is typing.
  if (event.What != evBroadcast || event.Message.Command != cmFileFocused ||
      (State & sfSelected))
    return;
  const auto* list = static_cast<const TFileList*>(event.Message.InfoPtr);
  const TFileEntry* entry = list->FocusedEntry();
  if (entry == nullptr)
    ShowName(list->WildCard());
  else if (entry->Directory)
    ShowName(entry->Name + "/" + list->WildCard());
  else
    ShowName(entry->Name);
  SelectAll(false);
}

void TFileInputLine::ShowName(const std::string& name) {
  Data = DisplayName(name);
  // A name cut here makes a path too long to be taken anyway.
  if (static_cast<int>(Data.size()) > MaxLen)
    Data.resize(static_cast<size_t>(MaxLen));
  // shown_ is taken after the cut, so SystemText still recognises a shortened text and returns the
  // whole name.
  shown_ = Data;
  name_ = name;
}

bool TFileInputLine::SystemText(std::string& name) const {
  if (Data == shown_) {
    name = name_;
    return true;
  }
  return SystemName(TrimSpaces(Data), name);
}

// --- TFileInfoPane ---

TFileInfoPane::TFileInfoPane(const TRect& bounds) : TView(bounds) {
  EventMask |= evBroadcast;
}

void TFileInfoPane::Draw() {
  const auto color = static_cast<uint8_t>(GetColor(1));
  const int width = Size.x - 2;
  std::string path;
  std::string details;
  std::string date;
  if (list_ != nullptr) {
    const TFileEntry* entry = list_->FocusedEntry();
    if (entry != nullptr) {
      path =
          DisplayName(NormalizePath(JoinPath(list_->Directory(), entry->Name)));
      details = entry->Directory ? "Directory" : std::to_string(entry->Size);
      date = FormatTime(entry->Time);
    } else {
      path = DisplayName(JoinPath(list_->Directory(), list_->WildCard()));
    }
    // This replaces the size and date of the parent entry, which may have the focus even though
    // the read failed.
    if (list_->ReadFailed()) {
      details = "Cannot read this directory";
      date.clear();
    }
  }
  TDrawBuffer b;
  b.MoveChar(0, ' ', color, Size.x);
  b.MoveStr(1, Tail(path, width), color);
  WriteLine(0, 0, Size.x, 1, b);
  b.MoveChar(0, ' ', color, Size.x);
  b.MoveStr(1, details, color);
  // The date is set flush right with one blank after it: 19 characters in a pane 47 wide start at
  // column 27. In a narrow pane it starts no further left than column 1.
  if (!date.empty())
    b.MoveStr(std::max(Size.x - 1 - static_cast<int>(date.size()), 1), date,
              color);
  WriteLine(0, 1, Size.x, 1, b);
  b.MoveChar(0, ' ', color, Size.x);
  WriteLine(0, 2, Size.x, Size.y - 2, b);
}

TPalette TFileInfoPane::GetPalette() const {
  return TPalette("\x1E");
}

void TFileInfoPane::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (event.What == evBroadcast && event.Message.Command == cmFileFocused) {
    // The pane borrows the list and has none until the first broadcast. The cast relies on
    // cmFileFocused carrying a TFileList.
    list_ = static_cast<const TFileList*>(event.Message.InfoPtr);
    DrawView();
  }
}

// --- TFileDialog ---

TFileDialog::TFileDialog(std::string_view wildcard,
                         std::string_view title,
                         std::string_view inputLabel,
                         uint16_t options,
                         uint8_t historyId,
                         FileSystem& files)
    : TDialog(TRect(15, 1, 64, 20), title), files_(files) {
  Options |= ofCentered;
  const std::string given = TrimSpaces(wildcard);
  const size_t slash = given.rfind('/');
  // A current directory that cannot be found (it was removed) leaves the
  // dialog at the root, where it shows that it is.
  std::string current = CurrentDirectory(files_);
  if (current.empty())
    current = "/";
  if (slash == std::string::npos) {
    Directory = current;
    WildCard = given.empty() ? "*" : given;
  } else {
    Directory = NormalizePath(given[0] == '/'
                                  ? given.substr(0, slash + 1)
                                  : JoinPath(current, given.substr(0, slash + 1)));
    WildCard = given.substr(slash + 1);
  }

  FileName =
      Insert(std::make_unique<TFileInputLine>(TRect(3, 3, 31, 4), kMaxPathLen));
  FileName->ShowName(WildCard);
  Insert(std::make_unique<TLabel>(TRect(2, 2, 3 + CStrLen(inputLabel), 3),
                                  inputLabel, FileName));
  Insert(std::make_unique<THistory>(TRect(31, 3, 34, 4), FileName, historyId));
  TScrollBar* bar = Insert(std::make_unique<TScrollBar>(TRect(3, 14, 34, 15)));
  FileList =
      Insert(std::make_unique<TFileList>(TRect(3, 6, 34, 14), bar, files_));
  Insert(std::make_unique<TLabel>(TRect(2, 5, 8, 6), "~F~iles", FileList));

  struct ButtonKind {
    uint16_t Option;
    std::string_view Title;
    Command Result;
  };
  const ButtonKind kinds[] = {
      {fdOpenButton, "~O~pen", cmFileOpen},
      {fdOKButton, "O~K~", cmOK},
      {fdReplaceButton, "~R~eplace", cmFileReplace},
      {fdClearButton, "~C~lear", cmFileClear},
  };
  choose_ = cmOK;
  uint8_t flags = bfDefault;
  TRect r(35, 3, 46, 5);
  auto add = [&](std::string_view text, Command command) {
    Insert(std::make_unique<TButton>(r, text, command, flags));
    flags = bfNormal;
    r.Move(0, 3);
  };
  for (const ButtonKind& kind : kinds) {
    if (!(options & kind.Option))
      continue;
    if (flags == bfDefault)
      choose_ = kind.Result;
    add(kind.Title, kind.Result);
  }
  add("Cancel", cmCancel);
  if (options & fdHelpButton)
    add("Help", cmHelp);
  Insert(std::make_unique<TFileInfoPane>(TRect(1, 16, 48, 18)));

  // The name line takes the focus first.
  SelectNext(true);
  if (!(options & fdNoLoadDir))
    ReadDirectory();
}

void TFileDialog::ReadDirectory() {
  FileList->ReadDirectory(Directory, WildCard);
}

void TFileDialog::HandleEvent(TEvent& event) {
  TDialog::HandleEvent(event);
  if (event.What == evCommand) {
    switch (event.Message.Command) {
      case cmFileOpen:
      case cmFileReplace:
      case cmFileClear:
        if (State & sfModal) {
          EndModal(event.Message.Command);
          ClearEvent(event);
        }
        break;
      default:
        break;
    }
  } else if (event.What == evBroadcast &&
             event.Message.Command == cmFileDoubleClicked) {
    // As a press of the default button does.
    Message(this, evBroadcast, cmRecordHistory, nullptr);
    // The choice is queued as a command, so it comes back through HandleEvent just as a button's
    // command would.
    TEvent choose;
    choose.What = evCommand;
    choose.Message.Command = choose_;
    PutEvent(choose);
    ClearEvent(event);
  }
}

bool TFileDialog::IsDirectory(const std::string& path) {
  struct stat info {};
  return files_.Stat(path, info) == 0 && S_ISDIR(info.st_mode);
}

std::string TFileDialog::NoDirectoryText(const std::string& path) {
  struct stat info {};
  const std::string reason =
      files_.Stat(path, info) != 0 ? ErrorText(errno) : ErrorText(ENOTDIR);
  return "Invalid directory\r" + reason;
}

void TFileDialog::Refuse(std::string_view text) {
  MessageBox(text, mfError | mfOKButton);
  FileName->Select();
  FileName->SelectAll(true);
}

bool TFileDialog::TypedName(std::string& name) const {
  if (!FileName->SystemText(name))
    return false;
  if (name.empty())
    name = WildCard;
  return true;
}

std::string TFileDialog::GetFileName() {
  std::string name;
  return TypedName(name) ? FullPath(name) : std::string();
}

std::string TFileDialog::FullPath(const std::string& name) {
  // With Directory "/src" and WildCard "*.cpp", "main" becomes "/src/main.cpp" unless "/src/main"
  // is a directory. NamesDirectory looks at the typed name because resolving the path can remove a
  // closing "/" or "..".
  std::string path =
      NormalizePath(name[0] == '/' ? name : JoinPath(Directory, name));
  if (!IsWild(path) && !NamesDirectory(name) &&
      Extension(BaseName(path)).empty() && !IsDirectory(path)) {
    const std::string_view ext = Extension(WildCard);
    // An extension that is itself a pattern, such as ".c*", cannot complete a name and is not
    // added.
    if (!IsWild(ext))
      path += ext;
  }
  return path;
}

bool TFileDialog::Valid(Command command) {
  if (!TDialog::Valid(command))
    return false;
  if (command == cmValid || command == cmCancel || command == cmFileClear ||
      command == cmReleasedFocus)
    return true;
  std::string name;
  if (!TypedName(name)) {
    Refuse("Invalid character in name");
    return false;
  }
  const std::string path = FullPath(name);
  const bool wild = IsWild(path);
  if (wild || IsDirectory(path) || NamesDirectory(name)) {
    const std::string dir = wild ? DirName(path) : path;
    if (!IsDirectory(dir)) {
      Refuse(NoDirectoryText(dir));
      return false;
    }
    Directory = dir;
    if (wild)
      WildCard = BaseName(path);
    if (command == cmFileInit) {
      FileName->ShowName(WildCard);
      FileName->SelectAll(true);
    } else {
      FileList->Select();
    }
    ReadDirectory();
    return false;
  }
  if (!IsDirectory(DirName(path))) {
    Refuse(NoDirectoryText(DirName(path)));
    return false;
  }
  // The bytes are what the record, and the settings file after it, hold.
  if (static_cast<int>(path.size()) > kMaxPathLen) {
    Refuse("Path too long");
    return false;
  }
  return true;
}

size_t TFileDialog::DataSize() {
  return kFileNameRecSize;
}

void TFileDialog::GetData(void* rec) {
  std::string path = GetFileName();
  // The cut keeps the copy inside the record: one length byte and at most 79 bytes of path fill
  // its 80 bytes.
  if (static_cast<int>(path.size()) > kMaxPathLen)
    path.resize(kMaxPathLen);
  auto* p = static_cast<char*>(rec);
  std::memset(p, 0, kFileNameRecSize);
  p[0] = static_cast<char>(path.size());
  std::memcpy(p + 1, path.data(), path.size());
}

void TFileDialog::SetData(const void* rec) {
  const auto* p = static_cast<const char*>(rec);
  const auto len =
      std::min<size_t>(static_cast<unsigned char>(p[0]), kMaxPathLen);
  const std::string name(p + 1, len);
  if (TrimSpaces(name).empty())
    return;
  FileName->ShowName(name);
  FileName->SelectAll(true);
  if (IsWild(name))
    Valid(cmFileInit);
}
