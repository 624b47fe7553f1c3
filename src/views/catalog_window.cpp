#include "views/catalog_window.h"

#include <algorithm>
#include <typeindex>
#include <vector>

#include "catalog/catalog_file.h"
#include "catalog/map_list_file.h"
#include "platform/file_paths.h"
#include "platform/safe_save.h"
#include "tui/dialogs/file_dialog.h"
#include "tui/dialogs/message_box.h"
#include "tui/objects/counted_str.h"
#include "tui/screen/name_encoding.h"
#include "tui/widgets/program.h"
#include "tui/widgets/status_line.h"
#include "views/catalog_commands.h"
#include "views/progress_box.h"

namespace {

constexpr size_t kStoredFileNameSize = kMaxFileNameLen + 1;
constexpr uint8_t kOpenHistory = 101;
constexpr uint8_t kSaveHistory = 102;

}  // namespace

CatalogWindow::CatalogWindow(const TRect& bounds, CatalogServices& services)
    : CollectionListWindow(bounds,
                           "",
                           wnNoNumber,
                           std::make_unique<FileOrderCollection>()),
      Services(services),
      MapOrderList(std::make_unique<MapOrderCollection>()) {
  Options |= ofTileable;
  SetMapList(std::make_unique<::MapList>());
  ++Services.WindowCount;
  ResetState();
}

CatalogWindow::~CatalogWindow() {
  --Services.WindowCount;
}

FileOrderCollection* CatalogWindow::Rows() const {
  // The list is always a FileOrderCollection: every NewList of this class
  // hands one over.
  return static_cast<FileOrderCollection*>(List.get());
}

void CatalogWindow::ResetState() {
  FindFileText = "";
  FindMapText = "";
  Modified = false;
  Order = kFileNameOrder;
  SetTitle(DisplayName(FileName));
  // The old rows are gone: nothing may point at them until the map order
  // is built again.
  MapOrderList->DeleteAll();
  mapOrderPending_ = Rows() != nullptr && Rows()->Count() > 0;
  DrawView();
}

MapOrderCollection& CatalogWindow::MapOrder() const {
  if (mapOrderPending_) {
    RebuildMapOrder(Rows(), *MapOrderList);
    mapOrderPending_ = false;
  }
  return *MapOrderList;
}

void CatalogWindow::ClearCatalog() {
  FileName.clear();
  OnDisk = {};
  LeftOnRead = {};
  NewList(std::make_unique<FileOrderCollection>());
  SetMapList(std::make_unique<::MapList>());
  ResetState();
}

void CatalogWindow::SetMapList(std::unique_ptr<::MapList> list) {
  MapList = std::move(list);
}

void CatalogWindow::SetModified(bool modified) {
  if (modified == Modified)
    return;
  Modified = modified;
  const std::string shown = DisplayName(FileName);
  SetTitle(modified ? "<" + shown + ">" : shown);
}

void CatalogWindow::NewCatalog() {
  if (Valid(cmClose))
    ClearCatalog();
}

bool CatalogWindow::AskFileName(std::string_view title,
                                uint8_t historyId,
                                std::string& name) {
  char rec[kFileNameRecSize];
  PutCounted(rec, name);
  auto dialog = std::make_unique<TFileDialog>(
      "*.QVN", title, "~F~ile name", fdOKButton | fdNoLoadDir, historyId);
  if (TProgram::Application == nullptr ||
      TProgram::Application->ExecuteDialog(std::move(dialog), rec) == cmCancel)
    return false;
  name = std::string(GetCounted(rec));
  return true;
}

void CatalogWindow::ReadCatalog() {
  // Failures go on to be shown, but for a read the user stopped, who knows
  // of it already. When the catalog could not be opened, did not fit in
  // memory or its read was stopped, the window is also left without a
  // name, so that the empty catalog it got can never be written over the
  // file.
  class NoticeEmptied : public FailureSink {
   public:
    explicit NoticeEmptied(FailureSink& next) : next_(next) {}
    void Report(const FileFailure& failure) override {
      const bool cancelled = failure.Text == kCancelledText;
      Emptied |= cancelled || failure.Text == kNoMemoryText ||
                 failure.Text == kOpenErrorText;
      if (!cancelled)
        next_.Report(failure);
    }
    void Inform(const std::string& text) override { next_.Inform(text); }
    bool Emptied = false;

   private:
    FailureSink& next_;
  };
  // Taken before the read, so that a write by someone else while it runs
  // counts as a change.
  OnDisk = StateOf(Services.Files, FileName);
  NoticeEmptied failures(Services.Failures);
  FileContext context{Services.Files, failures, Services.SpareDir};
  CatalogReadNotes notes;
  {
    FileProgress reading("Reading", FileName, ProgressDelay);
    context.Progress = reading.Function();
    NewList(ReadCatalogFile(FileName, context, &notes));
  }
  // The boxes below run while the window shows the rows just read: their
  // map order is due from now on.
  MapOrderList->DeleteAll();
  mapOrderPending_ = Rows()->Count() > 0;
  if (failures.Emptied) {
    FileName.clear();
    OnDisk = {};
    SetMapList(std::make_unique<::MapList>());
    return;
  }
  {
    // A stopped read of the map list leaves the catalog without
    // descriptions, and the window as read.
    FileProgress reading("Reading", MapListFileName(FileName), ProgressDelay);
    context.Progress = reading.Function();
    SetMapList(ReadMapListFile(FileName, context));
  }
  // The boxes below show over the window: it has its title by then.
  SetTitle(DisplayName(FileName));
  // A file that another tool wrote, or that is no catalog: what the rows
  // leave out is said now, and asked about before a save replaces it.
  LeftOnRead = notes.LeftOut() ? notes : CatalogReadNotes{};
  if (notes.Any()) {
    std::string text = "\x03" + DisplayName(FileName) + "\r";
    for (const std::string& line : DescribeReadNotes(notes))
      text += "\r\x03" + line;
    Services.Failures.Inform(text);
  }
  // A save of this file that was cut short while it rewrote the file in
  // place left the earlier content beside it: say where, before a save of
  // the window can replace the file again.
  // So did the program, made to end with the catalog modified.
  const std::string kept =
      FindRecoveryCopy(Services.Files, FileName, Services.RecoveryDirs());
  if (!kept.empty()) {
    MessageBox("\x03Unsaved changes of\r\x03" + DisplayName(FileName) +
                   "\r\x03were kept in\r\x03" + DisplayName(kept),
               mfWarning | mfOKButton);
  }
  const std::string copy = FindInterruptedSaveCopy(Services.Files, FileName);
  if (!copy.empty()) {
    MessageBox(
        "\x03"
        "An earlier save of\r\x03" +
            DisplayName(FileName) +
            "\r\x03was interrupted; its old content is in\r\x03" +
            DisplayName(copy),
        mfWarning | mfOKButton);
  }
}

bool CatalogWindow::OpenCatalog() {
  if (!Valid(cmClose))
    return true;
  std::string name = "*.QVN";
  if (!AskFileName("Open File", kOpenHistory, name))
    return true;
  CatalogWindow* shown = Owner != nullptr
                             ? FindCatalogWindow(*Owner, name, Services.Files)
                             : nullptr;
  if (shown != nullptr && shown != this) {
    shown->Select();
    return false;
  }
  OpenFile(name);
  return true;
}

void CatalogWindow::OpenFile(const std::string& name) {
  ClearCatalog();
  FileName = name;
  ReadCatalog();
  ResetState();
}

void CatalogWindow::SaveCatalog() {
  // A catalog whose last row was deleted is saved as an empty file; one
  // that never had rows has nothing to save.
  if (List == nullptr || (List->Count() <= 0 && !Modified))
    return;
  if (FileName.empty()) {
    SaveCatalogAs();
    return;
  }
  if (SaveOver(FileName))
    SetModified(false);
  DrawView();
}

bool CatalogWindow::MayLeaveOut(const std::string& name) {
  if (!LeftOnRead.LeftOut())
    return true;
  CatalogReadNotes dropped = LeftOnRead;
  dropped.NotRows = 0;
  std::string text = "\x03Saving over\r\x03" + DisplayName(name) +
                     "\r\x03leaves out what was not read as rows:\r";
  for (const std::string& line : DescribeReadNotes(dropped))
    text += "\r\x03" + line;
  text += "\r\r\x03Save it?";
  if (MessageBox(text, mfConfirmation | mfYesButton | mfNoButton) != cmYes)
    return false;
  LeftOnRead = {};
  return true;
}

bool CatalogWindow::SaveOver(const std::string& name) {
  FileState expected = StateOf(Services.Files, name);
  if (name == FileName) {
    // A file deleted since has nothing to lose: it is simply written again.
    std::string target;
    if ((expected.Exists && !expected.SameAs(OnDisk) &&
         !AskChanged(name, ResolveLinks(Services.Files, name, target)
                               ? target
                               : std::string())) ||
        !MayLeaveOut(name))
      return false;
  } else if (expected.Exists &&
             MessageBox("\x03The file already exists.\r\x03"
                        "Overwrite it?\r\r\x03" +
                            DisplayName(name),
                        mfConfirmation | mfYesButton | mfNoButton) != cmYes) {
    return false;
  }
  // Another window that shows the file replaced would go on showing what
  // is no longer there: it closes, asking first when it holds changes.
  CatalogWindow* other = nullptr;
  if (name != FileName && Owner != nullptr)
    other = FindCatalogWindow(*Owner, name, Services.Files);
  if (other == this)
    other = nullptr;
  if (other != nullptr) {
    if (!other->Valid(cmClose))
      return false;
    expected = StateOf(Services.Files, name);
  }
  // The file is looked at again as it is replaced: a change since the
  // question, or a link put in its place, asks again.
  for (;;) {
    SaveOutcome outcome;
    if (WriteRows(name, expected, outcome)) {
      if (other != nullptr) {
        other->SetModified(false);
        other->Close();
      }
      return true;
    }
    if (outcome.Result != SaveResult::Changed ||
        !AskChanged(name, outcome.Target))
      return false;
    expected = StateOf(Services.Files, name);
  }
}

bool CatalogWindow::WriteRows(const std::string& name,
                              const FileState& expected,
                              SaveOutcome& outcome) {
  FileProgress writing("Writing", name, ProgressDelay, kCannotStopNow);
  FileContext context = Services.Context();
  context.Progress = writing.Function();
  const bool known =
      name == FileName && StateOf(Services.Files, name).SameAs(OnDisk);
  if (!WriteCatalogFile(name, *Rows(), context, &expected, &outcome)) {
    // A failed rewrite in place puts the old content back, which gives the
    // file a new time; it still holds what the window knew, and the next
    // save must not ask about a change on disk that nobody made.
    if (known && outcome.Result != SaveResult::Changed)
      OnDisk = StateOf(Services.Files, name);
    return false;
  }
  OnDisk = StateOf(Services.Files, name);
  return true;
}

bool CatalogWindow::AskChanged(const std::string& name,
                               const std::string& target) {
  std::string text =
      "\x03"
      "The file has changed on disk since it was read.\r\x03"
      "Overwrite it?\r\r\x03" +
      DisplayName(name);
  // Where a link of that name now leads, on a line of its own.
  if (!target.empty() && target != name)
    text += "\r\x03" + DisplayName(target);
  return MessageBox(text, mfWarning | mfYesButton | mfNoButton) == cmYes;
}

void CatalogWindow::SaveCatalogAs() {
  if (List == nullptr || (List->Count() <= 0 && !Modified))
    return;
  std::string name = FileName;
  if (!AskFileName("Save File", kSaveHistory, name))
    return;
  // A failed write leaves the window as it was, modified and under its old
  // name, so that closing it still asks.
  if (!SaveOver(name))
    return;
  if (name != FileName)
    LeftOnRead = {};
  FileName = name;
  SetModified(false);
  ResetState();
}

void CatalogWindow::ShowFileNameOrder() {
  if (Order == kFileNameOrder)
    return;
  Order = kFileNameOrder;
  FocusItem(0);
  DrawView();
}

void CatalogWindow::ShowMapOrder() {
  if (Order == kMapOrder)
    return;
  Order = kMapOrder;
  FocusItem(0);
  DrawView();
}

const char* CatalogWindow::CurrentRow() const {
  if (Order == kMapOrder)
    return MapOrder().At(CurRow);
  return List->At(CurRow);
}

void CatalogWindow::ReportDuplicate(std::string_view row) {
  MessageBox(FormatStr("\x03"
                       "Cannot add \"%s\",\r\x03"
                       "duplicate filename.",
                       {row}),
             mfInformation | mfOKButton);
}

bool CatalogWindow::SearchFileField(std::string_view row,
                                    int32_t& index) const {
  char key[256];
  PutCounted(key, row);
  return Rows()->Search(key, index);
}

bool CatalogWindow::HoldsFileField(std::string_view row) const {
  int32_t index = 0;
  return SearchFileField(row, index);
}

bool CatalogWindow::InsertRow(std::string_view row) {
  FileOrderCollection& rows = *Rows();
  int32_t index = 0;
  if (SearchFileField(row, index)) {
    ReportDuplicate(row);
    return false;
  }
  char* p = rows.NewRow(row);
  MapOrderCollection& byMap = MapOrder();
  rows.AtInsert(index, p);
  byMap.Insert(p);
  SetLastRow(rows.Count() - 1);
  int32_t at = index;
  if (Order == kMapOrder)
    byMap.Search(p, at);
  FocusItem(at);
  return true;
}

bool CatalogWindow::DeleteCurrentRow() {
  if (List == nullptr || List->Count() <= 0 || CurRow < 0 ||
      CurRow >= List->Count())
    return false;
  const char* p = CurrentRow();
  MapOrder().Delete(p);
  List->Free(p);
  SetLastRow(List->Count() - 1);
  return true;
}

std::string CatalogWindow::GetText(int32_t index) {
  if (List == nullptr || index < 0 || index >= List->Count())
    return {};
  std::string text;
  if (Order == kMapOrder) {
    const MapOrderCollection& byMap = MapOrder();
    if (index < byMap.Count())
      text = StrOf(byMap.At(index));
  } else {
    text = StrOf(List->At(index));
  }
  if (MapList != nullptr && !text.empty()) {
    text += ' ';
    text += MapDescription(*MapList, MapField(text));
    if (text.size() > 255)
      text.resize(255);
  }
  return text;
}

void CatalogWindow::Draw() {
  if (List == nullptr || List->Count() == 0) {
    DisableCommands(EntryCommands());
  } else {
    EnableCommands(EntryCommands());
    const bool findText =
        Order == kMapOrder ? !FindMapText.empty() : !FindFileText.empty();
    if (!findText)
      DisableCommand(cmFindAgain);
    if (MapList != nullptr && MapList->Count() > 0)
      EnableCommands(MapListCommands());
    else
      DisableCommands(MapListCommands());
  }
  if (TProgram::StatusLine != nullptr)
    TProgram::StatusLine->DrawView();
  CollectionListWindow::Draw();
}

void CatalogWindow::HandleEvent(TEvent& event) {
  if (event.What == evKeyDown) {
    // Home and End go to the first and the last row, through the vertical
    // scroll bar.
    if (event.KeyDown.Code == kbHome)
      event.KeyDown.Code = kbCtrlPgUp;
    else if (event.KeyDown.Code == kbEnd)
      event.KeyDown.Code = kbCtrlPgDn;
  }
  CollectionListWindow::HandleEvent(event);
  if (event.What == evCommand) {
    switch (event.Message.Command) {
      case cmNewCatalog:
        NewCatalog();
        break;
      case cmOpenCatalog:
        OpenCatalog();
        break;
      case cmSaveCatalog:
        SaveCatalog();
        break;
      case cmSaveCatalogAs:
        SaveCatalogAs();
        break;
      case cmAddEntry:
        AddEntry();
        break;
      case cmChangeEntry:
        ChangeEntry();
        break;
      case cmDeleteEntry:
        DeleteEntry();
        break;
      case cmFindEntry:
        FindEntry();
        break;
      case cmFindAgain:
        FindAgain();
        break;
      case cmFileNameOrder:
        ShowFileNameOrder();
        break;
      case cmMapOrder:
        ShowMapOrder();
        break;
      case cmMapList:
        ShowMapList();
        break;
      default:
        return;
    }
    ClearEvent(event);
  } else if (event.What == evBroadcast) {
    // Left pending, so that every catalog window on the desktop gets them.
    if (event.Message.Command == cmSaveCatalog)
      SaveCatalog();
    else if (event.Message.Command == cmCloseCatalog)
      Close();
  }
}

bool CatalogWindow::Valid(Command command) {
  bool ok = true;
  if ((command == cmClose || command == cmQuit) && IsModified()) {
    switch (MessageBox(
        FormatStr("\x03Save changes?\r\r\x03%s", {DisplayName(FileName)}),
        mfWarning | mfYesNoCancel)) {
      case cmYes:
        SaveCatalog();
        ok = !Modified;
        break;
      case cmNo:
        break;
      default:
        ok = false;
        break;
    }
  }
  return ok && CollectionListWindow::Valid(command);
}

bool CatalogWindow::WriteRecoveryCopy(const char* const* dirs,
                                      const char* fallbackName,
                                      char* name,
                                      std::size_t size) const {
  if (!Modified || List == nullptr || List->Count() == 0)
    return false;
  constexpr std::size_t kPathRoom = 4096;
  char base[kPathRoom];
  const auto put = [&base](std::size_t& at, const char* text, bool mangle) {
    for (; *text != '\0' && at + 1 < kPathRoom; ++text)
      base[at++] = mangle && *text == '/' ? '%' : *text;
    base[at] = '\0';
    return *text == '\0';
  };
  std::size_t at = 0;
  if (!FileName.empty() && put(at, FileName.c_str(), false) &&
      put(at, ".save", false) &&
      WriteCatalogRecovery(base, *Rows(), name, size))
    return true;
  for (; *dirs != nullptr; ++dirs) {
    at = 0;
    const bool named = put(at, *dirs, false) && put(at, "/", false) &&
                       (FileName.empty() ? put(at, fallbackName, false)
                                         : put(at, FileName.c_str(), true) &&
                                               put(at, ".save", false));
    if (named && WriteCatalogRecovery(base, *Rows(), name, size))
      return true;
  }
  return false;
}

std::string CatalogWindow::WriteRecoveryCopy(
    const std::string& fallbackName) const {
  const std::vector<std::string> dirs = Services.RecoveryDirs();
  std::vector<const char*> paths;
  for (const std::string& dir : dirs)
    paths.push_back(dir.c_str());
  paths.push_back(nullptr);
  char name[4096];
  if (!WriteRecoveryCopy(paths.data(), fallbackName.c_str(), name, sizeof name))
    return {};
  return name;
}

CatalogWindow* FindCatalogWindow(TGroup& owner,
                                 const std::string& name,
                                 FileSystem& files) {
  struct stat wanted {};
  const bool exists = files.Stat(name, wanted) == 0;
  CatalogWindow* found = nullptr;
  owner.ForEach([&](TView* view) {
    auto* window = dynamic_cast<CatalogWindow*>(view);
    if (found != nullptr || window == nullptr || window->FileName.empty())
      return;
    struct stat shown {};
    if (window->FileName == name ||
        (exists && files.Stat(window->FileName, shown) == 0 &&
         shown.st_dev == wanted.st_dev && shown.st_ino == wanted.st_ino)) {
      found = window;
    }
  });
  return found;
}

void StoreCatalogWindow(TStream& s, CatalogWindow& window) {
  // Storing is a window's last use, when the program ends: it gives up its
  // rows and map list first, so that none of them goes into the stream.
  window.NewList(nullptr);
  window.SetMapList(nullptr);
  StoreCollectionListWindow(s, window);
  s.WriteFixedStr(window.FileName, kStoredFileNameSize);
}

void LoadCatalogWindowInto(TStream& s, CatalogWindow& window) {
  LoadCollectionListWindowInto(s, window);
  std::string fileName = s.ReadFixedStr(kStoredFileNameSize);
  if (!s.Ok())
    return;
  window.FileName = std::move(fileName);
  window.MapOrderList = std::make_unique<MapOrderCollection>();
  if (window.FileName.empty()) {
    window.NewList(std::make_unique<FileOrderCollection>());
    window.SetMapList(std::make_unique<::MapList>());
  } else {
    window.ReadCatalog();
  }
  window.ResetState();
}

namespace {

std::unique_ptr<TStreamable> LoadCatalogWindow(TStream& s) {
  auto* services = dynamic_cast<CatalogServices*>(s.Context());
  if (services == nullptr) {
    s.Error(stGetError, kCatalogWindowStreamType);
    return nullptr;
  }
  auto window = std::make_unique<CatalogWindow>(TRect(), *services);
  LoadCatalogWindowInto(s, *window);
  return window;
}

void PutCatalogWindow(TStream& s, const TStreamable& object) {
  // The stream hands over its objects as const; storing a catalog window
  // empties it, which only the window's owner, the desktop being stored,
  // can allow, and does.
  StoreCatalogWindow(
      s, const_cast<CatalogWindow&>(static_cast<const CatalogWindow&>(object)));
}

}  // namespace

void RegisterCatalogWindow() {
  RegisterType(TStreamRec{kCatalogWindowStreamType,
                          std::type_index(typeid(CatalogWindow)),
                          LoadCatalogWindow, PutCatalogWindow});
}
